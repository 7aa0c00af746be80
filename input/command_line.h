// Embedded command lines: a line of the text that begins with the command
// character (or follows "~."), with backslash continuation and comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// Reads the command line that begins at the current input position (the
// rest of this line and its continuation lines) and returns its command part.
std::string read_command_line(Context& cx);

// Where the command part of one physical line ends: at a ";" comment, after
// the last word, or at the backslash that asks for a continuation.
// continued: this is a continuation line ("*" is then an ordinary word).
size_t command_part_end(Context& cx, std::string_view text, bool continued);

// Reads and runs a command line; at_line_start is set for the line-start
// symbols (the period, `mcmddot`) and clear for "~.".
void execute_command_line(Context& cx, bool at_line_start);
