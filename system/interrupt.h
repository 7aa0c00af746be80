// The interrupt key.  The SIGINT handler only sets the break flag (the one
// global of the program) and restores the default action; the polling
// points (pushing text back, loop iterations, reading) call poll_break,
// which raises the fatal "USER ABORT" from a safe place.
#pragma once

#include <cstddef>

#include "core/context.h"
#include "platform/break_flag.h"

// Arms the handler through the platform (start-up).
void install_break_handling(Context& cx);
// Puts back the handling found at start (end_run).
void restore_break_state(Context& cx);

// Clears the flag and reports the fatal "USER ABORT" (status 3 during
// processing, 2 otherwise).
[[noreturn]] void raise_user_abort(Context& cx);

// Raises "USER ABORT" when the interrupt key was pressed, or when the step
// budget of the run (fuzzing only) has just run out.
inline void poll_break(Context& cx) {
  if (g_break_flag) raise_user_abort(cx);
  if (cx.err.step_budget > 0 && --cx.err.step_budget == 0) raise_user_abort(cx);
}

// Charges n steps of work to the step budget (fuzzing only) and raises
// "USER ABORT" once it has run out.  Work that polls no key, such as the
// command text of a loop body run again and again, is charged by its bytes,
// so that a loop with a long body ends as soon as one with a short body.
inline void spend_steps(Context& cx, size_t n) {
  if (cx.err.step_budget <= 0) return;
  long left = cx.err.step_budget - static_cast<long>(n);
  cx.err.step_budget = left > 0 ? left : 0;
  if (left <= 0) raise_user_abort(cx);
}

