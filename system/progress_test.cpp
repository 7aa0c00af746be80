// The progress line on the in-memory platform.
#include "system/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "platform/platform.h"

namespace {

// Standard error is a terminal, the output a file: the line is shown.
struct ProgressFixture : ::testing::Test {
  MemoryPlatform sys;
  Context cx{sys};
  std::unique_ptr<Stream> file, output = sys.open("out.bin", OpenMode::kWrite, true);
  void SetUp() override { sys.stderr_terminal = true; }
  void open(const std::string& name, const std::string& bytes) {
    sys.files[name] = std::make_shared<std::string>(bytes);
    file = sys.open(name, OpenMode::kRead, false);
    cx.files.input = file.get();
    cx.files.input_name = name;
    cx.files.output = output.get();
  }
};

TEST_F(ProgressFixture, LongNamesAreCutToTheirFileParts) {
  open("a\\very\\long\\directory\\name\\in.txt", "abcd");
  cx.files.output_name = "c:\\some\\other\\directory\\far\\away\\out.txt";
  cx.in.ilineno = 2;
  cx.page.lineno = 2;
  show_progress(cx, true);
  EXPECT_EQ(sys.err(), "\rin.txt    1 Line  (100%) -kob-> out.txt    1 Line \x1b[K\r\n");
}

TEST_F(ProgressFixture, OnlyTheInputNameIsCutWhenThatIsEnough) {
  open("dir\\sub\\a.txt", "abcd");
  cx.files.output_name = "c:\\output\\directory\\out.txt";  // 27 + 13 > 38
  show_progress(cx, false);
  EXPECT_EQ(sys.err(),
            "\ra.txt    1 Line  (  0%) -kob-> c:\\output\\directory\\out.txt    1 Line \x1b[K\r");
}

TEST_F(ProgressFixture, SpinnerRunsBackwardsThroughItsFrames) {
  open("a.txt", std::string(100, 'x'));
  const char* frames[] = {"-kob->", ">-kob>", "->k-ob", "-->kob", "kob>--", "ko-b>-", "-kob->"};
  for (const char* f : frames) {
    std::string before = sys.err();
    sys.clock_ms += 100;
    show_progress(cx, false);
    std::string line = sys.err().substr(before.size());
    EXPECT_NE(line.find(f), std::string::npos) << line;
  }
  EXPECT_TRUE(cx.err.progress.shown);
  finish_progress(cx);
  EXPECT_FALSE(cx.err.progress.shown);
  EXPECT_EQ(sys.err().back(), '\n');
}

TEST_F(ProgressFixture, NothingWhereItDoesNotBelong) {
  open("empty.txt", "");
  show_progress(cx, true);  // empty input
  open("a.txt", "abc");
  cx.fmt.noprogress = 1;
  show_progress(cx, true);
  cx.fmt.noprogress = 0;
  cx.files.output_console = true;
  show_progress(cx, true);
  cx.files.output_console = false;
  cx.files.input_terminal = true;
  show_progress(cx, true);
  cx.files.input_terminal = false;
  cx.err.progress.capture = true;
  show_progress(cx, true);
  cx.err.progress.capture = false;
  cx.files.input = &sys.std_in();  // a pipe: no size
  cx.files.input_name = "(input)";
  show_progress(cx, true);
  EXPECT_EQ(sys.err(), "");
  finish_progress(cx);
  EXPECT_EQ(sys.err(), "");
}

TEST_F(ProgressFixture, NotIntoAPipeNorWithoutATerminal) {
  open("a.txt", "abc");
  cx.files.output = &sys.std_out();  // a pipe: its reader shares the screen
  show_progress(cx, false);
  show_progress(cx, true);
  EXPECT_EQ(sys.err(), "");
  cx.files.output = output.get();
  sys.stderr_terminal = false;  // a log file, a pipe
  show_progress(cx, false);
  show_progress(cx, true);
  EXPECT_EQ(sys.err(), "");
}

TEST_F(ProgressFixture, RedrawnTenTimesASecondAtMost) {
  open("a.txt", std::string(100, 'x'));
  sys.clock_ms = 1000;
  show_progress(cx, false);
  std::string first = sys.err();
  EXPECT_FALSE(first.empty());
  sys.clock_ms = 1099;
  show_progress(cx, false);
  EXPECT_EQ(sys.err(), first);  // too soon
  sys.clock_ms = 1100;
  show_progress(cx, false);
  std::string second = sys.err();
  EXPECT_GT(second.size(), first.size());
  // The update before a message and the final line never wait.
  finish_progress(cx);
  EXPECT_EQ(sys.err().back(), '\n');
  EXPECT_GT(sys.err().size(), second.size() + 1);
  std::string finished = sys.err();
  show_progress(cx, true);
  EXPECT_GT(sys.err().size(), finished.size());
}

TEST_F(ProgressFixture, AScreenFoundLaterIsUsedAtThePaceOfTheLine) {
  open("a.txt", std::string(100, 'x'));
  cx.files.output = &sys.std_out();  // a pipe first
  sys.clock_ms = 1000;
  show_progress(cx, false);
  cx.files.output = output.get();  // then a file (o)
  sys.clock_ms = 1050;
  show_progress(cx, false);
  EXPECT_EQ(sys.err(), "");
  sys.clock_ms = 1100;
  show_progress(cx, false);
  EXPECT_FALSE(sys.err().empty());
  // The final line never waits, not even after a no.
  std::string drawn = sys.err();
  cx.files.output = &sys.std_out();
  sys.clock_ms = 1300;
  show_progress(cx, false);
  cx.files.output = output.get();
  show_progress(cx, true);
  EXPECT_GT(sys.err().size(), drawn.size());
  EXPECT_EQ(sys.err().back(), '\n');
}

TEST_F(ProgressFixture, PercentOfAPosition) {
  open("a.txt", "0123456789");
  // Three of ten bytes handed out give 30%, although the stream may have buffered more.
  for (int i = 0; i < 3; ++i) file->get_byte();
  cx.page.apageno = 2;  // pages are shown from the second page on
  show_progress(cx, false);
  EXPECT_EQ(sys.err(), "\ra.txt    1 Line  ( 30%) -kob-> (output)  2 Pages\x1b[K\r");
}

}  // namespace
