// State of statements and user functions: the pending control, the name of
// the function or statement being run, and the function definitions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stmt/arguments.h"

struct Context;

// Pending control after a statement: none, continue, break, return (also
// left by an error inside a block).
inline constexpr int kControlNone = 0;
inline constexpr int kControlContinue = 1;
inline constexpr int kControlBreak = 2;
inline constexpr int kControlReturn = -1;

// Deepest nesting of user-function calls; deeper calls end the run with
// "Source buffer over".
inline constexpr int kMaxCallDepth = 100;

// One user-defined function.
struct FunctionDef {
  std::string name;
  std::string body;
  ArgKind body_kind = ArgKind::kAsWritten;  // a command word, or kBlock: lines
  SplitMode mode = SplitMode::kMixed;       // how the call's arguments are read
  int maximum = 0;                          // most arguments accepted (0 without a parameter
                                            // specification); -1: the text is not split
  bool has_locals = false;  // a parameter specification was given
  std::string locals;     // "@all a b" (names by single blanks) or "!"
};

struct StmtState {
  int control_state = 0;    // pending break/continue/return; -1 after an error in a text
  std::string callee_name;  // function or statement being run, for messages
  std::vector<FunctionDef> functions;  // newest first
  int call_depth = 0;       // user-function calls in progress
};

// Runs a command-string word that begins with a statement keyword or the
// name of a user-defined function; false when the text is neither.
bool run_command_word(Context& cx, std::string_view text);

// Adds, replaces or removes a user-defined function (the text after "##").
// Reports "Invalid definition: ##%s".
void define_function(Context& cx, std::string_view text);

// The definition named name, or null.
const FunctionDef* find_function(const Context& cx, std::string_view name);

// Calls a function with its argument text, written after it as command
// words or in parentheses.  Returns the return value `ret`.
std::string call_function_def(Context& cx, const FunctionDef& def, std::string_view args,
                              SplitStyle style);
