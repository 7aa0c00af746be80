#include "builtins/text_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/context.h"
#include "input/reader.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

class TextBuiltins : public ::testing::Test, public TestRun {
 protected:
  explicit TextBuiltins(std::string input = "first line\n\x81\x40 \tnext\n") : TestRun(std::move(input)) {
    cx.eval.limit_bytes = 1024;
  }
  std::string call(BuiltinHandler fn, int nargs, std::string_view t1 = {}, double n1 = 0) {
    BuiltinArgs a;
    a.text1 = t1;
    a.num1 = n1;
    a.int1 = static_cast<int>(n1);
    a.nargs = nargs;
    std::string out;
    fn(cx, a, out);
    return out;
  }
};

TEST_F(TextBuiltins, GetReadsToTheLineEnd) {
  EXPECT_EQ(call(bi_get, 0), "first line\n");
  // Two characters take three bytes, the pair and the blank, which leaves the tab to start the
  // later read.
  EXPECT_EQ(call(bi_get, 1, {}, 2), "\x81\x40 ");  // a pair is one character
  EXPECT_EQ(call(bi_get, 1, {}, 0), "");
  EXPECT_EQ(call(bi_get, 1, {}, -3), "");
  EXPECT_EQ(call(bi_get, 0), "\tnext\n");
  EXPECT_EQ(call(bi_get, 0), "");  // end of input
}

TEST_F(TextBuiltins, UngetComesFirst) {
  call(bi_unget, 1, "pushed ");
  EXPECT_EQ(call(bi_get, 1, {}, 3), "pus");
  EXPECT_EQ(call(bi_get, 0), "hed first line\n");
}

TEST_F(TextBuiltins, UngetBeyondThePushbackAreaIsFatal) {
  std::string big(kPushbackSize + 1, 'x');
  EXPECT_THROW(call(bi_unget, 1, big), EndRun);
}

TEST_F(TextBuiltins, GetBeyondTheBufferIsFatal) {
  // Room for two bytes is checked before each character, so the seventh fails: 6 + 2 reaches the
  // limit of 8.
  cx.eval.limit_bytes = 8;
  EXPECT_THROW(call(bi_get, 0), EndRun);
}

TEST_F(TextBuiltins, ReadOutsideATextIsGet) {
  EXPECT_EQ(call(bi_read, 1, {}, 5), "first");
}

TEST_F(TextBuiltins, ReadInsideATextTakesTheFile) {
  // As run_text leaves the reader: the text pending, the stream fenced off.
  unread_text(cx, "text\n");
  cx.in.limited = true;
  EXPECT_EQ(call(bi_read, 0), "first line\n");
  EXPECT_TRUE(cx.in.limited);
  EXPECT_EQ(pending_text(cx.in), "text\n");
  EXPECT_EQ(call(bi_get, 0), "text\n");
  // The file still holds its second line, but limited is set again, so get stops where the pushed
  // text ends.
  EXPECT_EQ(call(bi_get, 0), "");
}

TEST_F(TextBuiltins, CutspTwoSkipsBlanksOfTheInput) {
  call(bi_get, 0);
  // Bit 2 alone skips input blanks, here the double-byte blank, the space and the tab.
  call(bi_cutsp, 1, {}, 2);
  EXPECT_EQ(call(bi_get, 0), "next\n");
}

TEST_F(TextBuiltins, Setind) {
  cx.line.xpos = 7;
  call(bi_setind, 0);
  EXPECT_EQ(cx.line.aindent, 7);
  EXPECT_TRUE(cx.line.indsetflag);
  call(bi_setind, 1, {}, -4);
  EXPECT_EQ(cx.line.aindent, 4);
  EXPECT_FALSE(cx.line.indsetflag);
  call(bi_setind, 1, {}, 3.9);
  EXPECT_EQ(cx.line.aindent, 3);
  EXPECT_TRUE(cx.line.indsetflag);
  call(bi_setind, 1, {}, 1e9);  // kept inside the column table
  EXPECT_LT(cx.line.aindent, kColumnCount);
}

TEST_F(TextBuiltins, SetajMarksAGap) {
  cx.line.xpos = 5;
  call(bi_setaj, 0);
  call(bi_setaj, 1, {}, 2);
  call(bi_setaj, 1, {}, 99);  // ahead of the cursor: used once the line gets there
  call(bi_setaj, 1, {}, -3);  // never before the line start
  ASSERT_EQ(cx.line.mark_count, 4);
  EXPECT_EQ(cx.line.marks[0].column, 5);
  EXPECT_EQ(cx.line.marks[1].column, 2);
  EXPECT_EQ(cx.line.marks[2].column, 99);
  EXPECT_EQ(cx.line.marks[3].column, 0);
  EXPECT_EQ(cx.line.marks[0].kind, kMarkGap);
}

TEST_F(TextBuiltins, InkeyWithoutKeysIsEmpty) {
  EXPECT_EQ(call(bi_inkey, 0), "");
  EXPECT_EQ(call(bi_inkey, 1, {}, 1), "");  // no keyboard: no waiting
  sys.keys = {0x82, 0xA0, 'x'};
  EXPECT_EQ(call(bi_inkey, 1, {}, 2), "\x82\xa0");
  EXPECT_EQ(call(bi_inkey, 0), "x");
  sys.keys = {0x82, 0xA0};
  // Mode 1 takes a single byte even when it is a lead byte; only mode 2 fetches the trail.
  EXPECT_EQ(call(bi_inkey, 1, {}, 1), "\x82");
}

TEST_F(TextBuiltins, ExitStatus) {
  try {
    call(bi_exit, 1, {}, 5);
    FAIL();
  } catch (const EndRun& e) {
    EXPECT_EQ(e.status, 5);
  }
  // With no argument bi_exit passes 0, yet the recorded error makes the status 1.
  cx.err.error = 1;
  try {
    call(bi_exit, 0);
    FAIL();
  } catch (const EndRun& e) {
    EXPECT_EQ(e.status, 1);
  }
}

TEST_F(TextBuiltins, MsgWritesNoLineEnd) {
  call(bi_msg, 1, "hello");
  EXPECT_EQ(sys.err(), "hello");
}

TEST_F(TextBuiltins, ErrorAndFerror) {
  cx.drv.processing = true;
  EXPECT_THROW(call(bi_error, 1, "bad"), ReportedError);
  EXPECT_EQ(cx.err.error, 1);
  EXPECT_THROW(call(bi_error, 1, ""), ReportedError);
  try {
    call(bi_ferror, 1, "dead");
    FAIL();
  } catch (const EndRun& e) {
    EXPECT_EQ(e.status, 3);
  }
  // The error stream accumulates over the three calls; the fatal one is marked by the closing
  // "!!".
  EXPECT_EQ(sys.err(),
            "(input)    1 \a*** bad ***\n(input)    1 \a*** \n(input)    1 \a*** dead *** !!\n");
}

}  // namespace
