// Cutting command strings into words, the prefix forms and the mode stack.
#include "command/command_string.h"

#include <gtest/gtest.h>

#include "command/commands.h"
#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct CommandFixture : ::testing::Test, TestRun {
  // Errors return to the caller instead of ending the run.
  void SetUp() override { processing("a.txt"); }
  // Runs the text; returns the error line it reported, or "".
  std::string run(std::string_view text) {
    std::string before = sys.err();
    try {
      run_command_string(cx, text);
    } catch (const ReportedError&) {
      return sys.err().substr(before.size());
    }
    return "";
  }
};

TEST_F(CommandFixture, WordEnds) {
  struct {
    std::string text;
    size_t pos, end;
  } cases[] = {
      {"w60 f", 0, 3},
      {"w60\tf", 0, 3},
      {"(a b) c", 0, 5},
      {"\"a b\" c", 0, 5},
      {"{a b} c", 0, 5},
      {"x(a b)y z", 0, 7},
      {"/a b", 0, 2},
      {"r/\"a b\"/x/ c", 0, 10},
      {"r/a\\ b/ c", 0, 7},
      {"\\x y", 0, 2},
      {"x\x83\x5c y", 0, 3},   // the trail byte 0x5C is no backslash
      {"(a b", 0, 2},          // an unterminated group is stepped over by one byte
      {"for (i = 0; i < 3; i++) x", 4, 23},
      {"w60", 3, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_end(cx, c.text, c.pos), c.end) << c.text;
  }
  EXPECT_EQ(sys.err(), "");  // cutting words reports nothing
}

TEST_F(CommandFixture, SeveralWordsRun) {
  EXPECT_EQ(run("  w60 f\ta  "), "");
  EXPECT_EQ(cx.fmt.width, 60);
  EXPECT_EQ(cx.fmt.fflag, 255);
  EXPECT_EQ(cx.fmt.aflag, 255);
}

TEST_F(CommandFixture, ErrorAbandonsTheRestOfTheString) {
  EXPECT_EQ(run("w60 xyz w40"), "a.txt    1 \a*** Unknown command: xyz ***\n");
  EXPECT_EQ(cx.fmt.width, 60);
  EXPECT_EQ(run("w60;f"), "a.txt    1 \a*** Invalid parameter: w60;f ***\n");
  EXPECT_EQ(run("abc"), "a.txt    1 \a*** Unknown command: abc ***\n");
}

TEST_F(CommandFixture, BracketsSaveAndRestore) {
  run("w60 [w40 f");
  EXPECT_EQ(cx.fmt.width, 40);
  run("]");
  EXPECT_EQ(cx.fmt.width, 60);
  EXPECT_EQ(cx.fmt.fflag, 0);
  EXPECT_TRUE(cx.cmd.modes.empty());
  run("]");  // an empty stack: nothing
  EXPECT_EQ(cx.fmt.width, 60);
}

TEST_F(CommandFixture, DeepBracketsNest) {
  std::string many(10000, '[');
  EXPECT_EQ(run(many), "");
  EXPECT_EQ(cx.cmd.modes.size(), 10000u);
  EXPECT_EQ(run(std::string(10000, ']')), "");
  EXPECT_TRUE(cx.cmd.modes.empty());
}

TEST_F(CommandFixture, DollarCountsRestoreAfterTheirLines) {
  run("w60 $2 w40");
  EXPECT_EQ(cx.cmd.modes.back().tag, 2);
  count_mode_line(cx);
  EXPECT_EQ(cx.fmt.width, 40);
  count_mode_line(cx);
  EXPECT_EQ(cx.fmt.width, 60);
  EXPECT_TRUE(cx.cmd.modes.empty());
}

TEST_F(CommandFixture, BracketPausesTheCountBelowIt) {
  run("$1 w40 [w30");
  count_mode_line(cx);
  EXPECT_EQ(cx.fmt.width, 30);
  run("]");
  EXPECT_EQ(cx.fmt.width, 40);
  count_mode_line(cx);
  EXPECT_EQ(cx.fmt.width, 72);
}

TEST_F(CommandFixture, BracketDropsCountRecordsAboveIt) {
  run("w60 [w50 $5 w40 +3 w30 ]");
  EXPECT_EQ(cx.fmt.width, 60);
  EXPECT_TRUE(cx.cmd.modes.empty());
}

