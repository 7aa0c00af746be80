// The line loop: every input character is offered to the replacement
// definitions and the width conversion, then handed by its class to
// paragraph filling.  process_input wraps the loop for one input and holds
// the recovery point of the run.
#pragma once

#include <string_view>

struct Context;

// The character state of the line loop, `cx.loop`.  A plain struct so that
// fast layers can read it cheaply; only the line loop writes it, through
// the operations below (input/line_loop.{h,cpp} are the only writers: the
// paragraph handlers, the replacements, statement bodies and the system
// variables call these operations).  Everyone may read it.
struct LoopState {
  // The character being handled: a character code, -1 at the end of the
  // input, 0 when nothing is left to handle (the character was handled in
  // full and does not move on to prevc).  Written by line_loop for each
  // character read.
  int curc = 12;
  // The last character handled and the one before it: at the end of every
  // character a nonzero curc moves on to prevc and prevc to prev2c.  Before
  // any input both read as 12, as after a page break.
  int prevc = 12;
  int prev2c = 0;
  bool solflag = false;   // at the start of an input line (nothing read on it yet)
  bool sol2flag = false;  // the current input line has held only blanks so far
};

// --- Operations on the loop state ------------------------------------------

// A new input line begins: after a line feed, a page control, a command
// line, and at the start of every input.
inline void begin_input_line(LoopState& s) { s.solflag = s.sol2flag = true; }
// A blank was read: the input line is no longer at its start, but may still
// be a blank line.
inline void leave_line_start(LoopState& s) { s.solflag = false; }
// Text was read: the input line is neither at its start nor blank.
inline void text_on_input_line(LoopState& s) { s.solflag = s.sol2flag = false; }
// A replacement was applied: the next character is at the start of an input
// line exactly when the matched text ended in a line feed.
inline void resume_after_match(LoopState& s, bool at_line_start) {
  s.solflag = s.sol2flag = at_line_start;
}
// From here on the character being handled is c (a blank put between joined
// lines, a character read again after the replacements gave it back).
inline void take_as_current(LoopState& s, int c) { s.curc = c; }
// A replacement or a command line consumed the current character: the one
// before it stays the previous character.
inline void give_up_current(LoopState& s) { s.curc = s.prevc; }
// The line feed or page control being handled was dealt with in full; it
// does not become the previous character.
inline void finish_control_char(LoopState& s) {
  if (s.curc == 10 || s.curc == 11 || s.curc == 12 || s.curc == 13) s.curc = 0;
}
// The character before the next one is to count as c (a trailing blank was
// dropped, or a blank was assumed between Japanese and Western text).
inline void set_previous(LoopState& s, int c) { s.prevc = c; }

// The fields of the loop state a user may assign as system variables.
enum class LoopVariable { kSolflag, kSol2flag, kCurc, kPrevc };
// Stores a value assigned to a system variable of the loop state, converted
// as the field's own type takes it.
void assign_loop_variable(LoopState& s, LoopVariable v, long value);

// --- The loop ---------------------------------------------------------------

// Processes the current input stream to its end.  An error reported while
// it runs abandons only the work in progress; reading goes on with the next
// character.  At the end, a last line without a line feed is written
// without a line end (unless `nn`).
void process_input(Context& cx);

// Reads and handles characters until read_char reports end of input.
void line_loop(Context& cx);

// The line loop over a text run as input (run_text): at the end of the text
// the last character handled stays the current one, so that what follows
// the text looks back at it as at the character before.
void run_nested_loop(Context& cx);

// Runs a statement body as input at the start of an input line; the
// start-of-line flags are restored afterwards.
void run_text_at_line_start(Context& cx, std::string_view text);
