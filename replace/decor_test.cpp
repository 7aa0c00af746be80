// Decoration lists, their line history, and the code buffer.

#include "replace/decor.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "replace/definitions.h"
#include "system/error.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct Fresh : TestRun {};

// Takes the type first and the bytes last, unlike the `CodeCopy` initializer, and leaves the flags
// at 0 because these tests tell codes apart by type, number and bytes.
CodeCopy code(uint8_t type, uint8_t number, std::string bytes) {
  return CodeCopy{std::move(bytes), 0, type, number};
}

TEST(Decorations, StartJoinsAndEndLeavesTheList) {
  Fresh f;
  apply_decoration(f.cx, code(kTypea, 1, "X"));
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#1 'X']");
  apply_decoration(f.cx, code(kTypeA, 1, "Y"));
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "");
}

// With number 0 the bytes decide whether a start is a repeat, while with a number from 1 up the
// number alone decides. So 'W' takes the place of 'X' under number 3, and the unnumbered 'X'
// further down stays.
TEST(Decorations, TheSameStartTwiceIsInTheListOnce) {
  Fresh f;
  apply_decoration(f.cx, code(kTypea, 0, "X"));
  apply_decoration(f.cx, code(kTypea, 0, "X"));
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#0 'X']");
  apply_decoration(f.cx, code(kTypea, 3, "X"));
  apply_decoration(f.cx, code(kTypea, 3, "W"));  // number 3 again: replaces the first
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#3 'W'] [a#0 'X']");
}

// Lists are chains of shared nodes and a removal must not alter a node that another holder can
// see. Taking out #2 makes a new node for #3 and links it to the old #1 node, so the earlier head
// still shows all three codes.
TEST(Decorations, RemovalSharesTheTail) {
  Fresh f;
  apply_decoration(f.cx, code(kTypea, 1, "A"));
  apply_decoration(f.cx, code(kTypea, 2, "B"));
  apply_decoration(f.cx, code(kTypea, 3, "C"));
  CodeList before = f.cx.decor.lists[kDecorA];
  apply_decoration(f.cx, code(kTypeA, 2, "end"));
  EXPECT_EQ(dump_codes(before), "[a#3 'C'] [a#2 'B'] [a#1 'A']");
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#3 'C'] [a#1 'A']");
  // Compares node addresses, not contents: the part behind the removed node has to be the same
  // object, not an equal copy.
  EXPECT_EQ(f.cx.decor.lists[kDecorA]->next, before->next->next);
}

TEST(Decorations, ResetEndsEverything) {
  Fresh f;
  apply_decoration(f.cx, code(kTypea, 1, "A"));
  apply_decoration(f.cx, code(kTypew, 0, "W"));
  apply_decoration(f.cx, code(kTypef, 0, "F"));
  apply_decoration(f.cx, code(kTypeR, 0, "R"));
  // The loop runs from `kDecorA` to `kDecorH`, a range that does not take in `kDecorF`. That is
  // why F can still be in force after R and needs the r code to end it.
  for (int k = kDecorA; k <= kDecorH; ++k) EXPECT_FALSE(decoration_in_force(f.cx, DecorKind(k)));
  EXPECT_TRUE(decoration_in_force(f.cx, kDecorF));  // R keeps the page-wide ones
  apply_decoration(f.cx, code(kTyper, 0, "r"));
  EXPECT_FALSE(decoration_in_force(f.cx, kDecorF));
}

// The history notes the list heads with the column of each change. `state_at_break` puts back the
// heads that held at `xpos`, and `restore_after_break` returns to the heads from before the call,
// so the two are used as a pair.
TEST(Decorations, ABreakRestoresTheStateAtItsColumn) {
  Fresh f;
  f.cx.line.xpos = 0;
  reset_history(f.cx);
  f.cx.line.xpos = 4;
  apply_decoration(f.cx, code(kTypea, 1, "X"));
  f.cx.line.xpos = 10;
  apply_decoration(f.cx, code(kTypeA, 1, "Y"));
  f.cx.line.xpos = 12;
  // A break before the end: the next line begins with X in force.
  f.cx.line.xpos = 8;
  // X started at column 4 and ended at column 10, so at column 8 the start counts and the end does
  // not.
  state_at_break(f.cx);
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#1 'X']");
  prune_history(f.cx);  // start_line in between must not lose the saved heads
  restore_after_break(f.cx);
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "");
  // A break after the end: nothing is in force.
  reset_history(f.cx);
  f.cx.line.xpos = 2;
  apply_decoration(f.cx, code(kTypea, 1, "X"));
  f.cx.line.xpos = 5;
  apply_decoration(f.cx, code(kTypeA, 1, "Y"));
  f.cx.line.xpos = 7;
  state_at_break(f.cx);
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "");
  restore_after_break(f.cx);
  // A break before the start: the state of the line start.
  reset_history(f.cx);
  // The start is recorded at column 6 and the column is then moved back to 3, so no change lies at
  // or before the break and the empty state taken by `reset_history` applies.
  f.cx.line.xpos = 6;
  apply_decoration(f.cx, code(kTypea, 1, "X"));
  f.cx.line.xpos = 3;
  state_at_break(f.cx);
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "");
  restore_after_break(f.cx);
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#1 'X']");
}

