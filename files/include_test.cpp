// File names of include and output files, the output file of `o`, memory.
#include "files/include.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

TEST(FileNames, ChangeExtension) {
  const struct {
    const char *ext, *name, *want;
  } cases[] = {
      {"KOB", "style", "style.KOB"},     {"BAK", "a.txt", "a.BAK"},
      {".out", "a.txt", "a.out"},         {"KOB", ".\\style", ".\\style.KOB"},
      {"BAK", "dir.x\\a", "dir.x\\a.BAK"}, {"BAK", "dir.x/a.b.c", "dir.x/a.b.BAK"},
      {"", "a.txt", "a."},               {"KOB", "\x83\x5c" "a", "\x83\x5c" "a.KOB"},
  };
  for (const auto& c : cases) EXPECT_EQ(change_extension(c.ext, c.name), c.want) << c.name;
}

TEST(FileNames, JoinDirectory) {
  EXPECT_EQ(join_directory("lib", "a.KOB"), "lib\\a.KOB");
  EXPECT_EQ(join_directory("lib\\", "a.KOB"), "lib\\a.KOB");
  EXPECT_EQ(join_directory("lib/  ", "a.KOB"), "lib/a.KOB");
  EXPECT_EQ(join_directory("", "a.KOB"), "a.KOB");
  EXPECT_EQ(join_directory("   ", "a.KOB"), "a.KOB");
}

TEST(FileNames, HasPath) {
  EXPECT_TRUE(has_path(".\\style"));
  EXPECT_TRUE(has_path("\\lib\\style"));
  EXPECT_TRUE(has_path("/lib/style"));
  EXPECT_TRUE(has_path("c:style"));
  EXPECT_FALSE(has_path("style"));
  EXPECT_FALSE(has_path("lib\\style"));
  EXPECT_FALSE(has_path(""));
}

TEST(FileNames, SameNameIgnoresAsciiCase) {
  EXPECT_TRUE(same_name("A.TXT", "a.txt"));
  EXPECT_FALSE(same_name("a.txt", "a.txt "));
  EXPECT_FALSE(same_name("\x82\xa0", "\x82\x80"));  // only ASCII letters fold
}

struct OutputFixture : ::testing::Test, TestRun {
  void SetUp() override {
    processing();
    sys.files["a.txt"] = std::make_shared<std::string>("abc\n");
    cx.drv.last_input_name = "a.txt";
  }
};

TEST_F(OutputFixture, ExtensionNamesTheOutputAfterTheInput) {
  output_command(cx, ".out");
  EXPECT_EQ(cx.files.output_name, "a.out");
  EXPECT_TRUE(sys.exists("a.out"));
  EXPECT_EQ(cx.fmt.oflag, 0);
  output_command(cx, "-");
  EXPECT_EQ(cx.files.output, &sys.std_out());
}

// The input is untouched until the run ends well: then it is the backup
// and the text has its name.
TEST_F(OutputFixture, PlainOKeepsTheInputAsBackupAtTheEnd) {
  output_command(cx, "");
  EXPECT_EQ(cx.fmt.oflag, 1);
  EXPECT_EQ(cx.files.output_name, "a.txt");
  cx.files.output->write("new");
  EXPECT_FALSE(sys.exists("a.BAK"));
  EXPECT_EQ(*sys.files["a.txt"], "abc\n");
  close_output_files(cx);
  ASSERT_TRUE(sys.exists("a.BAK"));
  EXPECT_EQ(*sys.files["a.BAK"], "abc\n");
  EXPECT_EQ(*sys.files["a.txt"], "new");
  EXPECT_EQ(sys.files.size(), 2u);  // no temporary file left
}

TEST_F(OutputFixture, AFailedRunLeavesTheInputAndTheOldBackup) {
  sys.files["a.BAK"] = std::make_shared<std::string>("old backup");
  output_command(cx, "");
  cx.files.output->write("new");
  cx.err.failed = true;
  close_output_files(cx);
  EXPECT_EQ(*sys.files["a.BAK"], "old backup");
  EXPECT_EQ(*sys.files["a.txt"], "abc\n");
  EXPECT_EQ(sys.files.size(), 2u);
}

TEST_F(OutputFixture, ASecondOverwriteGoesOnInTheSameFile) {
  output_command(cx, "");
  cx.files.output->write("new");
  output_command(cx, "");
  output_command(cx, "-");
  output_command(cx, "+");
  cx.files.output->write(" more");
  close_output_files(cx);
  EXPECT_EQ(*sys.files["a.BAK"], "abc\n");
  EXPECT_EQ(*sys.files["a.txt"], "new more");
}

// Another spelling of an input, or a link to it, takes the same route.
TEST_F(OutputFixture, TheOutputIsAnInputByIdentityNotByName) {
  sys.files["b.txt"] = std::make_shared<std::string>("bbb\n");
  sys.files["link"] = sys.files["b.txt"];
  cx.drv.input_words = {"b.txt", "a.txt"};
  output_command(cx, "=link");
  EXPECT_EQ(cx.fmt.oflag, 0);  // not the last input
  EXPECT_EQ(cx.files.output_name, "b.txt");
  cx.files.output->write("new");
  EXPECT_EQ(*sys.files["b.txt"], "bbb\n");
  close_output_files(cx);
  EXPECT_EQ(*sys.files["b.BAK"], "bbb\n");
  EXPECT_EQ(*sys.files["b.txt"], "new");
  EXPECT_EQ(*sys.files["a.txt"], "abc\n");
}

TEST_F(OutputFixture, NothingWithStandardInput) {
  cx.drv.last_input_name = "(input)";
  output_command(cx, "");
  EXPECT_EQ(cx.fmt.oflag, 0);
  EXPECT_EQ(cx.files.output, &sys.std_out());
  output_command(cx, ".out");
  EXPECT_FALSE(sys.exists("(input).out"));
}

}  // namespace
