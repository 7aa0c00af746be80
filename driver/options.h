// Long options for today's command lines.  Words of two minus signs and a
// long name are no commands of the formatter, so these are free: --utf8
// (text in and out as UTF-8), --sjis (text in Shift_JIS), --help and
// --version.
#pragma once

#include <string>
#include <vector>

struct Context;

#include "platform/utf8.h"

// Takes every word "--utf8" and "--sjis" out of args; the last of them
// names the code of the text, else the environment value KOBCODE (null
// when unset): "utf8" or "sjis" (also "UTF-8", "Shift_JIS", "CP932").
// Without either the text itself decides (kUndecided).
TextCode take_code_option(std::vector<std::string>& args, const char* kobcode);

// Before the run, with the code still open: the inputs the command line
// names are looked at in the order the run reads them, the input files
// after the last lone "-" (plain files only), else standard input, until
// one decides.  Not for --help and --version, which read no text.
void find_text_code(Utf8Platform& platform, const std::vector<std::string>& args);

// --help shows the help screen, --version the version line; true when one
// of them was among the words (the run then ends with status 0).
bool run_long_option(Context& cx, const std::vector<std::string>& args);

// The first line of the help screen: the program's title and version.
void show_version(Context& cx);
