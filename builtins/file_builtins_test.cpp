#include "builtins/file_builtins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

using namespace std::string_view_literals;

class FileBuiltins : public ::testing::Test, public TestRun {
 protected:
  FileBuiltins() {
    setenv("TZ", "UTC", 1);
    tzset();
    cx.eval.limit_bytes = 1024;
  }
  std::string call(BuiltinHandler fn, int nargs, std::string_view t1 = {},
                   std::string_view t2 = {}, double n1 = 0) {
    BuiltinArgs a;
    a.text1 = t1;
    a.text2 = t2;
    a.num1 = n1;
    a.nargs = nargs;
    std::string out;
    fn(cx, a, out);
    return out;
  }
};

// Where a name has no extension, ext is its length, as 6 for "x:name".
TEST(FileNameParts, StartOfNameAndExtension) {
  struct Case {
    std::string_view name;
    size_t start, ext;
  };
  const Case cases[] = {
      {"a:\\b\\c.txt", 5, 6},
      {"a.b\\c", 4, 5},           // the period belongs to a directory
      {"x:name", 2, 6},
      {"d\\e/f.c", 4, 5},         // a slash after the last backslash
      {"d/e\\f", 4, 5},
      {"\x95\\x.txt"sv, 0, 3},    // a trail byte 0x5C is no separator
      {"a.\x95\\x"sv, 0, 1},
      {".profile", 0, 0},
      {"", 0, 0},
      {"\x82\xa0:x"sv, 3, 4},     // a double-byte drive letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_name_start(c.name), c.start) << c.name;
    EXPECT_EQ(extension_start(c.name), c.ext) << c.name;
  }
}

// The new extension may come with or without its period, and joining adds a backslash only where
// the directory lacks one.
TEST_F(FileBuiltins, NamesApartAndTogether) {
  EXPECT_EQ(call(bi_fp, 1, "a:\\b\\c.txt"), "a:\\b\\");
  EXPECT_EQ(call(bi_fn, 1, "a:\\b\\c.txt"), "c.txt");
  EXPECT_EQ(call(bi_fb, 1, "a:\\b\\c.txt"), "a:\\b\\c");
  EXPECT_EQ(call(bi_fe, 1, "a:\\b\\c.txt"), ".txt");
  EXPECT_EQ(call(bi_fe, 1, "a.b\\c"), "");
  EXPECT_EQ(call(bi_fe, 2, "c.txt", "doc"), "c.doc");
  EXPECT_EQ(call(bi_fe, 2, "c.txt", ".doc"), "c.doc");
  EXPECT_EQ(call(bi_fe, 2, "c", "doc"), "c.doc");
  EXPECT_EQ(call(bi_fn, 2, "a:\\b", "c.txt"), "a:\\b\\c.txt");
  EXPECT_EQ(call(bi_fn, 2, "a:\\b\\", "c.txt"), "a:\\b\\c.txt");
  EXPECT_EQ(call(bi_fn, 2, "", "c.txt"), "c.txt");
}

TEST_F(FileBuiltins, Exist) {
  sys.files["a.txt"] = std::make_shared<std::string>("x");
  EXPECT_EQ(call(bi_exist, 1, "a.txt"), "1");
  EXPECT_EQ(call(bi_exist, 1, "b.txt"), "0");
  EXPECT_EQ(call(bi_exist, 1, ""), "0");
}

// Mixes both line ends and a last line without one. Moving to g.txt drops the place in f.txt,
// which is why f.txt later begins with "one" again.
TEST_F(FileBuiltins, SideFileWalksLineByLine) {
  sys.files["f.txt"] = std::make_shared<std::string>("one\r\ntwo\nthree");
  sys.files["g.txt"] = std::make_shared<std::string>("gee\n");
  EXPECT_EQ(call(bi_eof, 0), "0");
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "one");
  EXPECT_EQ(call(bi_input, 1, "F.TXT"), "two");  // the same name, any case
  EXPECT_EQ(call(bi_eof, 0), "0");
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "three");
  EXPECT_EQ(call(bi_eof, 0), "1");  // no line feed at the end, still at its end
  // Asking again at the end gives empty text and doesn't reopen the file.
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "");
  EXPECT_EQ(call(bi_input, 1, "g.txt"), "gee");
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "one");  // opened afresh
  EXPECT_EQ(call(bi_input, 1, ""), "");           // closes
  EXPECT_EQ(call(bi_eof, 0), "0");
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "one");
  EXPECT_EQ(call(bi_close, 0), "");
  EXPECT_EQ(call(bi_eof, 0), "0");
}

