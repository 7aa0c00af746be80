// The progress display: one status line on standard error while a file is
// formatted into a file.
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
};

// Brings the status line up to date; with final, ends it at 100%.
void show_progress(Context& cx, bool final);

// Ends a shown status line so that a message can follow on its own line.
void finish_progress(Context& cx);
