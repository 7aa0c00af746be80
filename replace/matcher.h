// Replacement matching and application: the per-character hook of the line
// loop, the read-ahead, the matcher with anchors, wildcards, case and width
// folding, the captures, and the action of every definition type.
#pragma once

#include <cstddef>
#include <string_view>

struct Context;
struct ReplaceDef;

// Offers cx.loop.curc to the main definition list (and the command character
// `mcmddot`).  Returns 1 when the character was consumed.  Costs one test
// when there are no definitions.
int apply_replacements(Context& cx);

// Matches a definition at the start of text; returns 1 and the match length
// in *len, or 0.  Uses cx.repl.anchor_switch and pushes captures.
int match_definition(Context& cx, std::string_view text, const ReplaceDef& def, size_t* len);

// Finds the definition whose search text matches the whole text (symbol list
// first) and leaves its code in the code buffer.  Mode 0 tests only, 1 and 2
// also apply a decoration type, 3 fetches the code.  Returns whether one matched.
bool lookup_symbol(Context& cx, std::string_view text, int mode);
