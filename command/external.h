// External commands: the command "!" and its blocks.
#pragma once

#include <string_view>

struct Context;

// The command "!": runs an external command through the command
// interpreter (its output read back as input unless it redirects it), feeds
// it a block of the following input lines, writes a block to a file, or
// sets a variable of the environment.  `ret` becomes the exit status.
void run_external(Context& cx, std::string_view text);