// Makes 200 changes, a start at each even column and an end at each odd one. Column i goes to
// record i + 1, so the records run out long before column 199.
TEST(Decorations, ChangesBeyondTheHistoryAreNotRecorded) {
  Fresh f;
  reset_history(f.cx);
  for (int i = 0; i < 200; ++i) {
    f.cx.line.xpos = i;
    apply_decoration(f.cx, code(i % 2 ? kTypeA : kTypea, 1, i % 2 ? "Y" : "X"));
  }
  EXPECT_EQ(f.cx.decor.history_count[kDecorA], kHistoryRecords);
  f.cx.line.xpos = 199;
  // The last change, at column 199, was an end, so the real list is empty here. The answer comes
  // from the last record kept and therefore differs from it.
  state_at_break(f.cx);
  // Record 127 (column 126) is the last: X started there.
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#1 'X']");
  restore_after_break(f.cx);
}

// Both numbers use the end code "Y", so sending it for number 1 also switches off number 2 on the
// printer. `restart_codes` looks up which decorations "Y" ends and writes the start codes of those
// still in force, here "Z" for number 2.
TEST(RestartCodes, SharedEndCodeRestartsTheOtherDecoration) {
  Fresh f;
  parse_definitions(f.cx, "/Y/1A/");
  parse_definitions(f.cx, "/Y/2A/");
  apply_decoration(f.cx, code(kTypea, 1, "X"));
  apply_decoration(f.cx, code(kTypea, 2, "Z"));
  apply_decoration(f.cx, code(kTypeA, 1, "Y"));
  restart_codes(f.cx, "Y");
  EXPECT_EQ(f.cx.decor.code, "Z");
  // "Q" is not the end code of any definition, so nothing is restarted. The "Z" from the call
  // before is gone as well, which shows that each call begins with an empty buffer.
  restart_codes(f.cx, "Q");
  EXPECT_EQ(f.cx.decor.code, "");
}

// The same look-up with number 0 on both sides: the end "Y" has no number and the start "X" in
// force has none either, so they belong together.
TEST(RestartCodes, UnnumberedDecorationOfTheKindIsRestarted) {
  Fresh f;
  parse_definitions(f.cx, "/Y/A/");
  apply_decoration(f.cx, code(kTypea, 0, "X"));
  restart_codes(f.cx, "Y");
  EXPECT_EQ(f.cx.decor.code, "X");
  // An end of another kind restarts nothing.
  restart_codes(f.cx, "W");
  EXPECT_EQ(f.cx.decor.code, "");
}

// An end with number 0 passes over numbered starts even when they are newer. The first "Y" skips
// #5 and takes 'Z', the second takes 'X', and neither touches #5 or the list of another kind.
TEST(ApplyDecoration, UnnumberedEndTakesOutTheNewestUnnumberedStartOfItsKind) {
  Fresh f;
  apply_decoration(f.cx, code(kTypea, 0, "X"));
  apply_decoration(f.cx, code(kTypea, 0, "Z"));
  apply_decoration(f.cx, code(kTypew, 0, "U"));
  apply_decoration(f.cx, code(kTypea, 5, "N"));
  apply_decoration(f.cx, code(kTypeA, 0, "Y"));
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#5 'N'] [a#0 'X']");
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorW]), "[w#0 'U']");
  apply_decoration(f.cx, code(kTypeA, 0, "Y"));
  EXPECT_EQ(dump_codes(f.cx.decor.lists[kDecorA]), "[a#5 'N']");
}

// The list has its newest entry at the head, so the codes are written from the tail to send them
// in the order they were started. Number 0 selects the whole list, another number just the entries
// that carry it.
TEST(CodeBuffer, ListCodesOldestFirstAndByNumber) {
  Fresh f;
  apply_decoration(f.cx, code(kTypea, 1, "1"));
  apply_decoration(f.cx, code(kTypea, 2, "2"));
  apply_decoration(f.cx, code(kTypea, 3, "3"));
  list_codes(f.cx, 0, f.cx.decor.lists[kDecorA]);
  EXPECT_EQ(f.cx.decor.code, "123");
  list_codes(f.cx, 2, f.cx.decor.lists[kDecorA]);
  EXPECT_EQ(f.cx.decor.code, "2");
}

