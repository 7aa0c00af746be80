// Phrase boundaries of Japanese text, for line breaks that keep phrases
// (a content word with the particles and endings that follow it) whole.
//
// The boundaries come from the BudouX Japanese model (budoux-ja.json beside
// this file, Apache-2.0: see NOTICE), applied by the code here: each feature
// of the model scores one, two or three characters at a fixed place around
// the possible boundary (up to three characters on either side).  A boundary
// lies where twice the sum of the scores of the features present exceeds the
// total of all scores of the model.  The decision needs nothing but those six
// characters, so it works on a window of the line being composed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Characters on each side of a boundary that the model looks at.
inline constexpr size_t kPhraseContext = 3;

// The model's score for a boundary between text[i-1] and text[i]: positive
// for a boundary, negative for none.  The text holds character codes as the
// formatter reads them (one byte, or lead × 256 + trail); the model sees
// half-width katakana as their full-width forms, a voiced or semi-voiced mark
// together with the kana before it, and nothing beyond the ends of the text
// (as at the start or end of a paragraph).  Between a kana and its voiced
// mark, and for i outside 1 .. size-1, the score is kNoPhraseBoundary.
int phrase_score(std::span<const uint16_t> text, size_t i);

inline constexpr int kNoPhraseBoundary = -1000000;

// phrase_score(text, i) where none of text[i-3] .. text[i+3] is a
// half-width katakana or its mark (all of them inside the text): the codes
// are the model's characters as they stand.  t points at text[i].
int plain_phrase_score(const uint16_t* t);

inline bool is_phrase_boundary(std::span<const uint16_t> text, size_t i) {
  return phrase_score(text, i) > 0;
}
