// Services of other modules the output side calls, declared here until their
// owners publish them.  Each has a weak default in pending_seams.cpp.
#pragma once

struct Context;

// One pager step after a line written to the console.
void pager_step(Context& cx);
// The progress line; final after each input file.
void show_progress(Context& cx, bool final);
// The screen pager is active: `m` on, the output is the console, the input
// is not a terminal.
bool screen_pager_active(Context& cx);
