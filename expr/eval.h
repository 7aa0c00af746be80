// State of the expression language: the evaluation state shared by every
// nested evaluation, the user variables, the return text `ret`, the fixed
// clock and the argument list of the current user-function call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Context;
struct ScanMemo;

// One user variable: a name and its text (never empty; an empty text
// deletes the variable).
struct UserVar {
  std::string name;
  std::string text;
};

// How an argument of a user-function call was read; argtyp(n) shows the
// number.
enum class ArgKind : uint8_t {
  kAsWritten = 1,      // the word as it stands
  kExpanded = 2,       // its percent items expanded
  kString = 3,         // read as a string (quotes and escapes taken off)
  kEvaluated = 4,      // the value of the word as an expression
  kBlock = 5,          // a block of lines as read
  kExpandedBlock = 6,  // a block with its percent items expanded
};

// Deepest nesting of the evaluator (groups, operators, nested evaluations)
// before the run ends with the fatal "Eval buffer over".
inline constexpr int kMaxEvalDepth = 1000;

struct EvalState {
  // --- saved and restored by every evaluation entry ---
  std::string_view text;     // the expression text being parsed
  size_t cur = 0;            // cursor: byte index into text
  size_t start = 0;          // expression start, for messages
  std::string* out = nullptr;  // evaluation buffer of the current entry
  size_t limit_bytes = 0;    // a result must stay shorter than this
  size_t opos = 0;           // where the current value's text goes
  size_t tlen = 0;           // bytes of the current value's text
  bool noeval = false;       // parse and skip, compute nothing

  // --- not saved ---
  double last = 0;           // number of the last top-level result
  bool unterminated = false; // a primary ran into the end of its text
  int depth = 0;             // current nesting of the evaluator
  int depth_peak = 0;        // deepest nesting reached, for the scan's memo
  // Ends found by the expression scanner within the outermost scan now
  // running (none outside a scan).
  ScanMemo* scan_memo = nullptr;

  // User variables: the local list of the current function call (names
  // beginning with a lower-case letter or "$") and the global list.
  std::vector<UserVar> locals;
  std::vector<UserVar> globals;

  std::string ret;           // the return text: query answers, return values

  // Arguments of the current user-function call: entry 0 is the whole
  // argument text, 1..argc the split arguments.  Empty outside a function.
  std::vector<std::string> args;
  std::vector<ArgKind> arg_kinds;  // kind of each entry of args
  bool in_function = false;
  int16_t argc = 0;

  // Register block of the DOS-call built-ins: ax bx cx dx si di cflag es cs ss ds.
  uint16_t regs[11] = {};

  // The current time, read once at the first lookup and then fixed.
  bool clock_fixed = false;
  std::time_t fixed_time = 0;
  std::time_t file_time = 0;  // modification time of the current input, 0 none

  std::string percent_buf;   // text of the last percent variable looked up
};

// Puts a list of numbered arguments (%0 %1 ...) in force for its lifetime and
// gives the enclosing ones back when it ends, on every exit path.
class ArgumentScope {
 public:
  ArgumentScope(EvalState& ev, std::vector<std::string> args, bool in_function)
      : ev_(ev), args_(std::move(args)), argc_(ev.argc), in_function_(ev.in_function) {
    ev_.argc = static_cast<int16_t>(args_.empty() ? 0 : args_.size() - 1);
    ev_.in_function = in_function;
    args_.swap(ev_.args);
  }
  ~ArgumentScope() {
    args_.swap(ev_.args);
    ev_.argc = argc_;
    ev_.in_function = in_function_;
  }
  ArgumentScope(const ArgumentScope&) = delete;
  ArgumentScope& operator=(const ArgumentScope&) = delete;

 private:
  EvalState& ev_;
  std::vector<std::string> args_;  // while in force: the enclosing arguments
  int16_t argc_;
  bool in_function_;
};
