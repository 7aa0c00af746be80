// Kinsoku line breaking: the seven character lists, the decision whether an
// overflowing character may hang past the margin, and the break search that
// chooses where an overflowing line is split.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

struct Context;
struct FormatState;

// The character lists as sets: one bit per list for every character code,
// derived from the list texts and rebuilt when they change.
enum CharList : uint8_t {
  kSetKt = 0x01,
  kSetKd = 0x02,
  kSetKm = 0x04,
  kSetKa = 0x08,
  kSetKi = 0x10,
  kSetKs = 0x20,
  kSetKp = 0x40,
  kSetKu = 0x80,
};
// A cache of the list texts, filled at its first use through a const
// context: rebuilding it changes nothing a reader could see.
struct CharSets {
  mutable std::unique_ptr<std::array<uint8_t, 0x10000>> bits;  // allocated at the first use
  mutable uint64_t generation = 0;  // FormatState::lists_generation they were built from
};

// Whether the code belongs to the list: in_list of the list text, answered
// from the sets (the text itself on the reference path).
bool in_char_list(const Context& cx, CharList list, unsigned code);

// Every list the code belongs to, a bit for each: a fast layer's question,
// answered from the sets alone.
uint8_t char_lists(const Context& cx, unsigned code);

// Puts the default contents of ktlist ... kplist into the format state.
void set_default_kinsoku_lists(FormatState& fmt);

// Whether the character code belongs to a list (a two-byte character is one
// character; a one-byte code never matches half of a pair).
bool in_list(std::string_view list, unsigned code);

// Word characters keep Western words whole: half-width letters and digits
// (unless `kc`), full-width letters, digits, Greek and Cyrillic (unless
// `kn`), and the members of kalist.
bool is_word_char(const FormatState& fmt, unsigned code);
// The same, given the code's lists (char_lists), which hold kalist.
bool is_word_char(const FormatState& fmt, unsigned code, uint8_t lists);
// The same in the run, where a narrow Western letter outside CP932 (the
// UTF-8 mode) is a word character too, like a half-width letter (unless
// `kc`).
bool is_word_char(const Context& cx, unsigned code);

// Kana and kanji: no blank, no half width, no word character, outside the
// user-defined area and unchanged by to_ank; only their list sets decide.
inline bool is_plain_japanese(unsigned c) {
  return (c >= 0x829F && c <= 0x8396) || (c >= 0x889F && c <= 0xEAA4);
}

// The overflow decision, after put_char has appended code c at start
// column s while wrapping is on: true when the line must be split now;
// false when it fits or c may hang (hangflag is then set).
bool overflow_splits(Context& cx, unsigned c, int s);

// The column where the second line begins when the line overflowed with the
// character starting at column col.  Reads the line and the settings only;
// the result is greater than bindent, or col itself.
int find_break(Context& cx, int col);
