// The break flag and its polling.
#include "system/interrupt.h"

#include "core/context.h"
#include "system/error.h"
#include "platform/platform.h"

void install_break_handling(Context& cx) { cx.sys.install_break(); }

void restore_break_state(Context& cx) { cx.sys.restore_break(); }

void raise_user_abort(Context& cx) {
  // Cleared first because `fatal_error` does not return; a flag left set would abort again at the
  // next poll.
  g_break_flag = 0;
  fatal_error(cx, "USER ABORT");
}
