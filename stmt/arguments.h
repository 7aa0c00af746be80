// Argument lists of statements and user functions: splitting a text into
// entries of six kinds, brace blocks read from the following input lines,
// and running a body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Context;

// Entry kinds: 1 as written, 2 percent items expanded, 3 read as a string,
// 4 evaluated, 5 a block as read, 6 a block with its percent items expanded.
struct ArgEntry {
  std::string text;
  int kind;
};

// Entry 0 is the whole text; the arguments follow.  At most 100 of them.
using ArgList = std::vector<ArgEntry>;

inline constexpr int kMaxArguments = 100;

// Splits text.  Modes: 1 raw, 2 expanded, 3 string, 4 expression, 7 mixed.
// Styles: 0 command words, 1 call arguments in parentheses, 2 statement
// words (which keep their trailing white space).  A final "{" reads a block.
// Reports "Too many arguments: %s(%s)", "Too many arguments: %s %s" and
// "Invalid argument: %s %s".
ArgList split_arguments(Context& cx, std::string_view text, int mode, int maximum, int style);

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
