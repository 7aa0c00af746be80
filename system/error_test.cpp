// The error lines and where the run goes after them.
#include "system/error.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "system/interrupt.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct ErrorFixture : ::testing::Test, TestRun {};

TEST_F(ErrorFixture, OutsideProcessingEndsTheRunWithStatus2) {
  try {
    report_error(cx, "Invalid parameter: %s", "w=x");
    FAIL() << "returned";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 2);
  }
  EXPECT_EQ(sys.err(), "KOB: \a*** Invalid parameter: w=x ***\n");
  EXPECT_EQ(cx.err.error, 1);
}

// The reporter checks for the outside state before it looks at the fatal flag. That is why the
// status is 2, not 3, and the line has no "!!".
TEST_F(ErrorFixture, FatalOutsideProcessingIsStatus2Too) {
  try {
    fatal_error(cx, "Memory over");
    FAIL() << "returned";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 2);
  }
  EXPECT_EQ(sys.err(), "KOB: \a*** Memory over ***\n");
}

TEST_F(ErrorFixture, InsideProcessingNamesInputAndLine) {
  cx.drv.processing = true;
  cx.files.input_name = "a.txt";
  cx.in.ilineno = 7;
  EXPECT_THROW(report_error(cx, "Unknown command: %s", "zz"), ReportedError);
  cx.in.ilineno = 12345;
  EXPECT_THROW(report_error(cx, "Bad"), ReportedError);
  EXPECT_EQ(sys.err(),
            "a.txt    7 \a*** Unknown command: zz ***\n"
            "a.txt 12345 \a*** Bad ***\n");
  EXPECT_EQ(cx.err.error, 2);
}

TEST_F(ErrorFixture, IncludeFileCountsAsProcessing) {
  cx.files.include_depth = 1;
  cx.files.input_name = "style.KOB";
  cx.in.ilineno = 3;
  EXPECT_THROW(report_error(cx, "x"), ReportedError);
  EXPECT_EQ(sys.err(), "style.KOB    3 \a*** x ***\n");
}

TEST_F(ErrorFixture, FatalInsideProcessingIsStatus3) {
  cx.drv.processing = true;
  cx.in.ilineno = 2;
  try {
    fatal_error(cx, "Source buffer over");
    FAIL() << "returned";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 3);
  }
  EXPECT_EQ(sys.err(), "(input)    2 \a*** Source buffer over *** !!\n");
}

TEST_F(ErrorFixture, EmptyMessageWritesThePositionAlone) {
  cx.drv.processing = true;
  cx.in.ilineno = 1;
  EXPECT_THROW(report_position(cx, false), ReportedError);
  EXPECT_THROW(report_position(cx, true), EndRun);
  // Without a message the closing " ***" is left out too. The blank that ends the number format
  // stays, so the fatal line has two blanks before "!!".
  EXPECT_EQ(sys.err(), "(input)    1 \a*** \n(input)    1 \a***  !!\n");
}

TEST_F(ErrorFixture, OutputWrittenSoFarPrecedesTheMessage) {
  cx.drv.processing = true;
  sys.std_out().write("text");
  EXPECT_THROW(report_error(cx, "e"), ReportedError);
  // The report flushed standard output before writing its line.
  std::string out = sys.out();
  EXPECT_EQ(out, "text");
}

TEST_F(ErrorFixture, MessageIsNeitherCountedNorPrefixed) {
  // The newline comes from the format itself; `message` adds none.
  message(cx, "note %d\n", 5);
  EXPECT_EQ(sys.err(), "note 5\n");
  EXPECT_EQ(cx.err.error, 0);
}

TEST_F(ErrorFixture, InterruptKeyIsUserAbort) {
  poll_break(cx);  // nothing pending
  request_break();
  cx.drv.processing = true;
  cx.in.ilineno = 4;
  try {
    poll_break(cx);
    FAIL() << "returned";
  } catch (const EndRun& end) {
    EXPECT_EQ(end.status, 3);
  }
  EXPECT_EQ(sys.err(), "(input)    4 \a*** USER ABORT *** !!\n");
  // This call stands outside the try block, so a flag still set would fail the test. The flag is
  // global and would also reach later tests.
  poll_break(cx);  // the flag was taken
}

}  // namespace
