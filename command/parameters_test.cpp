// The parameter readers of the command words and the query answers.
#include "command/parameters.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct ParamFixture : ::testing::Test, TestRun {
  // Errors return to the caller instead of ending the run.
  void SetUp() override { processing("a.txt"); }
  // The error line written for the word, or "" when the reader accepted it.
  std::string error_of(const std::function<void()>& run) {
    try {
      run();
    } catch (const ReportedError&) {
      return sys.err();
    }
    return "";
  }
};

struct NumericCase {
  int16_t sw, value;
  const char* text;
  int16_t want_sw, want_value;
};

TEST_F(ParamFixture, NumericFormsWithSwitchAndValueApart) {
  const NumericCase cases[] = {
      {0, 72, "", 255, 72},      {255, 72, "-", 0, 72},      {0, 72, "60", 255, 60},
      {7, 72, "60", 7, 60},      {0, 72, "=60", 0, 60},      {255, 72, "=60", 255, 60},
      {0, 72, "+4", 0, 76},      {0, 72, "-4", 0, 68},       {255, 72, "60-", 0, 60},
      {0, 72, "60+", 255, 60},   {0, 72, "+4+", 255, 76},    {255, 72, "-4-", 0, 68},
      {0, 72, "300", 255, 250},  {0, 72, "1", 255, 2},       {0, 72, "-100", 0, 2},
      {0, 72, "  60  ", 255, 60}, {0, 72, "60 -", 0, 60},    {0, 72, "(1+2)*10", 255, 30},
      {3, 72, "+", 3, 72},       {0, 72, "+", 255, 72},
  };
  for (const NumericCase& c : cases) {
    int16_t sw = c.sw, value = c.value;
    int got = numeric_parameter(cx, c.text, 2, 250, sw, value);
    EXPECT_EQ(sw, c.want_sw) << c.text;
    EXPECT_EQ(value, c.want_value) << c.text;
    EXPECT_EQ(got, c.want_sw) << c.text;
  }
}

TEST_F(ParamFixture, FlagFormsWithOneField) {
  const NumericCase cases[] = {
      {0, 0, "", 255, 255}, {3, 3, "", 255, 255}, {0, 0, "3", 3, 3},   {255, 255, "-", 0, 0},
      {2, 2, "+1", 3, 3},   {2, 2, "-1", 1, 1},   {0, 0, "999", 255, 255}, {9, 9, "=0", 0, 0},
  };
  for (const NumericCase& c : cases) {
    int16_t field = c.sw;
    flag_parameter(cx, c.text, field);
    EXPECT_EQ(field, c.want_sw) << c.text;
  }
}

TEST_F(ParamFixture, QueriesAnswerSwitchOrValueAndChangeNothing) {
  int16_t sw = 0, value = 72;
  numeric_parameter(cx, "?", 2, 250, sw, value);
  EXPECT_EQ(cx.eval.ret, "0");
  numeric_parameter(cx, " ?? ", 2, 250, sw, value);
  EXPECT_EQ(cx.eval.ret, "72");
  EXPECT_EQ(sw, 0);
  EXPECT_EQ(value, 72);
  EXPECT_EQ(sys.out(), "");  // not a command-line word: nothing printed
}

TEST_F(ParamFixture, QueryOnTheCommandLineIsPrintedAndStopsStandardInput) {
  cx.drv.command_line = true;
  cx.drv.read_stdin = true;
  query_answer(cx, "72");
  EXPECT_EQ(sys.out(), "72\r\n");
  EXPECT_FALSE(cx.drv.read_stdin);
  EXPECT_EQ(cx.eval.ret, "72");
}

TEST_F(ParamFixture, MalformedParametersNameTheWholeWord) {
  struct {
    const char* word;
    const char* param;
  } cases[] = {{"w?x", "?x"}, {"w???", "???"}, {"w60)", "60)"}, {"w60]", "60]"}};
  for (const auto& c : cases) {
    cx.cmd.word = c.word;
    int16_t sw = 0, value = 72;
    std::string line = error_of([&] { numeric_parameter(cx, c.param, 2, 250, sw, value); });
    EXPECT_NE(line.find(std::string("Invalid parameter: ") + c.word + " ***"), std::string::npos)
        << c.word << " -> [" << line << "]";
  }
}

TEST_F(ParamFixture, SwitchParameterForms) {
  int16_t sw = 0;
  EXPECT_FALSE(switch_parameter(cx, "", sw));
  EXPECT_EQ(sw, 1);
  EXPECT_FALSE(switch_parameter(cx, "-", sw));
  EXPECT_EQ(sw, 0);
  EXPECT_FALSE(switch_parameter(cx, "+  ", sw));
  EXPECT_EQ(sw, 1);
  EXPECT_FALSE(switch_parameter(cx, "?", sw));
  EXPECT_EQ(cx.eval.ret, "1");
  EXPECT_TRUE(switch_parameter(cx, "??", sw));
  EXPECT_EQ(cx.eval.ret, "");
  sw = 0;
  EXPECT_TRUE(switch_parameter(cx, "=x", sw));
  EXPECT_EQ(sw, 0);  // "=" gives a text without switching
  EXPECT_TRUE(switch_parameter(cx, "/x", sw));
  EXPECT_EQ(sw, 1);
  sw = 0;
  EXPECT_TRUE(switch_parameter(cx, "\"x\"", sw));
  EXPECT_EQ(sw, 1);
}

TEST_F(ParamFixture, SkipSeparator) {
  EXPECT_EQ(skip_separator(cx, ""), "");
  EXPECT_EQ(skip_separator(cx, "/ab"), "ab");
  EXPECT_EQ(skip_separator(cx, "=ab"), "ab");
  EXPECT_EQ(skip_separator(cx, "\"ab\""), "\"ab\"");
  cx.cmd.word = "qx";
  EXPECT_NE(error_of([&] { skip_separator(cx, "x"); }).find("Invalid parameter: qx"),
            std::string::npos);
}

TEST_F(ParamFixture, TextParameterReadsAStringOrRestoresTheDefault) {
  std::string field = "old";
  text_parameter(cx, "/a\\tb \"c d\"", "> ", field);
  EXPECT_EQ(field, "a\tb c d");
  text_parameter(cx, "?", "> ", field);
  EXPECT_EQ(cx.eval.ret, "a\tb c d");
  text_parameter(cx, "", "> ", field);
  EXPECT_EQ(field, "> ");
}

TEST_F(ParamFixture, ListParameterReplacesAppendsOrRestores) {
  std::string list = "xy";
  list_parameter(cx, "/z", "D", list);
  EXPECT_EQ(list, "xyz");
  list_parameter(cx, "=ab", "D", list);
  EXPECT_EQ(list, "ab");
  list_parameter(cx, "?", "D", list);
  EXPECT_EQ(cx.eval.ret, "ab");
  list_parameter(cx, "", "D", list);
  EXPECT_EQ(list, "D");
}

}  // namespace
