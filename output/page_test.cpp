#include "output/page.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "output/headers.h"
#include "output/writer.h"
#include "replace/decor.h"
#include "system/error.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

class PageTest : public ::testing::Test, public TestRun {
 protected:
  PageTest() {
    cx.fmt.pgflag = 255;
    // Small pages without margins: body lines, then one footer line.
    cx.fmt.ptvalue = 0;
    cx.fmt.phlines = 0;
    cx.fmt.pflines = 1;
    cx.fmt.footer = {"", "F", ""};
    cx.page.active_footer = cx.fmt.footer;
    cx.fmt.pagelines = 2;
    cx.page.input_started = true;
  }

  // One body line the way the composer writes it.
  void body(std::string_view text) {
    // The break comes before ppflag is read, because starting a page may switch ppflag on or off
    // for this very line.
    if (!cx.fmt.pxflag && cx.fmt.pgflag && cx.page.page_full) page_break(cx);
    if (cx.page.ppflag) write_line_part(cx, text, false);
    end_body_line(cx);
  }

  void set_code(CodeList& list, std::string bytes, uint8_t type, uint8_t number = 0) {
    CodeCopy c;
    c.repl = std::move(bytes);
    c.type = type;
    c.number = number;
    list = push_code(list, c);
  }

  std::string out() { return sys.out(); }

  // The footer line "F" centred on 72 columns.
  static std::string footer_f() { return std::string(35, ' ') + "F\r\n"; }
};

// At the first break lineno is 1 and first_page is set, so there is no finished page to foot, feed
// or count. At the end, the extra empty line fills the unused second body line above the footer.
TEST_F(PageTest, FirstBreakWritesOnlyTheHeaderAndTheLastOnlyTheFooter) {
  cx.fmt.ptvalue = 1;
  cx.fmt.phlines = 1;
  body("a");
  EXPECT_EQ(out(), "\r\n\r\na\r\n");
  EXPECT_EQ(cx.fmt.pageno, 1);
  complete_last_page(cx);
  EXPECT_EQ(out(), "\r\n\r\na\r\n\r\n" + footer_f() + "\x0c");
  EXPECT_EQ(cx.fmt.pageno, 2);
  EXPECT_EQ(cx.page.apageno, 2);
}

// Two lines take lineno from 1 to 3; passing pagelines 2 only sets the flags. Footer and feed wait
// for "c", which then leaves lineno at 2.
TEST_F(PageTest, FullPageBreaksOnlyWhenTheNextLineComes) {
  body("a");
  body("b");
  EXPECT_TRUE(cx.page.page_full);
  EXPECT_TRUE(cx.page.top_of_page);
  EXPECT_EQ(out(), "a\r\nb\r\n");
  body("c");
  EXPECT_EQ(out(), "a\r\nb\r\n" + footer_f() + "\x0c" + "c\r\n");
  EXPECT_EQ(cx.page.lineno, 2);
  EXPECT_FALSE(cx.page.top_of_page);
}

// With lineno 1, unchanged texts and first_page cleared, the page counts as empty: no footer, feed
// or header, and apageno stays 2. The pending number is still taken.
TEST_F(PageTest, BreakOnAnEmptyPageOnlyTakesTheNextNumber) {
  body("a");
  complete_last_page(cx);
  std::string before = out();
  cx.page.end_of_input = false;
  cx.fmt.nextpage = 7;
  page_break(cx);
  EXPECT_EQ(out(), before);
  EXPECT_EQ(cx.fmt.pageno, 7);
  EXPECT_EQ(cx.page.apageno, 2);
}

TEST_F(PageTest, PagingOffFormFeedAdvancesThePageNumbers) {
  cx.fmt.pgflag = 0;
  page_break(cx);
  page_break(cx);
  EXPECT_EQ(out(), "\x0c\x0c");
  EXPECT_EQ(cx.fmt.pageno, 3);
  EXPECT_EQ(cx.page.apageno, 3);
}

