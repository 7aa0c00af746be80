// The help screen shown when the program is started bare at a terminal.
#pragma once

#include <string>
#include <vector>

struct Context;

// The lines of the help screen (Shift_JIS, without line ends).
std::vector<std::string> help_lines();

// Prints the help screen through the screen pager.
void show_help(Context& cx);
