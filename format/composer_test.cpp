// The output line composer: column table, tabs, indentation, the cut of
// unwrapped lines and the byte budget.

#include "format/composer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/context.h"
#include "format/fill.h"
#include "format/format_test_util.h"
#include "tests/unit/test_run.h"

namespace {

using format_test::run;
using format_test::sj;

struct Line : TestRun {
  Line() { paragraph_start(cx); }
};

TEST(Composer, ColumnTableCoversWideCharacters) {
  Line l;
  put_text(l.cx, "a" + sj("あ") + "b");
  // Each entry is column:code. The wide character covers columns 1 and 2, so no entry for 2
  // appears and b lands at column 3.
  EXPECT_EQ(dump_line(l.cx), "0:61 1:82A0 3:62 | xpos 4 bindent 0");
  EXPECT_EQ(prev_column(l.cx, 3), 1);
  // Columns 1 and 2 belong to the same character, so stepping back from 3 and from 2 both give its
  // start, column 1.
  EXPECT_EQ(prev_column(l.cx, 2), 1);
  EXPECT_EQ(prev_column(l.cx, 1), 0);
  EXPECT_EQ(prev_column(l.cx, 0), 0);
  EXPECT_EQ(next_column(l.cx, 1), 3);
  EXPECT_EQ(next_column(l.cx, 3), 4);
}

TEST(Composer, ControlBytesTakeNoColumn) {
  Line l;
  put_text(l.cx, "ab");
  put_codes(l.cx, "\x1b[1m");
  put_text(l.cx, "c ");
  // The +4 counts the four control bytes ESC [ 1 m stored behind b; c still gets column 2.
  EXPECT_EQ(dump_line(l.cx), "0:61 1:62+4 2:63 3:20 | xpos 4 bindent 0");
  EXPECT_TRUE(has_control_after(l.cx, 1));
  EXPECT_FALSE(has_control_after(l.cx, 0));
  trim_blanks(l.cx);
  EXPECT_EQ(l.cx.line.xpos, 3);
  put_codes(l.cx, "\x1b[0m");
  put_text(l.cx, " ");
  trim_blanks(l.cx);
  // The blank before the codes stays: they follow the c.
  EXPECT_EQ(l.cx.line.xpos, 3);
}

// line_codes walks the line as char_at_column and next_column do, over
// wide characters, control bytes, raw tabs and the end of the line, from
// and to every column.
TEST(Composer, LineCodesAreTheColumnWalk) {
  Line l;
  l.cx.fmt.tflag = true;
  put_text(l.cx, "a" + sj("あ") + "b");
  put_codes(l.cx, "\x1b[1m");
  put_text(l.cx, sj("漢") + "\tc" + sj("字"));
  const int xpos = l.cx.line.xpos;
  for (int from = 0; from <= xpos; ++from) {
    for (int to = from; to <= xpos + 2; ++to) {
      std::array<uint16_t, kColumnCount> codes{};
      std::array<int32_t, kColumnCount> columns{};
      const size_t n = line_codes(l.cx, from, to, codes.data(), columns.data(), codes.size());
      size_t k = 0;
      // The walk starts at from, as a character start or not.
      for (int c = from; c < std::min(to, xpos); c = next_column(l.cx, c), ++k) {
        ASSERT_LT(k, n) << from << ".." << to;
        EXPECT_EQ(columns[k], c);
        EXPECT_EQ(codes[k], char_at_column(l.cx, c)) << "column " << c;
      }
      EXPECT_EQ(k, n) << from << ".." << to;
    }
  }
  std::array<uint16_t, kColumnCount> codes{};
  std::array<int32_t, kColumnCount> columns{};
  EXPECT_EQ(line_codes(l.cx, 0, xpos, codes.data(), columns.data(), 2), 2u);
}

TEST(Composer, TrimStopsAtControlBytes) {
  Line l;
  put_text(l.cx, "a ");
  put_codes(l.cx, "X");
  trim_blanks(l.cx);
  // The X follows the blank at column 1, so the blank no longer ends the line and xpos stays 2.
  EXPECT_EQ(l.cx.line.xpos, 2);
}

TEST(Composer, UnwrappedLongLineIsWrittenInPieces) {
  const std::string in(600, 'x');
  // 600 columns exceed both kUnwrappedLimitCols (250) and the 260 entries of the column table, so
  // the line has to leave in several pieces that join up seamlessly.
  EXPECT_EQ(run(in + "\n", [](FormatState&) {}), in + "\n");
}

TEST(Composer, UnwrappedLongLineHasNoLineEndsInside) {
  TestRun run(std::string(600, 'x') + "\n");
  process_input(run.cx);
  EXPECT_EQ(run.sys.out(), std::string(600, 'x') + "\r\n");
}

TEST(Composer, TabsWithTflagCountFromTheTextStart) {
  auto setup = [](FormatState& f) {
    f.tflag = 255;
    f.tvalue = 4;
    f.indent = 2;
  };
  // The text starts at column 2 and stops lie every 4 columns from there, so b stands at 6 and c
  // at 10. Counted from column 0, b would stand at 4.
  EXPECT_EQ(run("a\tb\tc\n", setup), "  a   b   c\n");
}

TEST(Composer, RawTabsAdvanceTheColumn) {
  Line l;
  put_text(l.cx, "ab\tc");
  EXPECT_EQ(l.cx.line.xpos, 9);
  // The tab is stored as a single character at column 2 that reaches up to column 8, where c
  // follows.
  EXPECT_EQ(dump_line(l.cx), "0:61 1:62 2:9 8:63 | xpos 9 bindent 0");
  EXPECT_EQ(run("ab\tc\n", [](FormatState&) {}), "ab\tc\n");
}

TEST(Composer, HangingIndentOfFollowingLines) {
  auto setup = [](FormatState& f) {
    f.wflag = 255;
    f.width = 12;
    f.hflag = 255;
    f.hvalue = 4;
    f.indent = 2;
  };
  // Following lines start at 2 + 4 = 6. There "ccc ddd" would end at column 13, past the width of
  // 12, so ddd gets its own line.
  EXPECT_EQ(run("aaa bbb ccc ddd\n", setup), "  aaa bbb\n      ccc\n      ddd\n");
}

TEST(Composer, IndentationWiderThanTheLineIsDroppedWithoutSplitting) {
  auto setup = [](FormatState& f) {
    f.wflag = 255;
    f.width = 3;
    f.hflag = 255;
    f.hvalue = 5;
  };
  // An indentation of 5 leaves no room in 3 columns; the text is cut every 3 columns from the
  // margin instead.
  EXPECT_EQ(run("aaaa bbbb\n", setup), "aaa\na\nbbb\nb\n");
}

TEST(Composer, IpIndentsOnlyFirstLinesAndNotWithH) {
  auto ip = [](FormatState& f) {
    f.wflag = 255;
    f.width = 12;
    f.ipflag = 255;
    f.ipvalue = 3;
  };
  // With the 3 blanks, "aaa bbb ccc" would need 14 columns, so ccc moves on; the second line
  // starts at the margin.
  EXPECT_EQ(run("aaa bbb ccc ddd\n", ip), "   aaa bbb\nccc ddd\n");
  auto iph = [&ip](FormatState& f) {
    ip(f);
    f.hflag = 255;
  };
  // With hflag the first line loses its 3 blanks, "aaa bbb ccc" fits in 11 columns, and only the
  // following line is indented.
  EXPECT_EQ(run("aaa bbb ccc ddd\n", iph), "aaa bbb ccc\n  ddd\n");
}

TEST(Composer, PjStoresOneByteCharactersAsTwoByteHalfWidth) {
  Line l;
  l.cx.fmt.pjflag = 255;
  put_char(l.cx, 'A');
  // The stored code takes two bytes but lies in the two-byte range of is_half_width, so xpos
  // advances by 1 only.
  EXPECT_EQ(dump_line(l.cx), "0:8560 | xpos 1 bindent 0");
}

TEST(Composer, ByteBudgetSplitsLines) {
  // wl 10 without shift codes: at most 10 bytes a line, 5 kana.
  auto setup = [](FormatState& f) {
    f.wflag = 255;
    f.wlflag = 255;
    f.wlvalue = 10;
  };
  EXPECT_EQ(format_test::run_u8("あいうえおかきく\n", setup), "あいうえお\nかきく\n");
}

TEST(Composer, ByteBudgetCountsShiftChanges) {
  // wkvalue 3 per change between one-byte and two-byte characters.
  auto setup = [](FormatState& f) {
    f.wflag = 255;
    f.wlflag = 255;
    f.wlvalue = 12;
    f.wkflag = 255;
    f.wkvalue = 3;
  };
  // "aあb" takes 4 bytes and 2 changes (10); "い" adds 2 bytes and a change.
  EXPECT_EQ(format_test::run_u8("aあbい\n", setup), "aあb\nい\n");
}

TEST(Composer, CarriedBlanksAreDroppedAndEmptyCarriesSkipInput) {
  auto setup = [](FormatState& f) {
    f.wflag = 255;
    f.width = 5;
  };
  // abcde fills the width exactly; the three blanks neither make a line of their own nor indent
  // fgh.
  EXPECT_EQ(run("abcde   fgh\n", setup), "abcde\nfgh\n");
}

TEST(Composer, FormFeedEndsTheLineWithoutLineEnd) {
  EXPECT_EQ(run("ab\fcd\n", [](FormatState&) {}), "ab\fcd\n");
}

TEST(Composer, CarriageReturnIsWritten) {
  EXPECT_EQ(run("ab\rcd\n", [](FormatState&) {}), "ab\rcd\n");
}

TEST(Composer, OverlongCodesNeverOverflowTheBuffer) {
  Line l;
  const std::string codes(300, 'C');
  for (int i = 0; i < 5; ++i) put_codes(l.cx, codes);
  for (int i = 0; i < 300; ++i) put_char(l.cx, 0x82A0);
  // 1500 bytes of codes and 600 columns of text are offered. The write position may equal the
  // buffer size, just past the last byte, but xpos indexes colpos and must stay below its size.
  EXPECT_LE(l.cx.line.colpos[l.cx.line.xpos], kLineBufferBytes);
  EXPECT_LT(l.cx.line.xpos, kColumnCount);
}

TEST(Composer, WideTabStopsStayInTheColumnTable) {
  Line l;
  l.cx.fmt.tvalue = 255;
  put_text(l.cx, "a\tb\tc\td");
  // Stops at 255, 510 and 765 would run past the 260-entry table.
  EXPECT_LT(l.cx.line.xpos, kColumnCount);
}

// A blank placed by put_fitting_byte leaves the line as put_char leaves it,
// or is left to put_char: at and past the width, at the unwrapped limit,
// after a two-byte character (the run count) and after a hanging one.
TEST(Composer, FittingByteIsPlacedAsPutCharPlacesIt) {
  const std::string texts[] = {"", "abc", sj("あい"), sj("あいう。"), "ab" + sj("か"),
                               std::string(248, 'x'), std::string(249, 'x'), std::string(250, 'x')};
  for (const std::string& text : texts) {
    for (int wrap = 0; wrap < 2; ++wrap) {
      for (int16_t width = 3; width <= 9; ++width) {
        auto start = [&](Line& l) {
          l.cx.fmt.wflag = static_cast<int16_t>(wrap ? 255 : 0);
          l.cx.fmt.width = wrap ? width : int16_t{250};
          put_text(l.cx, text);
        };
        Line fast, ref;
        start(fast);
        start(ref);
        if (!put_fitting_byte(fast.cx, 0x20)) put_char(fast.cx, 0x20);
        ref.cx.drv.fast = false;
        put_char(ref.cx, 0x20);
        const OutputLine& a = fast.cx.line;
        const OutputLine& b = ref.cx.line;
        const std::string what = "text of " + std::to_string(text.size()) + " bytes, width " +
                                 std::to_string(width) + (wrap ? "" : " unwrapped");
        EXPECT_EQ(dump_line(fast.cx), dump_line(ref.cx)) << what;
        EXPECT_EQ(fast.sys.out(), ref.sys.out()) << what;
        EXPECT_EQ(a.hangflag, b.hangflag) << what;
        EXPECT_EQ(a.run_count, b.run_count) << what;
        EXPECT_EQ(a.double_run, b.double_run) << what;
        EXPECT_EQ(a.continuation, b.continuation) << what;
        if (!wrap) break;
      }
    }
  }
}

}  // namespace
