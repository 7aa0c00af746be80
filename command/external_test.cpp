// The command lines that "!" gives the interpreter, on the in-memory platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "driver/driver.h"
#include "platform/platform.h"

namespace {

struct ExternalFixture : ::testing::Test {
  std::unique_ptr<MemoryPlatform> sys;
  int run(const std::string& text, std::vector<std::string> args = {"-e"}) {
    sys = std::make_unique<MemoryPlatform>(text);
    sys->env["TMP"] = "tmp";
    Context cx(*sys);
    return run_program(cx, "kob", args);
  }
  // Temporary files still there.
  int temporaries() {
    int n = 0;
    for (const auto& [name, data] : sys->files) n += name.find("X$") != std::string::npos;
    return n;
  }
};

TEST_F(ExternalFixture, NamesAreQuotedForTheShell) {
  EXPECT_EQ(run(".!sort -r{\nb\na\n.}\n.!wc\n"), 0);
  ASSERT_EQ(sys->commands.size(), 2u);
  EXPECT_EQ(sys->commands[0], "sort -r <'tmp\\X$000001' >'tmp\\X$000002'");
  EXPECT_EQ(sys->commands[1], "wc >'tmp\\X$000003'");
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(ExternalFixture, OwnRedirectionRunsAsItIs) {
  EXPECT_EQ(run(".!ls >list\n.!echo \"a>b\"\n.!<in.txt >out.txt\n"), 0);
  ASSERT_EQ(sys->commands.size(), 3u);
  EXPECT_EQ(sys->commands[0], "ls >list");
  EXPECT_EQ(sys->commands[1], "echo \"a>b\" >'tmp\\X$000001'");
  EXPECT_EQ(sys->commands[2], "cat in.txt >out.txt");
}

TEST_F(ExternalFixture, BlockWithoutCaptureFeedsTheCommand) {
  EXPECT_EQ(run(".!lpr >/dev/null{\nline\n.}\n"), 0);
  ASSERT_EQ(sys->commands.size(), 1u);
  EXPECT_EQ(sys->commands[0], "lpr >/dev/null <'tmp\\X$000001'");
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(ExternalFixture, EnvironmentAssignmentsRunNothing) {
  EXPECT_EQ(run(".!path=x\n.!Set Name = v w\n"), 0);
  EXPECT_TRUE(sys->commands.empty());
  EXPECT_EQ(sys->env["PATH"], "x");
  EXPECT_EQ(sys->env["NAME "], " v w");
}

TEST_F(ExternalFixture, StatusBecomesRet) {
  sys = std::make_unique<MemoryPlatform>(".!false\n.!{\n%ret\n.}\n");
  sys->command_status = 7;
  Context cx(*sys);
  EXPECT_EQ(run_program(cx, "kob", {"-e"}), 0);
  EXPECT_EQ(cx.eval.ret, "0");  // the "!{" after it ran nothing
  EXPECT_EQ(sys->out(), "7\r\n\x1a");
}

TEST_F(ExternalFixture, EmptyTmpMeansTheCurrentDirectory) {
  sys = std::make_unique<MemoryPlatform>(".!sort{\nb\n.}\nend\n");
  sys->env["TMP"] = "";  // "X$XXXXXX" in the current directory
  Context cx(*sys);
  EXPECT_EQ(run_program(cx, "kob", {"-e"}), 0);
  EXPECT_EQ(temporaries(), 0);
  ASSERT_EQ(sys->commands.size(), 1u);
  EXPECT_EQ(sys->commands[0], "sort <'X$000001' >'X$000002'");
}

TEST_F(ExternalFixture, InterruptKeyDuringACommandEndsTheRunOnceItEnded) {
  // Captured, fed a block, and run as it is: each ends the run, with no
  // temporary file left and nothing of the text after it formatted.
  for (const char* text : {".!ls\nafter\n", ".!sort{\nb\n.}\nafter\n", ".!ls >list\nafter\n"}) {
    sys = std::make_unique<MemoryPlatform>(text);
    sys->env["TMP"] = "tmp";
    sys->break_in_command = true;
    Context cx(*sys);
    EXPECT_EQ(run_program(cx, "kob", {"-e", "-/"}), 3) << text;
    EXPECT_EQ(sys->commands.size(), 1u) << text;
    EXPECT_EQ(temporaries(), 0) << text;
    EXPECT_EQ(sys->out().find("after"), std::string::npos) << text;
    EXPECT_NE(sys->err().find("*** USER ABORT *** !!"), std::string::npos) << text;
  }
}

TEST_F(ExternalFixture, NoTemporaryFileSkipsTheBlock) {
  // A block for a command, a block read back, a block with a nested block:
  // each is skipped to its own closing line, nothing in it evaluated.
  sys = std::make_unique<MemoryPlatform>(
      ".#x=0\n.!sort{\nb %(x=1)\n.}\n.!{\n.!wc{\nc\n.}\n.}\nend ~%@x\n");
  sys->env["TMP"] = "tmp";
  sys->refuse_temporaries = true;
  Context cx(*sys);
  EXPECT_EQ(run_program(cx, "kob", {"-e", "-/"}), 1);
  EXPECT_TRUE(sys->commands.empty());
  EXPECT_EQ(sys->out(), "end 0\r\n\x1a");
  EXPECT_EQ(sys->err(),
            "(input)    2 \a*** Can't create temporary file. ***\n"
            "(input)    5 \a*** Can't create temporary file. ***\n");
}

}  // namespace
