#include "output/headers.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "output/page.h"
#include "output/writer.h"
#include "replace/decor.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

class HeaderTest : public ::testing::Test, public TestRun {
 protected:
  HeaderTest() { cx.page.pwidth = 20; }

  void set_code(CodeList& list, std::string bytes, uint8_t type) {
    CodeCopy c;
    c.repl = std::move(bytes);
    c.type = type;
    list = push_code(list, c);
  }

  std::string out() { return sys.out(); }
};

TEST_F(HeaderTest, TextLineLayout) {
  struct {
    const char *left, *centre, *right, *line;
  } cases[] = {
      // Centre text centred on 20 columns; nothing after it without a right text.
      {"", "ab", "", "         ab"},
      {"L", "", "", "L"},
      // An empty centre text still pads to the centre when a right text follows.
      {"Title", "", "7", "Title" "     " "         7"},
      {"", "", "R", "          " "         R"},
      {"", "odd", "R", "        odd" "        R"},
      // A left text past the centre position: no padding before the centre
      // text, and the right padding shrinks by the overlap.
      {"LLLLLLLLLLLL", "C", "R", "LLLLLLLLLLLLC" "      R"},
      // Texts too long for the width: no padding at all.
      {"LLLLLLLLLLLLLLLL", "CCCCC", "RRRRR", "LLLLLLLLLLLLLLLLCCCCCRRRRR"},
  };
  for (auto c : cases) {
    MemoryPlatform s;
    Context x{s};
    x.files.output = &s.std_out();
    x.page.pwidth = 20;
    write_hf_line(x, c.left, c.centre, c.right);
    EXPECT_EQ(s.out(), c.line) << c.left << "/" << c.centre << "/" << c.right;
  }
}

TEST_F(HeaderTest, MarginAndLineStartCodes) {
  set_code(cx.decor.types[kListR], "<R>", kTypeR);
  cx.fmt.povalue = 3;
  write_hf_line(cx, "a", "", "");
  EXPECT_EQ(out(), "<R>   a");
}

TEST_F(HeaderTest, PaddingWithTwoByteHalfWidthCodes) {
  cx.page.padding = true;
  cx.page.pwidth = 6;
  write_hf_line(cx, "", "A\x82\xa0", "");
  // h = 6 - 3 bytes, one padding character before the centre text.
  EXPECT_EQ(out(), "\x86\x40\x85\x60\x82\xa0");
}

TEST_F(HeaderTest, TakingThePageSettings) {
  cx.fmt.width = 40;
  cx.fmt.pjflag = 255;
  set_code(cx.decor.types[kListk], "<k>", kTypek);
  set_code(cx.decor.lists[kDecorF], "<f>", kTypef);
  take_page_settings(cx);
  EXPECT_EQ(cx.page.pwidth, 40);
  EXPECT_TRUE(cx.page.padding);
  EXPECT_EQ(cx.decor.page_k, cx.decor.types[kListk]);
  EXPECT_FALSE(cx.decor.page_K);
  ASSERT_TRUE(cx.decor.page_f);
  EXPECT_EQ(cx.decor.page_f->code.repl, "<f>");
  // The f decorations now belong to headers and footers.
  EXPECT_FALSE(cx.decor.lists[kDecorF]);
  cx.fmt.pnflag = 255;
  take_page_settings(cx);
  EXPECT_FALSE(cx.page.padding);
}

TEST_F(HeaderTest, HeaderArea) {
  cx.fmt.ptvalue = 2;
  cx.fmt.phlines = 3;
  cx.fmt.header = {"H", "", ""};
  write_header(cx);
  EXPECT_EQ(out(), "\r\n\r\nH\r\n\r\n\r\n");
}

TEST_F(HeaderTest, NoHeaderLineWithPh0) {
  cx.fmt.ptvalue = 1;
  cx.fmt.phlines = 0;
  cx.fmt.header = {"H", "", ""};
  write_header(cx);
  EXPECT_EQ(out(), "\r\n");
}

TEST_F(HeaderTest, FooterFillsThePage) {
  cx.fmt.pagelines = 4;
  cx.fmt.pflines = 2;
  cx.page.lineno = 3;  // two body lines written
  cx.page.active_footer = {"F", "", ""};
  write_footer(cx);
  // Two unused body lines, one empty footer line, the text line.
  EXPECT_EQ(out(), "\r\n\r\n\r\nF\r\n");
}

TEST_F(HeaderTest, EmptyFooterWithoutBottomMarginWritesNothing) {
  cx.page.active_footer = {"", "", ""};
  cx.page.lineno = 2;
  write_footer(cx);
  EXPECT_EQ(out(), "");
}

TEST_F(HeaderTest, BottomMarginWithPb) {
  cx.fmt.pagelines = 1;
  cx.fmt.pflines = 1;
  cx.fmt.pbflag = 255;
  cx.fmt.pbvalue = 2;
  cx.page.lineno = 2;
  cx.page.active_footer = {"", "", ""};
  write_footer(cx);
  EXPECT_EQ(out(), "\r\n\r\n\r\n");
}

TEST_F(HeaderTest, NoFooterLineWithPf0) {
  cx.fmt.pagelines = 3;
  cx.fmt.pflines = 0;
  cx.page.lineno = 2;
  cx.page.active_footer = {"", "F", ""};
  write_footer(cx);
  // Body lines 2 and 3 stay empty.
  EXPECT_EQ(out(), "\r\n\r\n");
}

TEST_F(HeaderTest, NewFooterTextsWaitForALineOnThePage) {
  cx.fmt.pgflag = 255;
  cx.fmt.ptvalue = 0;
  cx.fmt.phlines = 0;
  cx.fmt.pflines = 1;
  cx.fmt.pagelines = 1;
  cx.page.pwidth = 4;
  cx.page.active_footer = {"old", "", ""};
  cx.fmt.footer = cx.page.active_footer;
  page_break(cx);
  write_line_part(cx, "x", false);
  end_body_line(cx);
  // Given after the page's last line: this page keeps the old footer.
  cx.fmt.footer = {"new", "", ""};
  cx.page.hf_changed = true;
  page_break(cx);
  EXPECT_EQ(cx.page.active_footer[0], "new");
  EXPECT_EQ(out(), "x\r\nold\r\n\x0c");
}

TEST_F(HeaderTest, PageLevelShiftCodesForHeaderAndFooter) {
  cx.fmt.pgflag = 255;
  cx.fmt.ptvalue = 0;
  cx.fmt.phlines = 1;
  cx.fmt.pflines = 0;
  cx.fmt.header = {"\x82\xa0", "", ""};
  set_code(cx.decor.types[kListk], "<k>", kTypek);
  set_code(cx.decor.types[kListK], "<K>", kTypeK);
  take_page_settings(cx);
  // The body uses other codes from here on.
  cx.decor.types[kListk] = nullptr;
  set_code(cx.decor.types[kListk], "<k2>", kTypek);
  cx.decor.types[kListK] = nullptr;
  set_code(cx.decor.types[kListK], "<K2>", kTypeK);
  page_break(cx);
  // The page-level K first (it differs), the header in the page-level codes,
  // then the body's K.
  EXPECT_EQ(out(), "<K><k>\x24\x22<K>\r\n<K2>");
  EXPECT_EQ(cx.decor.types[kListk]->code.repl, "<k2>");
}

}  // namespace