TEST_F(PageTest, PxTurnsPageBreaksOff) {
  cx.fmt.pxflag = 255;
  body("a");
  body("b");
  body("c");
  page_break(cx);
  EXPECT_EQ(out(), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(cx.fmt.pageno, 1);
  cx.fmt.nextpage = 5;
  page_command_p(cx);
  EXPECT_EQ(cx.fmt.pageno, 5);
}

TEST_F(PageTest, NoPageFeedWithNp) {
  cx.fmt.npflag = 255;
  body("a");
  complete_last_page(cx);
  // The bottom margin is due with np: one more empty line.
  EXPECT_EQ(out(), "a\r\n\r\n" + footer_f() + "\r\n");
}

// The break first raises pageno from 1 to 2, then nextpage replaces it with 10; apageno ignores
// nextpage and reaches 2.
TEST_F(PageTest, NewPageNumberOfP) {
  cx.fmt.pagelines = 5;
  body("a");
  body("b");
  cx.fmt.nextpage = 10;
  page_command_p(cx);
  EXPECT_EQ(cx.fmt.pageno, 10);
  EXPECT_EQ(cx.page.apageno, 2);
  EXPECT_EQ(cx.page.lineno, 1);
}

TEST_F(PageTest, PBeforeTheInputOnlySetsThePageNumber) {
  cx.page.input_started = false;
  cx.fmt.nextpage = 4;
  page_command_p(cx);
  EXPECT_EQ(cx.fmt.pageno, 4);
  EXPECT_EQ(cx.fmt.nextpage, -1);
  EXPECT_EQ(out(), "");
}

TEST_F(PageTest, NBreaksWhenTooFewLinesRemain) {
  cx.fmt.pagelines = 8;
  body("x");
  for (int i = 0; i < 3; ++i) body("a");
  // lineno 5: 4 lines remain.
  page_command_n(cx, 4);
  EXPECT_EQ(cx.page.lineno, 5);
  // 8 - 5 + 1 = 4 lines are left, so a request for 4 still fits and 5 is the first that breaks.
  page_command_n(cx, 5);
  EXPECT_EQ(cx.page.lineno, 1);
  EXPECT_EQ(cx.fmt.pageno, 2);
}

TEST_F(PageTest, LnCancelsAPendingBreak) {
  body("a");
  body("b");
  ASSERT_TRUE(cx.page.page_full);
  page_command_ln(cx, 1);
  EXPECT_FALSE(cx.page.page_full);
  body("c");
  EXPECT_EQ(out(), "a\r\nb\r\nc\r\n");
}

TEST_F(PageTest, LSpacingCountsEveryLineEnd) {
  cx.fmt.lflag = 255;
  cx.fmt.lvalue = 1;
  cx.fmt.pagelines = 10;
  body("a");
  EXPECT_EQ(out(), "a\r\n\r\n");
  EXPECT_EQ(cx.page.lineno, 3);
}

// The bare carriage return replaces one counted line end: 1 - 1 = 0, so lineno stays 1. With
// lvalue 1 it is 2 - 1 = 1, so one normal line end follows and lineno becomes 2.
TEST_F(PageTest, ZEndsLinesWithABareCarriageReturn) {
  cx.fmt.zflag = 255;
  body("a");
  body("b");
  EXPECT_EQ(out(), "a\rb\r");
  EXPECT_EQ(cx.page.lineno, 1);
  cx.fmt.lflag = 255;
  cx.fmt.lvalue = 1;
  body("c");
  EXPECT_EQ(out(), "a\rb\rc\r\r\n");
  EXPECT_EQ(cx.page.lineno, 2);
}

TEST_F(PageTest, PageZeroLinesIsNeverFull) {
  cx.fmt.pagelines = 0;
  for (int i = 0; i < 300; ++i) body("a");
  EXPECT_FALSE(cx.page.page_full);
  EXPECT_EQ(cx.page.lineno, 301);
}

TEST_F(PageTest, DecorationEndCodesAtEveryLineEnd) {
  set_code(cx.decor.lists[kDecorA], "<a>", kTypea, 1);
  set_code(cx.decor.types[kListA], "<A>", kTypeA, 1);
  set_code(cx.decor.lists[kDecorH], "<h>", kTypeh, 0);
  set_code(cx.decor.types[kListH], "<H>", kTypeH, 0);
  cx.fmt.pagelines = 10;
  body("x");
  cx.fmt.pnflag = 255;
  body("y");
  EXPECT_EQ(out(), "x<A><H>\r\ny\r\n");
}

TEST_F(PageTest, NoEndCodesWhilePrefixIsWritten) {
  set_code(cx.decor.lists[kDecorA], "<a>", kTypea, 1);
  set_code(cx.decor.types[kListA], "<A>", kTypeA, 1);
  cx.line.prefix = true;
  body("x");
  EXPECT_EQ(out(), "x\r\n");
}

// Pages 1..n, one line each; the output of every page that is written.
class RangeTest : public PageTest {
 protected:
  RangeTest() {
    cx.fmt.pagelines = 1;
    cx.fmt.pflines = 0;
    cx.fmt.footer = {"", "", ""};
    cx.page.active_footer = cx.fmt.footer;
  }
  // Runs pages until the run ends or n pages are done; true when it ended.
  bool run_pages(int n) {
    // Either call can throw EndRun, since a range ends only when the page after its last one
    // begins.
    try {
      for (int i = 1; i <= n; ++i) body(std::to_string(i));
      complete_last_page(cx);
    } catch (const EndRun& e) {
      status = e.status;
      return true;
    }
    return false;
  }
  int status = -1;
};

// Page 2 starts the range, and interval_count then reaches 3 at pages 5 and 8. Page 10 matches the
// end but is only the second after 8, so it is not written.
TEST_F(RangeTest, ByNumberWithInterval) {
  cx.fmt.ppbynumber = 1;
  cx.fmt.ppstart = "2";
  cx.fmt.ppend = "10";
  cx.fmt.ppstep = 3;
  EXPECT_TRUE(run_pages(20));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out(), "2\r\n\x0c" "5\r\n\x0c" "8\r\n\x0c");
  // Page 10 was formatted; the run ended when page 11 began.
  EXPECT_EQ(cx.page.apageno, 11);
}

