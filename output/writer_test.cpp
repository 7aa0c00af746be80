#include "output/writer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "replace/decor.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

class WriterTest : public ::testing::Test, public TestRun {
 protected:
  // Makes a printer code of a type list exist.
  void set_code(TypeList which, std::string bytes) {
    CodeCopy c;
    c.repl = std::move(bytes);
    // Type codes and type lists run in the same order from T to J, so one offset maps them: kListk
    // (11) gives 14 + 11 - 6 = 19, kTypek. Lists before kListT would get a wrong type.
    c.type = static_cast<uint8_t>(int{kTypeT} + static_cast<int>(which) - int{kListT});
    cx.decor.types[which] = push_code(cx.decor.types[which], c);
  }

  std::string out() { return sys.out(); }
};

TEST_F(WriterTest, LineEndIsCarriageReturnAndLineFeed) {
  write_bytes(cx, "abc");
  end_output_line(cx);
  EXPECT_EQ(out(), "abc\r\n");
}

TEST_F(WriterTest, NoCarriageReturnWithNrOrBinary) {
  cx.fmt.nrflag = 255;
  write_bytes(cx, "a");
  end_output_line(cx);
  // Switched off again so that the second line tests `b` alone.
  cx.fmt.nrflag = 0;
  cx.fmt.bflag = 255;
  write_bytes(cx, "b");
  end_output_line(cx);
  EXPECT_EQ(out(), "a\nb\n");
}

TEST_F(WriterTest, LineEndCodeReplacesCarriageReturnAndLineFeed) {
  set_code(kListL, "<L>");
  write_bytes(cx, "a");
  end_output_line(cx);
  cx.fmt.pnflag = 255;
  write_bytes(cx, "b");
  end_output_line(cx);
  EXPECT_EQ(out(), "a<L>b\r\n");
}

TEST_F(WriterTest, KanjiInAndOutAroundDoubleByteCharacters) {
  set_code(kListk, "\x1b$B");
  set_code(kListK, "\x1b(B");
  // The literal is split because a hex escape would otherwise take the following "b" as another
  // digit. The pair 82 A0 becomes 24 22 in JIS.
  write_bytes(cx, "a\x82\xa0" "b\x82\xa0");
  end_output_line(cx);
  EXPECT_EQ(out(), std::string("a\x1b$B\x24\x22\x1b(Bb\x1b$B\x24\x22\x1b(B\r\n"));
}

TEST_F(WriterTest, ShiftCodesWithoutConversionWhenPnIsOn) {
  set_code(kListk, "\x1b$B");
  set_code(kListK, "\x1b(B");
  cx.fmt.pnflag = 255;
  write_bytes(cx, "a\x82\xa0" "b");
  end_output_line(cx);
  EXPECT_EQ(out(), "a\x82\xa0" "b\r\n");
}

TEST_F(WriterTest, ByteLimitSplitsAnOutputLine) {
  cx.fmt.wlflag = 255;
  cx.fmt.wlvalue = 20;
  write_bytes(cx, "abcdefghijklmnopqrstUVWXYZ1234");
  end_output_line(cx);
  EXPECT_EQ(out(), "abcdefghijklmnopqrst\r\nUVWXYZ1234\r\n");
}

TEST_F(WriterTest, ByteLimitKeepsLaterPiecesWithinTheLimit) {
  cx.fmt.wlflag = 255;
  cx.fmt.wlvalue = 4;
  write_bytes(cx, "abcdefghij");
  end_output_line(cx);
  EXPECT_EQ(out(), "abcd\r\nefgh\r\nij\r\n");
}

TEST_F(WriterTest, ByteThatOverflowsTheLimitKeepsItsLineEnd) {
  cx.fmt.wlflag = 255;
  cx.fmt.wlvalue = 3;
  // The fourth byte forces a line end before itself, so "d" starts a line that still needs its own
  // end.
  write_bytes(cx, "abcd");
  end_output_line(cx);
  write_bytes(cx, "e");
  end_output_line(cx);
  EXPECT_EQ(out(), "abc\r\nd\r\ne\r\n");
}

