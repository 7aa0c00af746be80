// Justification and alignment: writes the output line with added space at
// its stretch marks, spread to end the line at `width` (a, aj, ab), in front
// of it (ac, ar), or as a repeated character ("~>", "~<").  The line buffer
// itself is not changed.
#pragma once

struct Context;

// Writes the current output line with fill through the output writer; does
// not end the line.
void justify(Context& cx);

// Index of the next usable mark after mark i (-1 for the start), or the mark
// count when there is none.
int next_mark(const Context& cx, int i);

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

// The justification-gap step of the other-character handler: may add a
// kind-4 mark at xpos before the character c is put after prevc.
void add_justify_gap(Context& cx, unsigned prevc, unsigned c);
