// The pure pieces of format conversions: strings under a byte width, and
// comma grouping.
#include "expr/format_conv.h"

#include <gtest/gtest.h>

namespace {

// Checks string padding and comma grouping directly, without a Context. Each string row gives a
// format, a type and a text, and expects both the appended bytes and the returned count.
struct StringCase {
  const char* fmt;
  char type;
  const char* text;
  const char* result;
};

TEST(FormatString, WidthsCountBytesAndKeepPairs) {
  static const StringCase cases[] = {
      {"5", 0, "ab", "   ab"},       {"-5", 0, "ab", "ab   "},
      {"05", 0, "ab", "000ab"},      {"-05", 0, "ab", "ab   "},
      {"3", 'S', "abcdef", "abc"},   {"3", 's', "abcdef", "abcdef"},
      {".2", 's', "abcdef", "ab"},   {"0", 0, "abc", ""},
      {"", 0, "abc", "abc"},         {"-", 0, "abc", "abc"},
      {"2", 'S', "a\x82\xa0", " a"}, {"3", 'S', "a\x82\xa0", "a\x82\xa0"},
      {".1", 0, "\x82\xa0", ""},     {"4.1", 0, "\x82\xa0z", "    "},
  };
  for (const StringCase& c : cases) {
    // The marker already in out shows that format_string appends, and that its count leaves out
    // earlier contents.
    std::string out = "<";
    size_t n = format_string(c.fmt, c.type, c.text, false, out);
    EXPECT_EQ(out, std::string("<") + c.result) << c.fmt << c.type;
    EXPECT_EQ(n, out.size() - 1);
  }
  std::string out;
  format_string(".1", 0, "\x82\xa0", true, out);
  EXPECT_EQ(out, "\x82");  // without double-byte characters a pair may be cut
}

// Letters belong to the run, so x12345 is grouped as six characters, and only the first run is
// grouped, which leaves the fraction .891 alone.
TEST(FormatString, CommaGrouping) {
  static const std::pair<const char*, const char*> cases[] = {
      {"1234567", "1,234,567"}, {"-1234567.891", "-1,234,567.891"}, {"123", "123"},
      {"x12345", "x12,345"},    {"-1234.5", "-1,234.5"},            {"", ""},
      {"\x82\xa0" "1234", "\x82\xa0" "1,234"},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(comma_group(text), result) << text;
}

}  // namespace
