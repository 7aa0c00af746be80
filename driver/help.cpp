/*
 * Gives an empty list of help lines and prints nothing.
 */
#include "driver/help.h"

#include "driver/context.h"

std::vector<std::string> help_lines() { return {}; }
void show_help(Context&) {}
