// The classification of command-line words and whole runs on the in-memory
// platform.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "core/context.h"
#include "platform/platform.h"

namespace {

// The first byte decides, except that a lone slash or backslash is no file name. "#x" counts as a
// file, so an evaluation starting with # reaches run_argument_command only behind a "-".
TEST(IsFileName, ClassifiesCommandLineWords) {
  struct Case {
    const char* word;
    bool file;
  } cases[] = {
      {"a.txt", true},   {"A", true},       {"9", true},        {".\\x", true},
      {".", true},       {"\\dir\\f", true}, {"/tmp/f", true},   {"\\", false},
      {"/", false},      {"", false},       {"-w60", false},    {"-", false},
      {"+", false},      {"?1+2", false},   {"=", false},       {"@x", false},
      {"[", false},      {":x", false},     {"$x", true},       {"&x", true},
      {"#x", true},      {"%x", true},      {"'x", true},       {"_x", true},
      {"^x", true},      {"(x", true},      {")x", true},       {"{x", true},
      {"}x", true},      {"~x", true},      {"!x", true},       {"\x82\xa0.txt", true},
      {"\x80", true},    {"\xff", true},    {"*x", false},      {"\"x", false},
      {";x", false},     {",x", false},     {"<x", false},      {">x", false},
      {"|x", false},     {" x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_file_name(c.word), c.file) << c.word;
}

// Each call of run builds a fresh Context, while sys and its files and collected output last for
// the whole test.
struct RunFixture : ::testing::Test {
  MemoryPlatform sys;
  int run(std::vector<std::string> args) {
    Context cx(sys);
    return run_program(cx, "kob", args);
  }
};

// The run stops at the missing file: b.txt is not read and the final end-of-file byte is not
// written, yet the output of a.txt is still flushed.
TEST_F(RunFixture, MissingFileAmongSeveralEndsWithStatus2) {
  sys.files["a.txt"] = std::make_shared<std::string>("one\n");
  sys.files["b.txt"] = std::make_shared<std::string>("two\n");
  EXPECT_EQ(run({"-/", "a.txt", "gone.txt", "b.txt"}), 2);
  EXPECT_EQ(sys.out(), "one\r\n");
  EXPECT_EQ(sys.err(), "KOB: \a*** Can't open file: gone.txt ***\n");
}

// With no words, no input file is found and read_stdin is set. The line feed becomes CR LF, and
// 0x1A closes the output.
TEST_F(RunFixture, StandardInputIsReadLast) {
  MemoryPlatform p("abc\n");
  Context cx(p);
  EXPECT_EQ(run_program(cx, "kob", {}), 0);
  EXPECT_EQ(p.out(), "abc\r\n\x1a");
  EXPECT_EQ(cx.drv.program_path, "kob");
}

// The console flag is handed to write_final_eof, which then leaves out the 0x1A seen in the
// previous test.
TEST_F(RunFixture, ScreenOutputGetsNoEndOfFileByte) {
  MemoryPlatform p("abc\n");
  p.stdout_console = true;
  Context cx(p);
  EXPECT_EQ(run_program(cx, "kob", {}), 0);
  EXPECT_EQ(p.out(), "abc\r\n");
}

TEST_F(RunFixture, EnvironmentIsReadOnce) {
  sys.env["KOB"] = "nz";
  sys.env["KOBPATH"] = "styles";
  sys.env["TMP"] = "tmp";
  // The context is built here instead of through run, so that its members can be checked after the
  // run ends.
  Context cx(sys);
  EXPECT_EQ(run_program(cx, "kob", {}), 0);
  EXPECT_EQ(cx.drv.kob, "nz");
  EXPECT_EQ(cx.drv.kobpath, "styles");
  EXPECT_EQ(cx.drv.tmp, "tmp");
  EXPECT_EQ(sys.out(), "");  // empty input, and no 0x1A with `nz`
}

// The lone "-" is word 3, so the loop starts at word 4, "-/". The file and command before it are
// skipped, and a nonzero index also keeps the KOB string from running.
TEST_F(RunFixture, LastLoneDashDropsWhatComesBefore) {
  sys.env["KOB"] = "zzzz";
  sys.files["a.txt"] = std::make_shared<std::string>("a\n");
  sys.files["b.txt"] = std::make_shared<std::string>("b\n");
  EXPECT_EQ(run({"a.txt", "-zzzz", "-", "-/", "b.txt"}), 0);
  EXPECT_EQ(sys.out(), "b\r\n\x1a");
  EXPECT_EQ(sys.err(), "");
}

// KOB_REFERENCE turns the fast layers off for the whole run; unset, empty
// or "0" leaves them on.  The run's output is the same either way.
TEST(ReferenceSwitch, ReadOnceAtStart) {
  struct Case {
    const char* value;  // nullptr: unset
    bool fast;
  } cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
  for (const Case& c : cases) {
    MemoryPlatform p("abc\n");
    if (c.value) p.env["KOB_REFERENCE"] = c.value;
    Context cx(p);
    EXPECT_EQ(run_program(cx, "kob", {"-/"}), 0);
    EXPECT_EQ(fast_layers(cx), c.fast) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(p.out(), "abc\r\n\x1a");
  }
  // A context made for the reference path stays on it without the variable.
  MemoryPlatform p("abc\n");
  Context cx(p);
  cx.drv.fast = false;
  EXPECT_EQ(run_program(cx, "kob", {"-/"}), 0);
  EXPECT_FALSE(fast_layers(cx));
}

}  // namespace

namespace {

// Standard output failing: the fatal write error names it and the reason;
// status 3 once an input was processed, 2 before.
TEST_F(RunFixture, AWriteErrorOfStandardOutputEndsTheRun) {
  sys.files["a.txt"] = std::make_shared<std::string>("abc\n");
  sys.stdout_fails_with = ENOSPC;
  EXPECT_EQ(run({"-/", "a.txt"}), 3);
  EXPECT_EQ(sys.err(),
            "a.txt    2 \a*** Can't write file: (output) (No space left on device) *** !!\n");
}

TEST_F(RunFixture, AWriteErrorBeforeProcessingIsStatus2) {
  sys.stdout_fails_with = EPIPE;
  EXPECT_EQ(run({"?1+2"}), 2);
  EXPECT_EQ(sys.err(), "KOB: \a*** Can't write file: (output) (Broken pipe) ***\n");
}

}  // namespace
