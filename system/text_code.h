// Texts for people and for other programs in the code they read.  The
// UTF-8 platform main put around the run (cx.text_code) decides; a run
// without one (tests, the Shift_JIS fuzz target) writes the design's
// Shift_JIS.
#pragma once

#include <string>
#include <string_view>

struct Context;

// The help screen and the version line are read by a person wherever they
// go (a pipe into head or less, a file): in the UTF-8 mode or a UTF-8
// locale they are UTF-8 lines ending in LF; otherwise the design's
// Shift_JIS lines ending in CR LF.
bool help_is_utf8(const Context& cx);
std::string help_text(const Context& cx, std::string_view line);

// Text written to a file for other programs (the blocks of "!"): UTF-8
// with --utf8, else unchanged.
std::string text_for_files(const Context& cx, std::string_view bytes);
