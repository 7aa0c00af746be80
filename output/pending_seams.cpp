// Weak defaults for services whose owners have not defined them yet; the
// owner's definition replaces each at link time.
#include "output/pending_seams.h"

#include <string>
#include <string_view>

#include "driver/context.h"

__attribute__((weak)) void pager_step(Context&) {}
__attribute__((weak)) void show_progress(Context&, bool) {}
__attribute__((weak)) bool screen_pager_active(Context&) { return false; }
