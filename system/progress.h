// The progress display: one status line on standard error while a file is
// formatted into a file.  It is a service of the screen: shown only when
// standard error is a terminal and the output a file or a device other
// than the screen (never a pipe: a pager or a log reads standard error
// there), and redrawn at most ten times a second.
#pragma once

#include <string>

struct Context;

struct ProgressState {
  bool shown = false;        // a progress line is on the screen, not ended
  bool capture = false;      // captured output of an external command is read
  std::string shown_input;   // display names
  std::string shown_output;
  std::string from_input;    // the names they were taken from
  std::string from_output;
  bool names_taken = false;
  long long input_size = -1; // bytes of the open input file
  int spinner = 0;           // 0..5
  long long drawn_ms = -1;   // when the line was last drawn (steady clock)
  long long no_screen_ms = -1;  // when it last found no screen to go to (-1: it found one)
};

// Brings the status line up to date; with final, ends it at 100%.
void show_progress(Context& cx, bool final);

// Ends a shown status line so that a message can follow on its own line.
void finish_progress(Context& cx);
