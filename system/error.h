// Error reporting: one reporter for every error of the run, the return to
// the innermost recovery point, and the end of the run.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "system/pager.h"
#include "system/progress.h"

class Stream;
struct Context;

struct ErrorState {
  int error = 0;  // errors reported in this run (system variable `error`)
  // Steps of work left before the interrupt key counts as pressed (a poll
  // of the key is one, a command text run costs its bytes); 0 = no limit.
  // Only the fuzz target sets it, so that no input runs forever.
  long step_budget = 0;
  // The run is ending through an error (a fatal one, or one outside
  // processing): a file being overwritten keeps its old contents.
  bool failed = false;
  PagerState pager;
  ProgressState progress;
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

// Reports with an empty message: the position alone (fatal or not).
[[noreturn]] void report_position(Context& cx, bool fatal);

// The reporter behind the three above.
[[noreturn]] void report_error_v(Context& cx, bool fatal, const char* fmt, va_list args)
    __attribute__((format(printf, 3, 0)));

// Counts an error found below the run (a problem of converted input) and
// writes its line with the name and line it gives; processing goes on.
void report_problem(Context& cx, std::string_view name, long line, std::string_view text);

// Writes a message line to standard error after finishing the progress line;
// no prefix, not counted.
void message(Context& cx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The single exit path: status 0 becomes 1 when errors were reported; the
// end-of-run printer codes are written, the break handling restored, then
// EndRun{status} is thrown.  Defined with the run entry (driver/driver.cpp),
// which knows everything a run must finish; every layer may end the run.
[[noreturn]] void end_run(Context& cx, int status);

// Flushes every output stream of the run (standard output, files of `o`).
void flush_output_streams(Context& cx);

// Makes the first write error of the stream the fatal "Can't write file:
// NAME (reason)" (status 3 once processing has begun, else 2).
void watch_writes(Context& cx, Stream& stream, std::string name);
