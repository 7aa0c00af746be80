// Command strings: cutting a text into command words, the prefix forms that
// act on the string itself, executing one word, and the mode stack that "["
// "]" and "$" save and restore the mode block with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command/format_state.h"
#include "expr/evaluator.h"

struct Context;

// One saved mode block.  The tag is -1 for records of "[" and of the
// temporary "$" form, and the remaining output-line count for "$" with a
// number.
struct ModeRecord {
  ModeBlock block;  // one byte per field, the low 8 bits
  int16_t tag;
};

// Deepest nesting of command strings run from command strings (the on and
// off strings, "&" expansions, "-" and "v"); beyond it the run ends.
inline constexpr int kCommandDepthLimit = 500;

struct CommandState {
  std::vector<ModeRecord> modes;  // the mode stack, top at the back
  std::string word;               // the word being executed, for messages
  int depth = 0;                  // nesting of run_command_string

  // Output file of `o`.
  bool extension_flag = false;    // `o` was given "." (an extension)
};

// Runs every word of a command string: the prefix forms, then each word
// through execute_word.  Errors abandon the rest of the string.
void run_command_string(Context& cx, std::string_view text);

// Executes one command word (the driver uses it directly for command-line
// words, which are never split at blanks).  Reports "Unknown command: %s".
void execute_word(Context& cx, std::string_view word);

// Returns the end of the command word that starts at pos: blanks inside
// "{...}", "(...)", double quotes and "/" or "\" stretches do not end it.
// Never reports an error.
size_t word_end(Context& cx, std::string_view text, size_t pos);

// Saves the mode block on the mode stack with the given tag.
void push_mode(Context& cx, int tag);

// Restores a saved mode block (see the tags above); a negative tag first
// drops records above the innermost one with that tag.
void pop_mode(Context& cx, int tag);

// Called by page layout each time it ends an output line: counts down the
// "$" record on top of the mode stack and restores it when it reaches 0.
void count_mode_line(Context& cx);

// Evaluates the whole text (a comma list or one primary) into `ret`.
void eval_into_ret(Context& cx, EvalMode mode, std::string_view text);
