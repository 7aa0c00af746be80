// The output line composer: the one line being built, measured in display
// columns.  Characters arrive one at a time through put_char/put_control; a
// line that grows past `width` is split by the break search and carried over.
// Finished lines go to justification or straight to the output writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Context;

inline constexpr int kLineBufferBytes = 1026;    // bytes of the line buffer
inline constexpr int kColumnCount = 260;         // entries of the column table
inline constexpr int kMaxStretchMarks = 80;      // marks kept per line
inline constexpr int kUnwrappedLimitCols = 250;  // an unwrapped line is cut after this

// Kinds of stretch marks.
inline constexpr uint8_t kMarkRight = 1;  // fill with the character right of it ("~<", ac end)
inline constexpr uint8_t kMarkLeft = 2;   // fill with the character left of it ("~>", ac/ar start)
inline constexpr uint8_t kMarkGap = 4;    // a gap where justification may add blanks

struct StretchMark {
  int16_t column;  // cols
  uint8_t kind;    // kMarkRight, kMarkLeft or kMarkGap
};

struct OutputLine {
  // Bytes of the line from its first column: characters, padding blanks, raw
  // tabs and control bytes inserted by decorations.
  std::array<unsigned char, kLineBufferBytes> buf{};
  // colpos[c]: byte position where the character covering column c starts;
  // colpos[xpos] is the write position.  Never decreasing.
  std::array<uint16_t, kColumnCount> colpos{};
  // Room for the carried part of a split line while the new line is begun.
  std::array<unsigned char, kLineBufferBytes> scratch{};

  int xpos = 0;              // cols in use = column of the next character
  int bindent = 0;           // cols: where this line's text begins (after prefix, indentation)
  int aindent = 0;           // cols: indentation of the paragraph's following lines
  int findent = 0;           // cols: text start of the paragraph's first line
  int text_start = 0;        // bytes: position of column bindent
  int linebreak = 0;         // automatic splits made in the current paragraph
  bool indsetflag = false;   // indentation set explicitly inside the paragraph
  uint16_t indent_fill = 0;  // character filling indentation beyond `indent`; 0 = blank

  bool hangflag = false;  // one character already hangs past `width`
  int breaklimit = 0;     // cols: replaces the right limit of the break search; 0 = none

  // Byte budget of the `wl` limit.
  int run_count = 0;        // changes between one-byte and two-byte characters
  bool double_run = false;  // the last character was a two-byte one
  int shift_cost = 0;       // bytes per change
  int byte_budget = 0;      // bytes still free on the line

  std::array<StretchMark, kMaxStretchMarks> marks{};
  int mark_count = 0;
  bool marks_present = false;  // a mark of kind 1 or 2 exists

  bool continuation = false;       // the line continues an over-long unwrapped line
  bool suppress_line_end = false;  // the next emit_line writes no line end
  bool prefix = false;             // prefix and indentation being written; no text yet
  bool vexpflag = false;           // vertically widened characters on the line
  bool wexpflag = false;           // horizontally widened characters on the line
  bool alternation = false;        // leftover columns of justification go left
  int justify_start = 0;           // cols: kind-4 marks at or left of it are not used

  // Quote prefix: the expansion of `qtext`, reused while `lineno` and the
  // prefix text stay the same.
  std::string quote_cache;
  std::string quote_source;
  int quote_lineno = -1;
  bool quote_valid = false;
  bool writing_prefix = false;  // a prefix is being written right now
  bool starting = false;        // start_line is writing prefix and indentation
};

// Character widths and classes the composer uses.
inline bool is_half_width(unsigned c) { return c < 0x100 || (c >= 0x8540 && c <= 0x869E); }

// A code of the user-defined area, where the UTF-8 mode carries the
// characters outside CP932 (see system/utf8.h).
inline bool is_private_code(unsigned c) { return c >= 0xF040 && c <= 0xF9FC; }

// Columns of a character before decorations: 1 for half-width codes, 2
// for the others, and for a character outside CP932 carried by the UTF-8
// mode the columns a UTF-8 terminal gives it (0, 1 or 2).
int char_columns(const Context& cx, unsigned c);
// The character takes at most one column (a Western-width character).
inline bool is_half_width(const Context& cx, unsigned c) {
  return is_half_width(c) || (is_private_code(c) && char_columns(cx, c) <= 1);
}

// Appends one character; may split the line.
void put_char(Context& cx, unsigned c);

// --- The run layer's side of the composer. ---
// What the first byte of a character says to the run layer: not for a run,
// a one-byte character, a lead byte whose every pair is a full-width
// character of two columns that is no blank and lies outside the
// user-defined area, or one whose every pair is so but the full-width blank
// (0x81).  The two wide classes are bits the run loop tests against a table
// of trail bytes, one test for both bytes of a pair.
enum class RunByte : uint8_t {
  kStop = 0,
  kWide = 1,             // any trail byte
  kWideUnlessBlank = 2,  // any trail byte but 0x40
  kSingle = 4,
};
using RunClasses = std::array<RunByte, 256>;

