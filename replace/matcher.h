// Replacement matching and application: the per-character hook of the line
// loop, the read-ahead, the matcher with anchors, wildcards, case and width
// folding, the captures, and the action of every definition type.
#pragma once

#include <cstddef>
#include <string_view>

struct Context;
struct ReplaceDef;

// Offers cx.loop.curc to the main definition list (and the command character
// `mcmddot`).  Returns true when the character was consumed.  Costs one test
// when there are no definitions.
bool apply_replacements(Context& cx);

// Matches a definition at the start of text; returns true and the match
// length in *len, or false.  Uses cx.repl.anchor_switch and pushes captures.
bool match_definition(Context& cx, std::string_view text, const ReplaceDef& def, size_t* len);

// What lookup_symbol does with the definition it finds.
enum class SymbolUse {
  kCode,            // leaves its code in the code buffer, nothing more
  kDecorate,        // also applies its decoration type
  kDecorateAndRun,  // applies the decoration as a command does: the types that
                    // act on the line themselves (a w v q h k) leave no code
};

// Finds the definition whose search text matches the whole text (symbol list
// first) and leaves its code in the code buffer.  Returns whether one matched.
bool lookup_symbol(Context& cx, std::string_view text, SymbolUse use);
