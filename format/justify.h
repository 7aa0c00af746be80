// Justification and alignment: writes the output line with added space at
// its stretch marks, spread to end the line at `width` (a, aj, ab), in front
// of it (ac, ar), or as a repeated character ("~>", "~<").  The line buffer
// itself is not changed.
#pragma once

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

// The gap decisions along a run of characters, each the answer of
// justify_gap_between for the character and the one before it.  What the
// lists say of the character before is kept from one step to the next: a
// character that is neither a mark nor white space (the kanji and kana of
// most lines) asks no list, and a mark asks the sets once.  A fast layer's
// helper (the sets stand for the list texts).
class RunGaps {
 public:
  // Without `on` the run has no gaps and nothing is asked.
  RunGaps(const Context& cx, unsigned prev, bool on) : cx_(cx) {
    after_ = on && special(prev) ? after(cx, prev) : 0;
  }
  // Whether a gap goes before c; c is then the character before.
  bool before(unsigned c) {
    if (special(c)) {
      // Taken and given back by value, so that the state stays in a register.
      const uint8_t step = step_special(cx_, after_, c);
      after_ = step & ~kGapBefore;
      return (step & kGapBefore) != 0;
    }
    const bool gap = (after_ & kAfterGapBlank) != 0;
    after_ = 0;
    return gap;
  }

 private:
  // What the character before is: a blank or a kinsoku mark of kslist (a
  // gap may follow), ASCII white space, a kinsoku mark of kplist.
  static constexpr uint8_t kAfterGapBlank = 1, kAfterWhite = 2, kAfterKp = 4;
  // In the answer of step_special: a gap goes before the character.
  static constexpr uint8_t kGapBefore = 0x80;
  // White space (all of it at or below 0x20, 0x8140, 0x8640) or a mark:
  // the characters after which something is known.  The ranges between
  // them are tested instead, the kanji first, then the kana and the rest
  // of the pairs, then the single bytes.
  static bool special(unsigned c) {
    if (c - 0x8641u <= 0xEA9Eu - 0x8641u) return false;
    if (c - 0x824Fu <= 0x863Fu - 0x824Fu) return false;
    return c - 0x21u > 0x813Fu - 0x21u;
  }
  static uint8_t after(const Context& cx, unsigned c);
  // The bits after c, with kGapBefore when a gap goes before it.
  static uint8_t step_special(const Context& cx, uint8_t before, unsigned c);

  const Context& cx_;
  uint8_t after_;
};

// The justification-gap step of the other-character handler: may add a
// kind-4 mark at xpos before the character c is put after prevc.
void add_justify_gap(Context& cx, unsigned prevc, unsigned c);
