// The output writer: every byte of the formatted output passes here on its
// way to the output stream.  It converts leading blanks of a line (`s`,
// `sz`), converts Shift_JIS to JIS with the `k`/`K` shift codes, brackets
// two-byte half-width characters with `j`/`J`, caps output lines at `wl`
// bytes, and writes the printer codes of the output events (r R L P T).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct Context;
struct CodeNode;
struct WidthState;
class Stream;
class Utf8Writer;

// The codes of a shift list (`k`, `K`) as the code buffer holds them after
// they are listed for writing, kept while the list and `pc` stay the same
// (a list whose codes are expanded when written is never kept).
struct ShiftCodes {
  std::shared_ptr<const CodeNode> list;  // held: the same pointer is the same list
  bool pc = false;
  bool filled = false;
  std::string text;
};

struct WriterState {
  bool kanji_mode = false;    // a kanji-in sequence is written, no kanji-out yet
  bool hkanji_mode = false;   // the `j` sequence is written, no `J` yet
  unsigned char pending_lead = 0;  // JIS path: lead byte waiting for its trail (0 = none)
  int byte_count = 0;         // bytes written on the current output line (with `wl`)
  bool forced_end = false;    // the byte limit has just ended an output line
  uint32_t progress_bytes = 0;  // bytes written, for the progress display
  bool first_output = true;   // the `r` codes are still to be written
  Utf8Writer* utf8 = nullptr;  // with --utf8: writes the text bytes as UTF-8
  ShiftCodes shift_in, shift_out;  // the k and K codes, for runs of JIS
};

// The stream the writer appends to: the run's output stream (standard
// output until `o` names a file).
Stream& output_stream(Context& cx);

// One text byte through JIS conversion and the byte limit.
void put_byte(Context& cx, unsigned char x);
// put_byte for each byte.
void write_bytes(Context& cx, std::string_view bytes);
// Like write_bytes, but a line feed ends the line through end_body_line, and
// other bytes are written only while page output is enabled (text output
// built-ins).
void write_text_lines(Context& cx, std::string_view bytes);
// The lead byte (if any) and the trail or single byte of a character code.
void put_code_char(Context& cx, uint16_t code);
// put_code_char count times; nothing for count <= 0.
void put_code_repeat(Context& cx, uint16_t code, int count);

// Bytes written raw to the output stream: no JIS conversion, no counting.
void write_raw(Context& cx, std::string_view bytes);
// Code write of a type list (kListT, kListr ... as int): the list's codes,
// raw; nothing with `pn`.
void write_codes(Context& cx, int type_list);
// Code write of the start codes of the decorations of a kind in force
// (kDecorA ... kDecorF as int); nothing with `pn`.
void write_decoration_codes(Context& cx, int kind);
// The end codes of every decoration of a kind in force, raw, unless `pn`.
void write_end_codes(Context& cx, int kind);
// Writes bytes that the code buffer holds (the command words ":" and "="):
// the first-output codes go first, then the bytes raw; nothing with `pn`.
void write_code_bytes(Context& cx, std::string_view bytes);

// Writes the first bytes of an output line up to a column: `bytes` are the
// line buffer's bytes before that column's entry.  Unless the line is a
// continuation, its leading blanks are converted (`s`, `sz`, `pj`); the rest
// is written through put_byte.
void write_line_part(Context& cx, std::string_view bytes, bool continuation);
// Whether a line's text goes out with nothing of the writer's own before
// it: no `r` codes still due before the first output, and no `R` codes.
bool writes_lines_plainly(const Context& cx);
// Under writes_lines_plainly, the R code write (which writes nothing) and
// write_line_part of a whole line (not a continuation).
void write_plain_line(Context& cx, std::string_view bytes);
// The line end: kanji-out, then the `L` code or CR LF (LF alone with `nr`
// or `b`), then a pager step.  A line the byte limit has just split still
// gets its own line end, so the overflowing byte never joins the next line.
void end_output_line(Context& cx);
// Before the first output of the run: the `r` codes, then `R`, once.
void send_first_codes(Context& cx);
// The page feed of a page break: the `P` code, else 0x0C raw.
void write_page_feed(Context& cx);

// The end-of-file byte 0x1A at the end of the run, written when no `T`
// code exists and neither `pg`, `nz` nor `b` is on and the output is no
// device (the caller says).
void write_final_eof(Context& cx, bool output_is_device);
// The end-of-run printer codes (`T`).
void write_end_of_run_codes(Context& cx);
// The UTF-8 mode writes a Unix text file: LF line ends and no final 0x1A,
// as if `nr` and `nz` were given (unless a command has set them already).
void use_unix_text(Context& cx);

// Two-byte half-width mappings of `pj`.
uint16_t from_ank(uint16_t c);
uint16_t to_ank(uint16_t c);
// Two-byte half-width to full-width, through the width table for the
// one-byte range.
uint16_t to_zen(const WidthState& width, uint16_t c);
