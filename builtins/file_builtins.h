// File and time built-in functions: DOS file names taken apart and put
// together (fp fn fb fe exist), the side file read line by line (input eof
// close), and date-time texts and time values (time valtime timeval
// settime).  Text handlers: they append their result to out and return 0.
//
// BuiltinState also carries the random generator of the number built-ins,
// so that the built-ins keep one member of the run context.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "builtins/table.h"

class Stream;

// The one file `input` reads from, kept open between calls.  One line is
// read ahead, so that the end is known as soon as the last line is handed
// out, whether or not the file ends with a line feed.
struct SideFile {
  std::unique_ptr<Stream> stream;  // null: no side file open
  std::string name;                // the name it was opened by
  std::string next;                // the line read ahead, line feed removed
  bool has_next = false;           // next holds a line not yet handed out
  bool ended = false;              // a control-Z ended the text of the file
  SideFile();
  ~SideFile();
  SideFile(SideFile&&) noexcept;
  SideFile& operator=(SideFile&&) noexcept;
};

// The 15-bit pseudo-random generator.
struct RandomState {
  uint32_t seed = 1;
  bool seed_pending = true;  // the first rand seeds from the clock unless srand came first
};

struct BuiltinState {
  SideFile side;
  RandomState random;
};

// File names: directory part, file name (or a directory joined with a
// name), name without extension, extension (or the extension changed),
// existence.
double bi_fp(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_fn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_fb(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_fe(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_exist(Context& cx, const BuiltinArgs& a, std::string& out);

// The side file and standard input.  input reports "Can't open file: %s".
double bi_input(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_eof(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_close(Context& cx, const BuiltinArgs& a, std::string& out);

// Time.
double bi_time(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_valtime(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_timeval(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_settime(Context& cx, const BuiltinArgs& a, std::string& out);

// Pure pieces, for tests.  Byte index where the file name of name starts
// (after a drive prefix and the last separator).
size_t file_name_start(std::string_view name);
// Byte index of the period that starts the extension, or name.size() when
// there is none.
size_t extension_start(std::string_view name);
// The date-time text "%04d-%02d-%02d %02d:%02d:%02d" of the fields.
std::string date_time_text(const std::tm& fields);
// Reads a date-time text: its time value, or 0 when the text breaks the
// rules.  Fields the text leaves out come from the fixed current time (or
// from the time source a lone number names).
std::time_t read_date_time(Context& cx, std::string_view text);