// What put_run placed: bytes taken and the codes of the last two characters
// (0 when there were fewer: no character of a run has the code 0).  Small
// enough to come back in a register.
struct RunPlaced {
  uint32_t bytes = 0;
  uint16_t last = 0;
  uint16_t before_last = 0;
};

// Places nothing unless put_run may stand for put_char now: the text of the
// line has begun, no prefix is being written, and none of one-byte
// characters as two-byte ones (pj), widening decorations (pw) or the byte
// budget (wl) is in force.  Then places the characters at the front of
// `bytes` exactly as put_char would, as long as each is an ordinary one (a
// kSingle byte, or a pair of a wide lead byte and a trail byte its class
// allows) and the line stays within its right limit (`width` when
// wrapping, the unwrapped limit otherwise) and its buffers: so no character
// placed overflows, splits or cuts the line.  Stops before the first other
// character, which is left for put_char.
// With `gaps`, each character is preceded by the justification gap the
// other-character handler would add (prev: the character before the first).
RunPlaced put_run(Context& cx, std::string_view bytes, const RunClasses& classes, bool gaps,
                  unsigned prev);
// put_char of a one-byte character (a blank of the handlers, a joining
// blank) on the fast layers when put_run could stand for put_char and the
// character fits within the line's right limit and its buffers, so that it
// neither overflows nor splits nor cuts the line: placed as put_char places
// it, and true.  False, with nothing done, otherwise.
bool put_fitting_byte(Context& cx, unsigned c);
// Tab, line feed, vertical tab, form feed, carriage return; others go to put_char.
void put_control(Context& cx, unsigned c);
// n times put_control; blanks in `sz` mode become full-width blanks.
void put_repeat(Context& cx, unsigned c, int n);
// put_control for every character of the text, up to its first NUL.
void put_text(Context& cx, std::string_view text);
// put_control for every character of all the bytes, NUL included.
void put_text_bytes(Context& cx, std::string_view bytes);
// Inserts control bytes (decoration codes) at the write position; they take
// no column.  Bytes that do not fit into the line buffer are dropped.
void put_codes(Context& cx, std::string_view bytes);
// Drops trailing blank characters.
void trim_blanks(Context& cx);
// Start column of the character covering column c-1; c <= 0 comes back unchanged.
int prev_column(const Context& cx, int c);
// Start column of the character after the one starting at c, or xpos.
int next_column(const Context& cx, int c);
// Whether control bytes follow the character starting at column c.
bool has_control_after(const Context& cx, int c);
// Character code at column c (0 at or beyond xpos), and its byte count.
unsigned char_at_column(const Context& cx, int c, int* bytes = nullptr);
// The codes of the characters that start at columns from .. to-1 (to at
// most xpos), at most max of them, into codes and their columns into
// columns; how many.
size_t line_codes(const Context& cx, int from, int to, uint16_t* codes, int32_t* columns,
                  size_t max);
// Whether the line is blank: no continuation and nothing past the text start.
bool line_is_blank(const Context& cx);
// Begins a new output line with prefix and indentation.
void start_line(Context& cx);
// The line has no text yet: what is put until the first text character is
// prefix and indentation (the state of the run's first line).
void begin_line_prefix(Context& cx);
// The first text character of the line is due: the decorations in force
// enter the line, the prefix ends, and a paragraph's first line records
// where its text starts.  Does nothing once the text has begun.
void begin_text(Context& cx);
// Sets the indentation of the paragraph's following lines to cols; `fixed`
// keeps blanks of the paragraph from setting it again (indsetflag).
void set_following_indent(Context& cx, int cols, bool fixed);
// A decoration that widens characters came into force: from now on the line
// holds horizontally (w h q) or vertically (v q) widened characters.
void note_widening(Context& cx, bool horizontal, bool vertical);
// Wrapping was switched on or off, and width_cols is the width now in
// force.  While the line is not longer than that, the right limit of the
// break search moves: none when wrapping comes on, the current end of the
// line when it goes off (the text so far may stay longer than the width).
void switch_wrapping(Context& cx, bool wrap_on, int width_cols);
// Splits the overflowing line whose last character starts at column s.
void break_line(Context& cx, int s);
// Puts the start codes of the decorations a w v q h in force into the line
// and sets vexpflag/wexpflag from them.
void put_decoration_starts(Context& cx);
// Writes columns 0 .. col-1 of the line through the output writer.
void write_columns(Context& cx, int col);
// Hands the line on (justified or as it stands) and begins afresh.
void emit_line(Context& cx);
// Empties the buffer.
void reset_line(Context& cx);
// Appends a stretch mark; marks beyond the 80th are ignored.
void add_mark(Context& cx, int column, uint8_t kind);
// Removes all marks.
void clear_marks(Context& cx);
// Recomputes the `wl` byte budget of the line.
void compute_byte_budget(Context& cx);
// The fields of the line a user may assign as system variables.
enum class LineVariable { kXpos, kAindent, kIndsetflag, kBindent, kFindent, kVexpflag, kWexpflag, kLinebreak };
// Stores a value assigned to a system variable of the line, converted as
// the field's own type takes it.
void assign_line_variable(Context& cx, LineVariable v, long value);
// Printable dump of the line: columns, bytes and marks, for tests.
std::string dump_line(const Context& cx);
