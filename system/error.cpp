// The error reporter: one line on standard error per error, then the return
// to the innermost recovery point or the end of the run.
#include "system/error.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/context.h"
#include "system/pager.h"
#include "platform/platform.h"
#include "system/progress.h"

namespace {

__attribute__((format(printf, 1, 0))) std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), fmt, args);
  big.resize(static_cast<size_t>(n));
  return big;
}

// No command-line input is being read and no include file is open: the
// error belongs to the command line or KOB and ends the run.
bool outside_processing(const Context& cx) {
  return !cx.drv.processing && cx.files.include_depth == 0;
}

// The start of an error line: the name of the input, the line number and
// the marker of the message.
void write_position(Stream& err, std::string_view name, long line) {
  char number[32];
  std::snprintf(number, sizeof number, " %4u \a*** ", static_cast<unsigned>(line));
  err.write(name);
  err.write(number);
}

// Writes the error line and goes on as the run's state says.
[[noreturn]] void report(Context& cx, bool fatal, bool has_message, const std::string& text) {
  ++cx.err.error;
  flush_output_streams(cx);
  Stream& err = cx.sys.std_err();
  if (outside_processing(cx)) {
    err.write("KOB: \a*** ");
    err.write(text);
    err.write(" ***\n");
    err.flush();
    cx.err.failed = true;
    end_run(cx, 2);
  }
  finish_progress(cx);
  write_position(err, cx.files.input_name, cx.in.ilineno);
  if (has_message) {
    err.write(text);
    err.write(" ***");
  }
  if (fatal) {
    err.write(" !!\n");
    err.flush();
    cx.err.failed = true;
    end_run(cx, 3);
  }
  err.write("\n");
  err.flush();
  pager_step(cx);
  throw ReportedError{};
}

[[noreturn]] void report_write_error(Context& cx, const std::string& name, int error) {
  cx.drv.write_failed = true;
  // Text of an input reaches the file in blocks, the last one at the end of
  // the run: once processing has begun, a write error belongs to it.
  if (cx.drv.processing_started) cx.drv.processing = true;
  fatal_error(cx, "Can't write file: %s (%s)", name.c_str(), std::strerror(error));
}

}  // namespace

void report_error_v(Context& cx, bool fatal, const char* fmt, va_list args) {
  report(cx, fatal, *fmt != '\0', vformat(fmt, args));
}

void report_error(Context& cx, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  report_error_v(cx, false, fmt, args);
}

void fatal_error(Context& cx, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  report_error_v(cx, true, fmt, args);
}

void report_position(Context& cx, bool fatal) { report(cx, fatal, false, std::string()); }

void report_problem(Context& cx, std::string_view name, long line, std::string_view text) {
  ++cx.err.error;
  flush_output_streams(cx);
  finish_progress(cx);
  Stream& err = cx.sys.std_err();
  write_position(err, name, line);
  err.write(text);
  err.write(" ***\n");
  err.flush();
}

void message(Context& cx, const char* fmt, ...) {
  finish_progress(cx);
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  Stream& err = cx.sys.std_err();
  err.write(text);
  err.flush();
}

void flush_output_streams(Context& cx) {
  if (cx.files.output) cx.files.output->flush();
  for (auto& f : cx.files.output_files) f.stream->flush();
  cx.sys.std_out().flush();
}

void watch_writes(Context& cx, Stream& stream, std::string name) {
  stream.on_write_failure([&cx, name = std::move(name)](int error) {
    // One error is reported; what fails after it (the other streams, while
    // the run ends) is dropped in silence.
    if (!cx.drv.write_failed) report_write_error(cx, name, error);
  });
}
