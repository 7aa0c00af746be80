// Argument lists of statements and user functions: splitting a text into
// entries of six kinds, brace blocks read from the following input lines,
// and running a body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expr/eval.h"

struct Context;

// One entry and how it was read.
struct ArgEntry {
  std::string text;
  ArgKind kind;
};

// Entry 0 is the whole text; the arguments follow.  At most 100 of them.
using ArgList = std::vector<ArgEntry>;

inline constexpr int kMaxArguments = 100;

// How the words of an argument list are read.
enum class SplitMode {
  kRaw,         // as written
  kExpanded,    // the whole text is one argument with its percent items expanded
  kString,      // each word read as a string
  kExpression,  // expressions separated by commas, each evaluated
  kMixed,       // a word in parentheses or braces evaluated, others read as strings
};

// Where the argument text stands.
enum class SplitStyle {
  kCommandWords,    // words after a command
  kCallArguments,   // the arguments of a call in parentheses
  kStatementWords,  // words of a statement, which keep their trailing white space
};

// Splits text.  A final "{" reads a block.
// Reports "Too many arguments: %s(%s)", "Too many arguments: %s %s" and
// "Invalid argument: %s %s".
ArgList split_arguments(Context& cx, std::string_view text, SplitMode mode, int maximum,
                        SplitStyle style);

// Reads the following input lines up to the command line that starts with
// the matching "}"; *rest receives the text after that brace.
std::string read_block(Context& cx, std::string* rest);

// Runs entry i of list (with `after` entries after it) and returns how many
// entries it used: a block through the line processing, words joined up to
// an "else" as a command string.
size_t run_body(Context& cx, const ArgList& list, size_t i, size_t after);

// The word of an entry without its trailing white space.
std::string_view entry_word(const ArgEntry& e);

// After break, continue, return, or an if that ends with a control
// pending: while a block is being run, the rest of it is dropped.
void end_block_early(Context& cx);