TEST_F(WriterTest, ByteLimitCountsShiftCodesAndKanjiInAgainAfterASplit) {
  set_code(kListk, "<k>");
  set_code(kListK, "<K>");
  cx.fmt.wlflag = 255;
  cx.fmt.wlvalue = 7;
  // k (3) + two characters (4) fill the line; the third goes on the next.
  write_bytes(cx, "\x82\xa0\x82\xa0\x82\xa0");
  // The third character would make 9. The closing <K> is not held to the limit, and the new line
  // pays for its own <k>: 3 + 2 = 5.
  end_output_line(cx);
  EXPECT_EQ(out(), "<k>\x24\x22\x24\x22<K>\r\n<k>\x24\x22<K>\r\n");
}

TEST_F(WriterTest, ShiftCostWithoutShiftCodes) {
  cx.fmt.wlflag = 255;
  cx.fmt.wlvalue = 6;
  cx.fmt.wkflag = 255;
  cx.fmt.wkvalue = 2;
  // a (1), shift (2), one character (2): 5; the next character would make 7.
  write_bytes(cx, "a\x82\xa0\x82\xa0" "b");
  // The second line costs 2 + 2 = 4. Shifting back for "b" costs 2 more, and 4 + 2 + 1 = 7 exceeds
  // 6, so "b" gets a third line.
  end_output_line(cx);
  EXPECT_EQ(out(), "a\x82\xa0\r\n\x82\xa0\r\nb\r\n");
}

TEST_F(WriterTest, LeadingBlanksBecomeTabs) {
  cx.fmt.sflag = 255;
  cx.fmt.svalue = 8;
  // 19 blanks are two tabs of 8 and 3 left over; the blanks after "x" are not leading and stay.
  write_line_part(cx, std::string(19, ' ') + "x  y", false);
  EXPECT_EQ(out(), "\t\t   x  y");
}

TEST_F(WriterTest, LeadingBlanksBecomeFullWidthBlanks) {
  cx.fmt.szflag = 255;
  write_line_part(cx, std::string(19, ' ') + "x", false);
  std::string want;
  // Nine two-byte blanks cover 18 columns; the odd one stays a single blank.
  for (int i = 0; i < 9; ++i) want += "\x81\x40";
  EXPECT_EQ(out(), want + " x");
}

TEST_F(WriterTest, ContinuationKeepsItsBlanks) {
  cx.fmt.sflag = 255;
  write_line_part(cx, std::string(9, ' ') + "x", true);
  EXPECT_EQ(out(), std::string(9, ' ') + "x");
}

TEST_F(WriterTest, LeadingBlanksAsTwoByteHalfWidthWithPj) {
  cx.fmt.pjflag = 255;
  write_line_part(cx, "  x", false);
  EXPECT_EQ(out(), "\x86\x40\x86\x40x");
}

TEST_F(WriterTest, TwoByteHalfWidthInKanjiModeIsZeroAndTheByte) {
  set_code(kListk, "<k>");
  cx.fmt.pjflag = 255;
  write_bytes(cx, "\x85\x60");
  // The explicit length keeps the NUL: 3 code bytes plus 00 41.
  EXPECT_EQ(out(), std::string("<k>\x00\x41", 5));
}

TEST_F(WriterTest, HalfWidthRunsBracketedByJCodes) {
  set_code(kListk, "<k>");
  set_code(kListK, "<K>");
  set_code(kListj, "<j>");
  set_code(kListJ, "<J>");
  // Two-byte half-width A and B are written as full-width forms in JIS.
  write_bytes(cx, "\x85\x60\x85\x61\x82\xa0");
  end_output_line(cx);
  EXPECT_EQ(out(), "<k><j>\x23\x41\x23\x42<J>\x24\x22<K>\r\n");
}

TEST_F(WriterTest, HalfWidthCodesNeedTheShiftPath) {
  set_code(kListj, "<j>");
  set_code(kListJ, "<J>");
  write_bytes(cx, "\x85\x60");
  EXPECT_EQ(out(), "\x85\x60");
}

