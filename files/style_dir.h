// The style library: include files installed with the program (strict.KOB,
// manuscript.KOB ...), searched after the current directory and KOBPATH.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Stream;
struct Context;

// Directories of the style library, each ending in "/": the styles/ folder
// of the source tree for the program in its build folder, and otherwise
// PREFIX/share/kob/styles for the program installed as PREFIX/bin/kob (a
// copy elsewhere never reads the source tree it was built from).
std::vector<std::string> style_directories();

// Opens an include file of the style library; null when none has it.
std::unique_ptr<Stream> open_style(Context& cx, const std::string& name, bool binary);
