// Error reporting: one reporter for every error of the run, the return to
// the innermost recovery point, and the end of the run.
#pragma once

#include <cstdarg>

struct Context;

struct ErrorState {
  int error = 0;  // errors reported in this run (system variable `error`)
};

// Thrown by report_error; caught only at the recovery points (process_input,
// include_file, run_text), which then go on with the next input.
struct ReportedError {};

// Thrown by end_run; caught only by main (and the fuzz target), which writes
// nothing more and returns the status.
struct EndRun {
  int status;
};

// Counts the error, writes its line to standard error, then returns to the
// innermost recovery point, or ends the run with status 2 when no input is
// being processed.  An empty format writes the position alone.
[[noreturn]] void report_error(Context& cx, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Like report_error, but ends the run (status 3 during processing, else 2).
[[noreturn]] void fatal_error(Context& cx, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Writes a message line to standard error after finishing the progress line;
// no prefix, not counted.
void message(Context& cx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
