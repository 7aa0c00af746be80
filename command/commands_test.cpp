// The command dispatcher and the further effects of the table's words.
#include "command/commands.h"

#include <gtest/gtest.h>

#include "command/command_string.h"
#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct TableFixture : ::testing::Test, TestRun {
  void SetUp() override { processing("a.txt"); }
  bool dispatch(std::string_view word) {
    cx.cmd.word = std::string(word);
    return dispatch_command(cx, word);
  }
};

TEST_F(TableFixture, OnlyOneOrTwoLowerCaseLettersNameACommand) {
  EXPECT_TRUE(dispatch("w60"));
  EXPECT_TRUE(dispatch("aj"));
  EXPECT_FALSE(dispatch("abc"));  // three letters: no command
  EXPECT_FALSE(dispatch("W60"));
  EXPECT_FALSE(dispatch("ww"));  // not in the table
  EXPECT_FALSE(dispatch("_w"));
  EXPECT_TRUE(dispatch("kt=abc"));
  EXPECT_EQ(cx.fmt.ktlist, "abc");
}

TEST_F(TableFixture, BinaryModeSwitchesTheDefaultOpenMode) {
  dispatch("b");
  EXPECT_TRUE(cx.files.default_binary);
  EXPECT_TRUE(cx.files.input->binary());
  dispatch("b-");
  EXPECT_FALSE(cx.files.default_binary);
  EXPECT_FALSE(cx.files.input->binary());
}

TEST_F(TableFixture, PagerCountdownRestartsAtTheScreenLines) {
  cx.err.pager.remaining = 3;
  dispatch("m30");
  EXPECT_EQ(cx.err.pager.remaining, 30);
  EXPECT_EQ(cx.fmt.mflag, 255);
}

TEST_F(TableFixture, PagerWithoutALengthFillsTheTerminal) {
  sys.rows = 40;
  dispatch("m");
  EXPECT_EQ(cx.err.pager.remaining, 39);
  dispatch("m?");
  EXPECT_EQ(cx.err.pager.remaining, 39);
  dispatch("m30");
  EXPECT_EQ(cx.err.pager.remaining, 30);
  dispatch("m");  // the length given stays in force
  EXPECT_EQ(cx.err.pager.remaining, 30);
}

TEST_F(TableFixture, WidthConversionLevels) {
  dispatch("ch");
  EXPECT_EQ(cx.fmt.chvalue, 1);
  EXPECT_EQ(cx.fmt.czvalue, -1);
  EXPECT_EQ(cx.fmt.rflag, 1);
  dispatch("ch-");
  EXPECT_EQ(cx.fmt.chvalue, 0);
  EXPECT_EQ(cx.fmt.czvalue, 0);
  cx.fmt.rflag = 0;
  dispatch("cz?");  // a query sets nothing
  EXPECT_EQ(cx.fmt.rflag, 0);
}

TEST_F(TableFixture, HeaderTextsAndLines) {
  dispatch("pf/a/\"b/c\"/d/5");
  EXPECT_EQ(cx.fmt.footer[0], "a");
  EXPECT_EQ(cx.fmt.footer[1], "b/c");
  EXPECT_EQ(cx.fmt.footer[2], "d");
  EXPECT_EQ(cx.fmt.pflines, 5);
  EXPECT_EQ(cx.fmt.pgflag, 255);
  EXPECT_TRUE(cx.page.hf_changed);
  dispatch("pf");
  EXPECT_EQ(cx.fmt.footer[1], "- %p -");
}

TEST_F(TableFixture, PageRangeTexts) {
  dispatch("pp007/0/2");
  EXPECT_EQ(cx.fmt.ppstart, "7");
  EXPECT_EQ(cx.fmt.ppend, "0");
  EXPECT_EQ(cx.fmt.ppstep, 2);
  EXPECT_EQ(cx.fmt.ppbynumber, 1);
  dispatch("pp/iv");
  EXPECT_EQ(cx.fmt.ppstart, "iv");
  EXPECT_EQ(cx.fmt.ppend, "iv");
  EXPECT_EQ(cx.fmt.ppbynumber, 0);
}

TEST_F(TableFixture, HzEntersPairsAndAnswersTheTable) {
  dispatch("hz/a\x82\x60");
  dispatch("hz?");
  EXPECT_NE(cx.eval.ret.find("a\x82\x60" "b"), std::string::npos);
}

TEST_F(TableFixture, EsRunsTheOffThenTheNewOnString) {
  cx.fmt.ecoff = "w30";
  dispatch("es/w40");
  EXPECT_EQ(cx.fmt.eson, "w40");
  EXPECT_EQ(cx.fmt.width, 40);
  dispatch("es?");
  EXPECT_EQ(cx.eval.ret, "w40");
}

TEST_F(TableFixture, RetIsClearedUnlessTheParameterIsAQuery) {
  cx.eval.ret = "x";
  dispatch("f");
  EXPECT_EQ(cx.eval.ret, "");
  dispatch("q??");
  EXPECT_EQ(cx.eval.ret, "> ");
}

}  // namespace
