// Phrase breaking (command kw): a split that the kinsoku rules chose inside
// Japanese text may move back, within reach, to a split the rules allow
// too.  Of these candidates (the kinsoku point among them, and the start of
// a katakana word the split would cut when it lies within twice the reach)
// the one of least cost is taken: how likely it falls inside a word or a
// phrase, judged by the phrase model (phrase/) and by the kinds of the
// characters around it (word edges the model scores below its threshold,
// such as the one between a noun of two kanji and する), against the columns
// it gives up, and (at narrow widths, unless the kinsoku point is a firm
// boundary) the least cost of the lines after it, up to three: where each
// would overflow if
// this one split at the candidate, the split it would take (an estimate by
// the same badness and rules of the characters close to the kinsoku ones).
// The lines after then split as that choice foresaw when they come out as
// foreseen.
// The decision looks at a few codes on each side of a candidate and reads
// ahead in the input as much as the lines after take, never past a line
// end that filling does not join without a blank; where the input ends a
// line before it overflows, it counts nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct Context;
struct FormatState;

// Codes on each side of a split that its badness depends on: three
// characters of the model, each possibly a half-width kana with its voiced
// mark.
inline constexpr int kBadnessContext = 6;

// The plan of the phrase breaker, kept from one line to the next.
struct PhraseState {
  static constexpr uint16_t kNoCode = 0xFFFF;  // no code: two bytes never make it
  // The lines after the last one split with a look-ahead, as that choice
  // foresaw them (their codes from where they start, the split the rules
  // would choose and the one the choice took, as indices into plan_text):
  // a line that starts with the codes foreseen and meets the rules where
  // foreseen is split as planned, without a look-ahead of its own.
  struct PlannedLine {
    uint16_t from, rules_split, split;
  };
  static constexpr size_t kPlanCodes = 640;
  static constexpr size_t kPlanLines = 3;
  std::array<uint16_t, kPlanCodes> plan_text{};
  std::array<PlannedLine, kPlanLines> planned{};
  size_t planned_count = 0, planned_next = 0;
};

// Whether the rules allow a split between the characters starting at
// columns prev and cur of the output line.
using SplitAllowed = bool (*)(const Context& cx, int prev, int cur);

// The columns a split may move back: kwvalue, or three tenths of the width
// (at most 12) when kwvalue is 0.
int phrase_reach(const FormatState& f);

// The split column to use instead of b, the one the rules chose (b is
// greater than bindent); b itself when b is no split inside Japanese text
// or no allowed candidate within reach costs less.  Reads ahead in the input
// and gives back what it read.  The same on every path: it asks the line,
// the input and the character lists only.
int phrase_break(Context& cx, int b, SplitAllowed allowed);