TEST_F(CommandFixture, DollarParenthesisedCount) {
  run("$(1+2) w40");
  EXPECT_EQ(cx.cmd.modes.back().tag, 3);
}

TEST_F(CommandFixture, DollarBracketRestoresTheOldest) {
  run("w50 [w40 [w30 $2 w20 $]");
  EXPECT_EQ(cx.fmt.width, 50);
  EXPECT_TRUE(cx.cmd.modes.empty());
}

TEST_F(CommandFixture, DollarWithACommandStringIsTemporary) {
  run("w60 $w40 f");
  EXPECT_EQ(cx.fmt.width, 60);
  EXPECT_EQ(cx.fmt.fflag, 0);
  EXPECT_TRUE(cx.cmd.modes.empty());
}

TEST_F(CommandFixture, ModeRecordsKeepTheLowByte) {
  cx.fmt.aiflag = 300;  // set from outside the command table
  push_mode(cx, -1);
  cx.fmt.aiflag = 1;
  pop_mode(cx, -1);
  EXPECT_EQ(cx.fmt.aiflag, 300 & 0xFF);
}

TEST_F(CommandFixture, RestoringWrapMovesTheBreakLimit) {
  cx.line.xpos = 10;
  run("[w");
  cx.line.breaklimit = 0;
  run("]");  // wrapping goes off again with the line not longer than width
  EXPECT_EQ(cx.line.breaklimit, 10);
  run("w-");
  run("w");
  EXPECT_EQ(cx.line.breaklimit, 0);
  run("w-");
  EXPECT_EQ(cx.line.breaklimit, 10);
}

TEST_F(CommandFixture, MinusRunsTheResetString) {
  run("w60 f a sj aj ac ai af as al h ip ii il r");
  run("-");
  FormatState& f = cx.fmt;
  for (int16_t v : {f.wflag, f.fflag, f.aflag, f.sjflag, f.ajflag, f.acflag, f.arflag, f.abflag,
                    f.aiflag, f.afflag, f.asflag, f.ssflag, f.alflag, f.hflag, f.ipflag, f.iiflag,
                    f.ilflag})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(f.width, 60);
  EXPECT_EQ(f.rflag, 1);
  run("--");
  EXPECT_EQ(f.rflag, 0);
  run("r v");
  EXPECT_EQ(f.rflag, 1);
}

TEST_F(CommandFixture, ResetThenWordInOneToken) {
  run("w60 -w50");
  EXPECT_EQ(cx.fmt.width, 50);
  EXPECT_EQ(cx.fmt.wflag, 255);
}

TEST_F(CommandFixture, CommentsAndDots) {
  run(". w40 * w50");
  EXPECT_EQ(cx.fmt.width, 40);
  run("w30;w50");  // one word: an invalid parameter
  EXPECT_EQ(cx.fmt.width, 40);
  run("w30 ; w50");
  EXPECT_EQ(cx.fmt.width, 30);
}

TEST_F(CommandFixture, RetIsClearedByCommandsButNotByQueries) {
  run("w??");
  EXPECT_EQ(cx.eval.ret, "72");
  run("f");
  EXPECT_EQ(cx.eval.ret, "");
  run("#1+2");
  EXPECT_EQ(cx.eval.ret, "3");
  run("[");
  EXPECT_EQ(cx.eval.ret, "");
}

TEST_F(CommandFixture, QueryFormShowsAMessage) {
  std::string before = sys.err();
  run("?1+2");
  EXPECT_EQ(sys.err().substr(before.size()), "3\n");
  EXPECT_EQ(sys.out(), "");
}

TEST_F(CommandFixture, EmbeddedStringsRunWhenTheSwitchChanges) {
  cx.fmt.eson = "w44";
  cx.fmt.ecoff = "w33";
  run("e");
  EXPECT_EQ(cx.fmt.width, 44);
  run("e5");  // still on: nothing runs
  run("w50 e-");
  EXPECT_EQ(cx.fmt.width, 33);
  run("w50 [e w60 ]");  // back to off: the off string runs first, then the fields
  EXPECT_EQ(cx.fmt.width, 50);
  EXPECT_EQ(cx.fmt.eflag, 0);
}

TEST_F(CommandFixture, RunawayStringsEndTheRun) {
  cx.fmt.eson = "e- e";
  cx.fmt.ecoff = "e e-";
  EXPECT_THROW(run_command_string(cx, "e"), EndRun);
}

}  // namespace
