// Justification and alignment of emitted lines.

#include "format/justify.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "format/composer.h"
#include "format/fill.h"
#include "format/format_test_util.h"
#include "tests/unit/test_run.h"

namespace {

using format_test::run;

std::string word(char c, int n) { return std::string(n, c); }

std::string blanks(int n) { return std::string(n, ' '); }

// Leaves width at its default, which the expected columns below show to be 72.
void justify72(FormatState& f) {
  f.wflag = 255;
  f.aflag = 255;
}

TEST(Justify, SpreadsSpareEvenly) {
  // 60 columns with 3 gaps at width 72: 4 more columns per gap.
  const std::string in = word('a', 15) + " " + word('b', 15) + " " + word('c', 15) + " " +
                         word('d', 12) + " " + word('e', 13) + "\n";
  // Each gap is its own blank plus 4 added ones. The last word would end at 60 + 1 + 13 = 74
  // columns, so it wraps, and as the end of the paragraph it is not stretched.
  const std::string want = word('a', 15) + blanks(5) + word('b', 15) + blanks(5) + word('c', 15) +
                           blanks(5) + word('d', 12) + "\n" + word('e', 13) + "\n";
  EXPECT_EQ(run(in, justify72), want);
}

TEST(Justify, AlternatesTheOddColumns) {
  // Spare 7 over 3 gaps: 2, 2, 3, then 3, 2, 2 on the next line.
  std::string line1 =
      word('a', 16) + " " + word('b', 16) + " " + word('c', 16) + " " + word('d', 14);
  // Both lines are 16 * 3 + 14 letters plus 3 blanks, 65 columns. "endword" would need 73, one too
  // many, so the second line is also a full line and gets justified.
  std::string line2 =
      word('e', 16) + " " + word('f', 16) + " " + word('g', 16) + " " + word('h', 14);
  const std::string in = line1 + " " + line2 + " endword\n";
  // The larger gap sits at the right on the first line and at the left on the second, so the wide
  // gaps do not pile up on one side.
  const std::string want = word('a', 16) + blanks(3) + word('b', 16) + blanks(3) + word('c', 16) +
                           blanks(4) + word('d', 14) + "\n" + word('e', 16) + blanks(4) +
                           word('f', 16) + blanks(3) + word('g', 16) + blanks(3) + word('h', 14) +
                           "\nendword\n";
  EXPECT_EQ(run(in, justify72), want);
}

TEST(Justify, LimitsTheColumnsPerGap) {
  // 42 columns with 4 gaps: 30 spare columns need 8 per gap.
  const std::string line = word('a', 8) + " " + word('b', 8) + " " + word('c', 8) + " " +
                           word('d', 8) + " " + word('e', 6);
  const std::string in = line + " " + word('f', 31) + "\n";
  const std::string rest = "\n" + word('f', 31) + "\n";
  const std::string spread = word('a', 8) + blanks(8) + word('b', 8) + blanks(8) + word('c', 8) +
                             blanks(9) + word('d', 8) + blanks(9) + word('e', 6) + rest;
  // With the default limit the line goes out with no added space at all; it is not stretched part
  // of the way.
  EXPECT_EQ(run(in, justify72), line + rest);
  // 30 spare columns over 4 gaps become 7, 7, 8 and 8 added ones, so a limit of 8 is just enough.
  EXPECT_EQ(run(in,
                [](FormatState& f) {
                  justify72(f);
                  f.avalue = 8;
                }),
            spread);
  // The ab flag reaches the same spread without avalue being raised.
  EXPECT_EQ(run(in,
                [](FormatState& f) {
                  f.wflag = 255;
                  f.abflag = 255;
                }),
            spread);
}

TEST(Justify, LeavesTheLastLineOfAParagraph) {
  EXPECT_EQ(run("aaa bbb\n", justify72), "aaa bbb\n");
}

TEST(Justify, NeverStretchesIndentationOrTheBlanksAfterABullet) {
  auto setup = [](FormatState& f) {
    f.wflag = 255;
    f.width = 20;
    f.aflag = 255;
    f.aiflag = 255;
  };
  // "-  aaaa bbbb cccc" takes 17 of 20 columns. The 3 spare ones go to the two gaps between words
  // as 1 and 2; the two blanks after the bullet stay as they are, and the next line is indented by
  // the same 3 columns.
  EXPECT_EQ(run("-  aaaa bbbb cccc dddd eeee\n", setup), "-  aaaa  bbbb   cccc\n   dddd eeee\n");
}

TEST(Justify, CentresWithAc) {
  EXPECT_EQ(run("abcdefghij\n", [](FormatState& f) { f.acflag = 255; }),
            blanks(31) + "abcdefghij\n");
  // An odd remainder is rounded down: (72 - 9) / 2 gives 31, the same as for ten letters.
  EXPECT_EQ(run("abcdefghi\n", [](FormatState& f) { f.acflag = 255; }), blanks(31) + "abcdefghi\n");
}

TEST(Justify, AlignsRightWithAr) {
  EXPECT_EQ(run("abcdefghij\n", [](FormatState& f) { f.arflag = 255; }),
            blanks(62) + "abcdefghij\n");
}

TEST(Justify, FillsWithTheCharacterLeftOfAKindTwoMark) {
  TestRun run;
  Context& cx = run.cx;
  cx.fmt.width = 20;
  paragraph_start(cx);
  put_text(cx, "abcdefgh.");
  add_mark(cx, cx.line.xpos, kMarkLeft);
  put_text(cx, "12");
  EXPECT_EQ(dump_line(cx).substr(dump_line(cx).find('|')), "| xpos 11 bindent 0 m2@9");
  emit_line(cx);
  EXPECT_EQ(run.sys.out(), "abcdefgh..........12\r\n");
}

TEST(Justify, FillsWithTheCharacterRightOfAKindOneMark) {
  TestRun run;
  Context& cx = run.cx;
  cx.fmt.width = 10;
  paragraph_start(cx);
  put_text(cx, "ab");
  add_mark(cx, cx.line.xpos, kMarkRight);
  put_text(cx, "-cd");
  emit_line(cx);
  EXPECT_EQ(run.sys.out(), "ab------cd\r\n");
}

// The width counts columns, not bytes: two fill blanks and two letters make 4 columns but 8 bytes.
TEST(Justify, BlankFillIsTwoByteWithPj) {
  EXPECT_EQ(run("ab\n",
                [](FormatState& f) {
                  f.arflag = 255;
                  f.width = 4;
                  f.pjflag = 255;
                }),
            "\x86\x40\x86\x40\x85\x81\x85\x82\n");
}

}  // namespace

namespace {

TEST(Justify, ByteBudgetLimitsTheFill) {
  EXPECT_EQ(run("ab\n",
                [](FormatState& f) {
                  f.arflag = 255;
                  f.width = 20;
                }),
            std::string(18, ' ') + "ab\n");
  // Full alignment would need 18 + 2 = 20 bytes against a limit of 10. The fill is then left out
  // as a whole, not shortened to what would still fit.
  EXPECT_EQ(run("ab\n",
                [](FormatState& f) {
                  f.arflag = 255;
                  f.width = 20;
                  f.wlflag = 255;
                  f.wlvalue = 10;
                }),
            "ab\n");
}

}  // namespace