// Ends are written from the head, newest first, so decorations close in the reverse order of their
// starts. The end for each start is the entry with the same number in the type list: #2 gives
// "e2", then #1 gives "e1".
TEST(CodeBuffer, ListCodesPairsWritesTheEndOfEachDecoration) {
  Fresh f;
  parse_definitions(f.cx, "/e1/1A/");
  parse_definitions(f.cx, "/e2/2A/");
  apply_decoration(f.cx, code(kTypea, 1, "s1"));
  apply_decoration(f.cx, code(kTypea, 2, "s2"));
  list_codes_pairs(f.cx, f.cx.decor.lists[kDecorA], type_list(f.cx, kListA));
  EXPECT_EQ(f.cx.decor.code, "e2e1");
}

// The check is against the bytes at hand in the buffer, not against the code of the previous call:
// "B" is dropped although only "AB" was ever appended.
TEST(CodeBuffer, RepeatedCodeIsAppendedOnce) {
  Fresh f;
  append_code(f.cx, code(kTypeN, 0, "AB"));
  append_code(f.cx, code(kTypeN, 0, "AB"));
  append_code(f.cx, code(kTypeN, 0, "B"));
  EXPECT_EQ(f.cx.decor.code, "AB");
}

// With `pcflag` at 0 the sequences stay separate. With 255 the closing "m" in the buffer gives way
// to ";" and the new parameters, so 1, 4 and 7 end up in one sequence.
TEST(CodeBuffer, SgrSequencesMergeWithPc) {
  Fresh f;
  append_code(f.cx, code(kTypea, 0, "\x1b[1m"));
  append_code(f.cx, code(kTypea, 0, "\x1b[4m"));
  EXPECT_EQ(f.cx.decor.code, "\x1b[1m\x1b[4m");
  f.cx.fmt.pcflag = 255;
  clear_code_buffer(f.cx);
  append_code(f.cx, code(kTypea, 0, "\x1b[1m"));
  append_code(f.cx, code(kTypea, 0, "\x1b[4m"));
  append_code(f.cx, code(kTypea, 0, "\x1b[7m"));
  EXPECT_EQ(f.cx.decor.code, "\x1b[1;4;7m");
  clear_code_buffer(f.cx);
  append_code(f.cx, code(kTypea, 0, "x[1m"));
  append_code(f.cx, code(kTypea, 0, "\x1b[4m"));
  EXPECT_EQ(f.cx.decor.code, "x[1;4m");  // the buffer side needs only "[" digits "m"
  clear_code_buffer(f.cx);
  append_code(f.cx, code(kTypea, 0, "\x1b[1m"));
  // This is an escape sequence but not of the "[ digits m" form, so it is appended whole even
  // though merging is on.
  append_code(f.cx, code(kTypea, 0, "\x1b(B"));
  EXPECT_EQ(f.cx.decor.code, "\x1b[1m\x1b(B");
}

// 1000 bytes still fit, while 1030 do not, and the second append ends the run instead of cutting
// the code short.
TEST(CodeBuffer, OverflowIsFatal) {
  Fresh f;
  append_code(f.cx, code(kTypeN, 0, std::string(1000, 'a')));
  EXPECT_THROW(append_code(f.cx, code(kTypeN, 0, std::string(30, 'b'))), EndRun);
}

// Definitions without a search text live in the type lists alone, so the check is made there and
// on the decorations in force.
TEST(CodeBuffer, ClearAllCodesEmptiesEverything) {
  Fresh f;
  parse_definitions(f.cx, "/Y/A/");
  parse_definitions(f.cx, "/K/k/");
  apply_decoration(f.cx, code(kTypea, 0, "X"));
  clear_all_codes(f.cx);
  EXPECT_FALSE(has_code(f.cx, kListA));
  EXPECT_FALSE(has_code(f.cx, kListk));
  EXPECT_FALSE(decoration_in_force(f.cx, kDecorA));
}

// If each node's destructor released the next node, a million nodes would mean a million nested
// calls and could exhaust the stack. The list therefore has to be taken apart in a loop.
TEST(CodeLists, AVeryLongListIsFreedWithoutDeepRecursion) {
  CodeList list;
  for (int i = 0; i < 1000000; ++i) list = push_code(list, code(kTypeA, 0, "x"));
  CodeList shared_tail = list->next->next;
  list = nullptr;  // frees two nodes, the tail stays
  // A count of 1 proves that the two freed nodes gave up their hold on the tail and that the loop
  // stopped at a node somebody else still owns.
  EXPECT_EQ(shared_tail.use_count(), 1);
  shared_tail = nullptr;  // frees the rest one by one
  EXPECT_EQ(shared_tail, nullptr);
}

TEST(TypeLists, DeletingADefinitionDropsItsPageLevelCopy) {
  Fresh f;
  parse_definitions(f.cx, "[k]/\\e$B/k/");
  // The page-level head points to the same node as the type list, so a deletion that cleaned only
  // the type list would leave the code alive here.
  f.cx.decor.page_k = type_list(f.cx, kListk);
  parse_definitions(f.cx, "[k]");
  EXPECT_FALSE(has_code(f.cx, kListk));
  EXPECT_EQ(f.cx.decor.page_k, nullptr);
}

}  // namespace
