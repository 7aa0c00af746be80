// Phrase breaking (command kw): a split that the kinsoku rules chose inside
// Japanese text may move back, within reach, to a split the rules allow
// too.  Of these candidates (the kinsoku point among them) the one of least
// cost is taken: how likely it falls inside a word or a phrase, judged by
// the phrase model (phrase/) and by the kinds of the characters around it
// (word edges the model scores below its threshold, such as the one between
// a noun of two kanji and する), against the columns it gives up, and
// (unless the kinsoku point is a firm boundary) the least cost of the line
// after it: where that line would overflow if this one split at the
// candidate, the split it would take (an estimate by the same badness and
// rules of the characters close to the kinsoku ones).
// The decision looks at three characters on each side of a candidate and
// reads ahead in the input as much as the line after takes, up to a few
// dozen codes and never past a line end; where the input ends that line
// before it overflows, it counts nothing.
#pragma once

struct Context;
struct FormatState;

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