TEST_F(RangeTest, StartAloneWritesOnePage) {
  cx.fmt.ppbynumber = 1;
  cx.fmt.ppstart = "3";
  cx.fmt.ppend = "3";
  EXPECT_TRUE(run_pages(6));
  EXPECT_EQ(out(), "3\r\n\x0c");
}

// A start of "0" by number is accepted without a match, so the first page already begins the
// range.
TEST_F(RangeTest, ZeroByNumberStartsAtOnce) {
  cx.fmt.ppbynumber = 1;
  cx.fmt.ppstart = "0";
  cx.fmt.ppend = "2";
  EXPECT_TRUE(run_pages(6));
  EXPECT_EQ(out(), "1\r\n\x0c" "2\r\n\x0c");
}

TEST_F(RangeTest, IntervalZeroWritesOnlyTheStartPage) {
  cx.fmt.ppbynumber = 1;
  cx.fmt.ppstart = "2";
  cx.fmt.ppstep = 0;
  EXPECT_TRUE(run_pages(6));
  EXPECT_EQ(out(), "2\r\n\x0c");
}

TEST_F(RangeTest, RangeReachingTheEndOfInput) {
  cx.fmt.ppbynumber = 1;
  cx.fmt.ppstart = "2";
  cx.fmt.ppend = "";
  EXPECT_FALSE(run_pages(3));
  EXPECT_EQ(out(), "2\r\n\x0c" "3\r\n\x0c");
}

// The width in "%3i" is dropped for matching, so page 2 compares as "ii", not as the padded " ii"
// its footer prints.
TEST_F(RangeTest, RomanTextsMatchThePageFormatOfTheFooter) {
  cx.fmt.footer = {"", "%3i", ""};
  cx.fmt.pflines = 1;
  cx.page.hf_changed = true;
  cx.fmt.ppstart = "ii";
  cx.fmt.ppend = "iii";
  cx.fmt.pgflag = 255;
  EXPECT_TRUE(run_pages(6));
  EXPECT_EQ(cx.page.page_format, "%i");
  EXPECT_EQ(out(), "2\r\n" + std::string(34, ' ') + " ii\r\n\x0c" + "3\r\n" +
                       std::string(34, ' ') + "iii\r\n\x0c");
}

TEST(PageMatch, PageNumberTextOfTheTexts) {
  MemoryPlatform sys;
  Context cx{sys};
  struct {
    const char* centre;
    const char* right;
    const char* format;
  } cases[] = {
      {"- %p -", "", "%p"}, {"%I", "%p", "%I"}, {"x", "%12i", "%i"},
      {"%pa", "%i", "%i"},  {"%%p", "", "%p"},  {"none", "", "%p"},
  };
  for (auto c : cases) {
    cx.fmt.footer = {"", c.centre, c.right};
    // The format is chosen again only while this flag is set; the call below is made for that side
    // effect, not its result.
    cx.page.hf_changed = true;
    page_matches(cx, "1");
    EXPECT_EQ(cx.page.page_format, c.format) << c.centre << " " << c.right;
  }
  // The chosen format is kept while the texts do not change.
  cx.page.hf_changed = false;
  // "%I" would be chosen if the flag were still set; the kept "%p" makes page 4 match "4".
  cx.fmt.footer = {"", "%I", ""};
  cx.fmt.pageno = 4;
  EXPECT_TRUE(page_matches(cx, "4"));
}

}  // namespace