TEST_F(FileBuiltins, SideFileLinesAreCutAtTheBufferSize) {
  sys.files["f.txt"] = std::make_shared<std::string>("abcdefgh\n");
  // Five bytes less the NUL leave 4 for each read, so the 9 bytes of the file come as "abcd",
  // "efgh" and the lone line feed.
  cx.fmt.besize = 5;
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "abcd");
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "efgh");
  EXPECT_EQ(call(bi_eof, 0), "0");  // the line feed is a line of its own
  EXPECT_EQ(call(bi_input, 1, "f.txt"), "");
  EXPECT_EQ(call(bi_eof, 0), "1");
}

TEST_F(FileBuiltins, MissingSideFileIsReported) {
  cx.drv.processing = true;
  EXPECT_THROW(call(bi_input, 1, "none.txt"), ReportedError);
  EXPECT_EQ(cx.err.error, 1);
  EXPECT_EQ(sys.err(), "(input)    1 \a*** Can't open file: none.txt ***\n");
  // The old file was closed before the open failed, so no side file is left and eof gives 0.
  EXPECT_EQ(call(bi_eof, 0), "0");
}

// Fields missing from a text come from this clock, hence the 10:30:00 behind bare dates and
// 1992-03-15 before bare times. The two 2038 cases stand on either side of 2147483647, the last
// second a signed 32-bit count can hold.
TEST_F(FileBuiltins, DateTimeTexts) {
  sys.clock = 700655400;  // 1992-03-15 10:30:00
  struct Case {
    std::string_view text;
    std::string_view want;  // the date-time text of the value; "" for 0
  };
  const Case cases[] = {
      {"1992/3/15 10:30", "1992-03-15 10:30:00"},
      {"92-03-15 10:30:00", "1992-03-15 10:30:00"},
      {"  2005-6-7 8:09:10  ", "2005-06-07 08:09:10"},
      {"5/1/2", "2005-01-02 10:30:00"},  // years below 70 are 2000 on
      {"1999/12/31", "1999-12-31 10:30:00"},
      {"11:45", "1992-03-15 11:45:00"},
      {"25:00", "1992-03-16 01:00:00"},
      {"0", "1992-03-15 10:30:00"},
      {"1", "1992-03-15 10:30:00"},  // no input file: the fixed time
      {"abc", ""},
      {"", ""},
      {"1992/3", ""},
      {"1992/3/15 x", ""},
      {"10:", ""},
      {"10:30:", ""},
      {"10 11", ""},
      {"99999999/1/1", ""},  // beyond the 32-bit count
      {"2038/1/19 3:14:07", "2038-01-19 03:14:07"},
      {"2038/1/19 3:14:08", ""},
  };
  for (const Case& c : cases) {
    std::time_t t = read_date_time(cx, c.text);
    if (c.want.empty()) {
      EXPECT_EQ(t, 0) << c.text;
    } else {
      std::tm tm{};
      // gmtime_r fits the local times of the reader because the fixture sets the zone to UTC.
      gmtime_r(&t, &tm);
      EXPECT_EQ(date_time_text(tm), c.want) << c.text;
    }
  }
}

// Tells the fixed time from the running clock: valtime without an argument and time(0) follow
// settime, whereas time and timeval without arguments still show the clock at 1000 seconds, or
// 00:16:40.
TEST_F(FileBuiltins, SettimeFixesTheClock) {
  sys.clock = 1000;
  EXPECT_EQ(call(bi_settime, 1, "1992/3/15 10:30"), "1992-03-15 10:30:00");
  EXPECT_EQ(cx.eval.fixed_time, 700655400);
  EXPECT_EQ(call(bi_valtime, 0), "1992-03-15 10:30:00");
  EXPECT_EQ(call(bi_time, 1, {}, {}, 0), "1992-03-15 10:30:00");
  EXPECT_EQ(call(bi_time, 0), "1970-01-01 00:16:40");  // the clock now
  // An unreadable text still fixes the time, at 0.
  EXPECT_EQ(call(bi_settime, 1, "bad"), "1970-01-01 00:00:00");
  EXPECT_EQ(cx.eval.fixed_time, 0);
  EXPECT_EQ(call(bi_timeval, 0), "1000");
  // 2 to the 32nd plus 60 keeps only its low 32 bits and so counts as 60 seconds.
  EXPECT_EQ(call(bi_valtime, 1, {}, {}, 4294967296.0 + 60), "1970-01-01 00:01:00");
}

}  // namespace
