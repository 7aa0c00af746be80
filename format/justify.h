// Justification and alignment: writes the output line with added space at
// its stretch marks, spread to end the line at `width` (a, aj, ab), in front
// of it (ac, ar), or as a repeated character ("~>", "~<").  The line buffer
// itself is not changed.
#pragma once

#include <array>
#include <cstdint>

#include "sjis/sjis.h"

struct Context;

// Writes the current output line with fill through the output writer; does
// not end the line.
void justify(Context& cx);

// Sets the justification start column of the line being emitted.
void set_justify_start(Context& cx);

// Whether a kind-4 gap belongs between the characters prevc and c.  A gap
// needs a blank before it or a kinsoku mark (a full-width symbol or a user
// code) on either side; between two other characters, the kanji and kana
// that fill most lines, the answer is no without asking the lists.
bool justify_gap_by_lists(const Context& cx, unsigned prevc, unsigned c);
inline bool justify_mark_code(unsigned c) { return c - 0x8141u <= 0x824Eu - 0x8141u || c > 0xEA9Eu; }
inline bool justify_gap_between(const Context& cx, unsigned prevc, unsigned c) {
  if (!justify_mark_code(c) && !justify_mark_code(prevc) && prevc != 0x20 && prevc != 0x8640 &&
      prevc != 0x8140)
    return false;
  return justify_gap_by_lists(cx, prevc, c);
}

// For each lead byte, the smallest trail byte from which its pairs are
// plain (not special) whatever the trail, 0x100 where the table does
// not answer (lead 0x81, the marks, 0xEA whose pairs end at 0xEA9E):
// those take RunGaps::special().
constexpr std::array<uint16_t, 256> make_run_plain_trails() {
  std::array<uint16_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    t[b] = 0x100;
    if (b == 0x82) t[b] = 0x4F;                 // 0x824F..0x82FF
    if (b >= 0x83 && b <= 0x85) t[b] = 0;       // 0x8300..0x85FF
    if (b == 0x86) t[b] = 0x41;                 // 0x8641..0x86FF
    if (b >= 0x87 && b <= 0xE9) t[b] = 0;       // 0x8700..0xE9FF
  }
  return t;
}

// The gap decisions along a run of characters, each the answer of
// justify_gap_between for the character and the one before it.  What the
// lists say of the character before is a state byte the run loop keeps in
// a local (0: nothing known, the state after the kanji and kana of most
// lines): a character that is neither a mark nor white space asks no list,
// and a mark asks the sets once.  A fast layer's helper (the sets stand for
// the list texts).  Its functions hold no state of their own, so that the
// loop's byte stays in a register across the stores of the characters.
class RunGaps {
 public:
  // In the answer of step: a gap goes before the character.
  static constexpr uint8_t kGapBefore = 0x80;

  // The state after prev, the character before the run (0: none).
  static uint8_t first(const Context& cx, unsigned prev) { return special(prev) ? after(cx, prev) : 0; }
  // The pair b0 b1 (a full-width character of the run) is neither a mark
  // nor white space, by its lead byte and one compare of the trail byte.
  static bool plain_pair(unsigned char b0, unsigned char b1) { return b1 >= kPlainTrails[b0]; }
  // The same for a one-byte character: all white space is at or below 0x20.
  static bool plain_byte(unsigned char b) { return b > 0x20; }
  // The state after c, with kGapBefore when a gap goes before c in state
  // `before`.  After a plain character in state 0 the answer is 0: the loop
  // skips the call then.
  static uint8_t step(const Context& cx, uint8_t before, unsigned c) {
    if (special(c)) return step_special(cx, before, c);
    return (before & kAfterGapBlank) ? kGapBefore : 0;
  }

 private:
  // What the character before is: a blank or a kinsoku mark of kslist (a
  // gap may follow), ASCII white space, a kinsoku mark of kplist.
  static constexpr uint8_t kAfterGapBlank = 1, kAfterWhite = 2, kAfterKp = 4;
  // White space (all of it at or below 0x20, 0x8140, 0x8640) or a mark:
  // the characters after which something is known.  The ranges between
  // them are tested instead, the kanji first, then the kana and the rest
  // of the pairs, then the single bytes.
  static bool special(unsigned c) {
    if (c - 0x8641u <= 0xEA9Eu - 0x8641u) return false;
    if (c - 0x824Fu <= 0x863Fu - 0x824Fu) return false;
    return c - 0x21u > 0x813Fu - 0x21u;
  }
  static constexpr std::array<uint16_t, 256> kPlainTrails = make_run_plain_trails();
  static uint8_t after(const Context& cx, unsigned c);
  // The bits after c, with kGapBefore when a gap goes before it.
  static uint8_t step_special(const Context& cx, uint8_t before, unsigned c);
};

// The justification-gap step of the other-character handler: may add a
// kind-4 mark at xpos before the character c is put after prevc.
void add_justify_gap(Context& cx, unsigned prevc, unsigned c);
