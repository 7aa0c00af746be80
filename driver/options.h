// Long options for today's command lines.  Words of two minus signs and a
// long name are no commands of the formatter, so these are free: --utf8
// (text in and out as UTF-8), --help and --version.
#pragma once

#include <string>
#include <vector>

struct Context;

// Takes every word "--utf8" out of args; true when one was there or the
// environment value KOBCODE (null when unset) is "utf8".
bool take_utf8_option(std::vector<std::string>& args, const char* kobcode);

// --help shows the help screen, --version the version line; true when one
// of them was among the words (the run then ends with status 0).
bool run_long_option(Context& cx, const std::vector<std::string>& args);

// The first line of the help screen: the program's title and version.
void show_version(Context& cx);
