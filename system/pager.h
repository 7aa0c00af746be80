// The screen pager: stops the output every screenful when it goes to the
// console (`m`), and the slow output of `d`.
#pragma once

struct Context;

struct PagerState {
  int remaining = 22;       // lines until the next stop
  bool length_set = false;  // `m` was given a screen length
};

// Lines of a screenful: the length given to `m`; when none was given, the
// rows of the terminal less the prompt's row (`mvalue` when the terminal
// does not say).
int screen_lines(Context& cx);

// One line was written to the screen: wait at the end of a screenful.
// May end the run (the escape key).
void pager_step(Context& cx);

// The pager is active: `mflag` on, output to the console, input not a terminal.
bool screen_pager_active(Context& cx);
