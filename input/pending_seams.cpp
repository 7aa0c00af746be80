// Default definitions of functions the input reader and the line loop call
// whose owners have not defined them yet; each goes once the owner's exists.

#include <csignal>
#include <cstdio>
#include <string_view>

#include "driver/context.h"
#include "output/writer.h"
#include "replace/matcher.h"
#include "system/error.h"
#include "system/interrupt.h"

__attribute__((weak)) int apply_replacements(Context&) { return 0; }

__attribute__((weak)) void write_line_part(Context&, std::string_view, bool) {}

__attribute__((weak)) volatile std::sig_atomic_t g_break_flag = 0;

__attribute__((weak)) void raise_user_abort(Context&) { throw EndRun{3}; }

__attribute__((weak)) void report_error(Context& cx, const char*, ...) {
  ++cx.err.error;
  throw ReportedError{};
}

__attribute__((weak)) void fatal_error(Context& cx, const char*, ...) {
  ++cx.err.error;
  throw EndRun{3};
}
