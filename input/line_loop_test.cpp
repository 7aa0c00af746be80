// The line loop's own bookkeeping, run over texts processed as input.

#include "input/line_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_string.h"
#include "core/context.h"
#include "input/reader.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

struct Loop : TestRun {};

TEST(LineLoop, MovesEachCharacterOnToPrevc) {
  Loop l;
  run_text(l.cx, "xyz");
  EXPECT_EQ(l.cx.loop.prevc, 'z');
  EXPECT_EQ(l.cx.loop.prev2c, 'y');
  // The nested run ends at the end of its text: curc is taken back to prevc.
  EXPECT_EQ(l.cx.loop.curc, 'z');
}

TEST(LineLoop, LiteralNextKeepsReplacementsOffForOneCharacter) {
  {
    Loop l;
    l.cx.fmt.rflag = 1;
    l.cx.in.literal_next = true;
    run_text(l.cx, "a");
    // The character that set the flag has ended: the next one would be read
    // with the replacements off.
    EXPECT_EQ(l.cx.fmt.rflag, 0);
    EXPECT_TRUE(l.cx.in.literal_next);
  }
  {
    Loop l;
    l.cx.fmt.rflag = 1;
    l.cx.in.literal_next = true;
    run_text(l.cx, "ab");
    EXPECT_EQ(l.cx.fmt.rflag, 1);
    EXPECT_FALSE(l.cx.in.literal_next);
  }
}

TEST(LineLoop, TextRunAsInputKeepsOlderPendingText) {
  Loop l;
  unread_text(l.cx, "PQ");
  run_text(l.cx, "ab");
  EXPECT_FALSE(l.cx.in.limited);
  EXPECT_EQ(pending_text(l.cx.in), "PQ");
  EXPECT_EQ(l.cx.loop.prevc, 'b');
  EXPECT_EQ(l.cx.in.text_depth, 0);
}

TEST(LineLoop, ConvertsWidthsBeforeTheHandlers) {
  Loop l;
  l.cx.fmt.rflag = 1;
  l.cx.fmt.czvalue = 1;
  l.cx.fmt.chvalue = -1;
  run_text(l.cx, "a");
  EXPECT_EQ(l.cx.loop.prevc, 0x8281);  // full-width small a
}

TEST(LineLoop, ATooLongTextIsFatal) {
  Loop l;
  EXPECT_THROW(run_text(l.cx, std::string(kPushbackSize + 1, 'a')), EndRun);
  EXPECT_NE(l.sys.err().find("Source buffer over"), std::string::npos);
}

TEST(LineLoop, AnErrorInsideATextEndsOnlyThatText) {
  Loop l;
  l.cx.drv.processing = true;
  run_command_string(l.cx, "e");
  unread_text(l.cx, "PQ");
  run_text(l.cx, "a~.zzz\nb");
  // The error returned to the text's own recovery point: the statements are
  // told, and the text pending before it is back in front of the input.
  EXPECT_EQ(l.cx.stmt.control_state, -1);
  EXPECT_EQ(l.cx.err.error, 1);
  EXPECT_EQ(pending_text(l.cx.in), "PQ");
  EXPECT_FALSE(l.cx.in.limited);
  EXPECT_EQ(l.cx.in.text_depth, 0);
  EXPECT_NE(l.sys.err().find("Unknown command: zzz"), std::string::npos);

  // Nothing pending before it: the rest of the text is dropped all the same.
  Loop e;
  e.cx.drv.processing = true;
  run_command_string(e.cx, "e");
  run_text(e.cx, "a~.zzz\nb");
  EXPECT_TRUE(pushback_empty(e.cx.in));
  EXPECT_EQ(e.cx.stmt.control_state, -1);
}

TEST(LineLoop, ProcessInputGoesOnAfterAnError) {
  TestRun run("a\n~.zzz\nb\n");
  Context& cx = run.cx;
  run.processing();
  run_command_string(cx, "e");
  process_input(cx);
  EXPECT_EQ(cx.err.error, 1);
  EXPECT_EQ(run.sys.out(), "a\r\nb\r\n");
  EXPECT_EQ(run.sys.err(), "(input)    2 \a*** Unknown command: zzz ***\n");
  EXPECT_EQ(cx.in.ilineno, 4);
}

}  // namespace
