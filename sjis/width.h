// Full-width and half-width conversion: the width table (changed by the
// command hz), the fixed voiced tables, the per-character conversions of the
// commands cz and ch and of the built-ins zen*, han* and jis.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "sjis/sjis.h"

inline constexpr size_t kZenAsciiEntries = 95;  // bytes 0x20-0x7E
inline constexpr size_t kZenKanaEntries = 63;   // bytes 0xA1-0xDF

// The full-width form of every half-width byte: the ASCII part first, then
// the kana part, searched in this order for the full-to-half direction.
struct WidthState {
  std::array<SjCode, kZenAsciiEntries + kZenKanaEntries> zen;
  WidthState();
};

// Double-byte codes that the full-to-half conversions look up and that hz
// accepts as full-width forms.
constexpr bool is_convertible_zen(SjCode c) {
  return (c >= 0x8140 && c <= 0x829D) || (c >= 0x8340 && c <= 0x839E) || c >= 0xEA9F;
}

// Half-to-full.  Characters not covered come out unchanged.
SjCode zen_ascii(const WidthState& w, SjCode c);  // 0x20-0x7E
SjCode zen_char(const WidthState& w, SjCode c);   // 0x20-0x7E and 0xA1-0xDF
// Combines a voiced or semi-voiced base with the mark that follows it
// (*consumed is set then); otherwise as zen_char.
SjCode zen_voiced(const WidthState& w, SjCode c, SjCode next, bool* consumed);

// Full-to-half.  Characters not covered come out unchanged.
SjCode han_ascii(const WidthState& w, SjCode c);
SjCode han_char(const WidthState& w, SjCode c);
// Splits a voiced or semi-voiced kana into its base byte and the mark,
// stored in *mark (0 when there is none); otherwise as han_char.
SjCode han_voiced(const WidthState& w, SjCode c, SjCode* mark);

// Sets the full-width form of half-width byte h to z and returns the old
// one; 0 (refused) unless h is 0x20-0x7E or 0xA1-0xDF and z convertible.
SjCode set_zen(WidthState& w, SjCode h, SjCode z);

// Passes each pair of characters of text (a half-width character and its
// full-width form, read as the formatter reads) to set_zen.  Returns false at
// the first refused pair or a lone last character; pairs before it stay set.
bool set_zen_pairs(WidthState& w, std::string_view text, bool nkflag);

// The whole table as one text: each half-width byte followed by its
// full-width form, 0x20-0x7E then 0xA1-0xDF.
std::string zen_table_text(const WidthState& w);

// The conversion functions applied to every character of a text.
enum class WidthConv { kZen, kZen2, kZen3, kHan, kHan2, kHan3, kJis };
std::string convert_text(const WidthState& w, WidthConv conv, std::string_view text, bool nkflag);
