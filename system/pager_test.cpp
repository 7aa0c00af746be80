// The screen pager on the in-memory console.
#include "system/pager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "driver/driver.h"
#include "system/error.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

const std::string kMore = "\x1b[;7m-- More --\x1b[m";
const std::string kErase = "\r\x1b[K\r";
const std::string kKeys =
    "            \x1b[35m<Return> Next line, <Space> Next screen, <ESC> Exit\x1b[m\r";

struct PagerFixture : ::testing::Test, TestRun {
  void SetUp() override {
    cx.files.output_console = true;
    cx.fmt.mflag = 255;
  }
  // Steps until the pager stops and asks; returns the lines stepped.
  int steps_to_prompt(int limit = 100) {
    size_t before = sys.console.size();
    for (int n = 1; n <= limit; ++n) {
      pager_step(cx);
      if (sys.console.size() != before) return n;
    }
    return -1;
  }
};

TEST_F(PagerFixture, StopsAfterAScreenful) {
  sys.keys = {' ', '\r', 0x81, 0x40};
  EXPECT_EQ(steps_to_prompt(), 22);
  EXPECT_EQ(sys.console, kMore + kErase);
  EXPECT_EQ(steps_to_prompt(), 22);  // space: a screen
  EXPECT_EQ(steps_to_prompt(), 1);   // return: one line
  EXPECT_EQ(steps_to_prompt(), 22);  // full-width space: a screen
}

TEST_F(PagerFixture, ScreenSizeComesFromM) {
  cx.fmt.mvalue = 5;
  cx.err.pager.remaining = 5;
  sys.keys = {' ', ' '};
  EXPECT_EQ(steps_to_prompt(), 5);
  EXPECT_EQ(steps_to_prompt(), 5);
}

TEST_F(PagerFixture, OtherKeysShowTheKeyHelp) {
  sys.keys = {'x', 'z', ' '};
  EXPECT_EQ(steps_to_prompt(), 22);
  EXPECT_EQ(sys.console, kMore + kErase + kKeys + kMore + kErase + kKeys + kMore + kErase);
}

TEST_F(PagerFixture, ScreenSizeComesFromTheTerminal) {
  // 30 rows: 29 lines and the prompt.  The size is asked again when the
  // space key starts the next screenful, and a length given to m wins over
  // the terminal.
  sys.rows = 30;
  cx.err.pager.remaining = screen_lines(cx);
  sys.keys = {' ', ' ', ' ', ' '};
  EXPECT_EQ(steps_to_prompt(), 29);
  sys.rows = 10;
  EXPECT_EQ(steps_to_prompt(), 29);  // measured at the first space
  EXPECT_EQ(steps_to_prompt(), 9);
  cx.err.pager.length_set = true;
  cx.fmt.mvalue = 5;
  EXPECT_EQ(steps_to_prompt(), 9);
  EXPECT_EQ(steps_to_prompt(), 5);
}

TEST_F(PagerFixture, QuitKeyEndsTheRun) {
  for (int key : {'q', 'Q'}) {
    cx.err.pager.remaining = 1;
    sys.keys = {key};
    try {
      pager_step(cx);
      FAIL() << "went on";
    } catch (const EndRun& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
}

TEST_F(PagerFixture, EscapeEndsTheRun) {
  sys.keys = {0x1b};
  for (int i = 0; i < 21; ++i) pager_step(cx);
  try {
    pager_step(cx);
    FAIL() << "went on";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 0);
  }
  cx.err.error = 2;
  cx.err.pager.remaining = 1;
  sys.keys = {0x1b};
  try {
    pager_step(cx);
    FAIL() << "went on";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 1);
  }
}

TEST_F(PagerFixture, NoKeyboardNeverStops) {
  // No key will ever come: the pager goes on a screen at a time.
  EXPECT_EQ(steps_to_prompt(), 22);
  EXPECT_EQ(steps_to_prompt(), 22);
}

TEST_F(PagerFixture, OnlyOnTheScreenWithTextFromElsewhere) {
  sys.keys = {' '};
  cx.files.input_terminal = true;
  EXPECT_EQ(steps_to_prompt(50), -1);
  cx.files.input_terminal = false;
  cx.files.output_console = false;
  EXPECT_EQ(steps_to_prompt(50), -1);
  cx.files.output_console = true;
  cx.fmt.mflag = 0;
  EXPECT_EQ(steps_to_prompt(50), -1);
  EXPECT_FALSE(screen_pager_active(cx));
  cx.fmt.mflag = 1;
  EXPECT_TRUE(screen_pager_active(cx));
}

TEST_F(PagerFixture, OutputWrittenSoFarComesBeforeThePrompt) {
  sys.keys = {' '};
  sys.std_out().write("line\r\n");
  steps_to_prompt();
  // The prompt went to the console after standard output was flushed.
  EXPECT_EQ(sys.out(), "line\r\n");
}

}  // namespace