TEST_F(WriterTest, LoneLeadByteOnTheShiftPathIsWrittenAlone) {
  set_code(kListk, "<k>");
  // A blank cannot be a trail byte, so the first lead goes out alone. The second is still waiting
  // until the line end writes it, and neither triggers <k>.
  write_bytes(cx, "\x82 \x82");
  end_output_line(cx);
  EXPECT_EQ(out(), "\x82 \x82\r\n");
}

TEST_F(WriterTest, FirstCodesOnceBeforeTheFirstOutput) {
  set_code(kListr, "<r>");
  set_code(kListR, "<R>");
  write_line_part(cx, "a", false);
  end_output_line(cx);
  write_line_part(cx, "b", false);
  EXPECT_EQ(out(), "<r><R>a\r\nb");
  EXPECT_FALSE(cx.out.first_output);
}

TEST_F(WriterTest, PageFeedOrItsCode) {
  write_page_feed(cx);
  set_code(kListP, "<P>");
  write_page_feed(cx);
  cx.fmt.pnflag = 255;
  write_page_feed(cx);
  EXPECT_EQ(out(), "\x0c<P>\x0c");
}

TEST_F(WriterTest, FinalEndOfFileByteRules) {
  struct Case {
    const char* name;
    int16_t FormatState::*field;
    bool device;
    bool written;
  } cases[] = {
      {"plain", nullptr, false, true},     {"device", nullptr, true, false},
      {"pg", &FormatState::pgflag, false, false}, {"nz", &FormatState::nzflag, false, false},
      {"b", &FormatState::bflag, false, false},
  };
  for (const Case& c : cases) {
    MemoryPlatform s;
    Context x{s};
    x.files.output = &s.std_out();
    if (c.field) x.fmt.*c.field = 255;
    write_final_eof(x, c.device);
    EXPECT_EQ(s.out(), c.written ? "\x1a" : "") << c.name;
  }
  set_code(kListT, "<T>");
  write_final_eof(cx, false);
  write_end_of_run_codes(cx);
  EXPECT_EQ(out(), "<T>");
}

TEST_F(WriterTest, TextLinesEndThroughThePageLineEnd) {
  write_text_lines(cx, "ab\ncd");
  EXPECT_EQ(out(), "ab\r\ncd");
  EXPECT_EQ(cx.page.lineno, 2);
}

TEST(HalfWidthMapping, FromAnk) {
  // The trail byte 0x7F is skipped, so the offset grows by one between 0x5F (0x857E) and 0x60
  // (0x8580). Codes outside the mapped ranges come back unchanged.
  struct {
    uint16_t in, out;
  } cases[] = {{0x20, 0x8640}, {0x21, 0x8540}, {0x41, 0x8560}, {0x5F, 0x857E}, {0x60, 0x8580},
               {0x7E, 0x859E}, {0xA1, 0x859F}, {0xDF, 0x85DD}, {0x7F, 0x7F},     {0xA0, 0xA0},
               {0x0A, 0x0A},   {0xE0, 0xE0},   {0x8140, 0x8140}};
  for (auto c : cases) {
    EXPECT_EQ(from_ank(c.in), c.out) << std::hex << c.in;
    if (c.out != c.in) {
      EXPECT_EQ(to_ank(c.out), c.in) << std::hex << c.out;
    }
  }
  EXPECT_EQ(to_ank(0x857F), 0x857F);
}

TEST(HalfWidthMapping, ToZen) {
  WidthState w;
  // The pairs sit at range edges: 0x867E and 0x8680 give neighbouring results across the skipped
  // 0x867F, and 0x869F is past the end.
  struct {
    uint16_t in, out;
  } cases[] = {{0x8640, 0x8140}, {0x8560, 0x8260}, {0x85DE, 0x8390}, {0x85FC, 0x837C},
               {0x85FD, 0x865C}, {0x867E, 0x86DD}, {0x8680, 0x86DE}, {0x8690, 0x814C},
               {0x869E, 0x815C}, {0x869F, 0x869F}};
  for (auto c : cases) EXPECT_EQ(to_zen(w, c.in), c.out) << std::hex << c.in;
}

}  // namespace
