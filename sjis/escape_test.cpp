#include "sjis/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/context.h"
#include "expr/escapes.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

using namespace std::string_view_literals;

class EscapeTest : public ::testing::Test, public TestRun {
 protected:
  // The bytes of one escape written after a backslash, and what is left.
  std::string decode(std::string_view after_backslash, size_t* end = nullptr) {
    std::string out;
    size_t e = decode_escape(cx, after_backslash, 0, out);
    if (end) *end = e;
    return out;
  }
  std::string read(int term, std::string_view s, size_t* end = nullptr) {
    std::string out;
    size_t e = read_string(cx, term, s, 0, out);
    if (end) *end = e;
    return out;
  }
  std::string unquote(std::string_view s) {
    std::string out;
    unquote_text(cx, s, out);
    return out;
  }
};

TEST_F(EscapeTest, Escapes) {
  struct Case {
    std::string_view in, out;
    size_t end;
  } cases[] = {
      {"65"sv, "A"sv, 2},            // decimal, not octal
      {"o101"sv, "A"sv, 4},
      {"o1019"sv, "A"sv, 4},         // at most three digits
      {"o18"sv, "\x01"sv, 3},        // an 8 is consumed but ends the octal value
      {"d065x"sv, "A"sv, 4},
      {"321"sv, "\x41"sv, 3},        // kept modulo 256
      {"x2422"sv, "\x82\xa0"sv, 5},  // a JIS code
      {"x82A0"sv, "\x82\xa0"sv, 5},  // a Shift_JIS code as it stands
      {"x41"sv, "A"sv, 3},
      {"x41g"sv, "A"sv, 3},
      {"X414"sv, "A"sv, 3},          // then the digit 4 is text again
      {"xg"sv, ""sv, 1},             // the letter alone is consumed
      {"x"sv, ""sv, 1},
      {"S"sv, "\x81\x40"sv, 1},
      {"z"sv, ""sv, 1},
      {"\n"sv, ""sv, 1},
      {""sv, ""sv, 0},               // a backslash at the end consumes nothing
      {"a"sv, "\x07"sv, 1},  {"b"sv, "\x08"sv, 1}, {"f"sv, "\x0c"sv, 1}, {"n"sv, "\n"sv, 1},
      {"r"sv, "\r"sv, 1},    {"t"sv, "\t"sv, 1},   {"v"sv, "\x0b"sv, 1}, {"e"sv, "\x1b"sv, 1},
      {"c"sv, "\x1c"sv, 1},  {"s"sv, " "sv, 1},    {"q"sv, "\""sv, 1},   {"y"sv, "\\"sv, 1},
      {"\\"sv, "\\"sv, 1},   {"\""sv, "\""sv, 1},  {"/"sv, "/"sv, 1},    {"$"sv, "$"sv, 1},
      {"\x82\xa0z"sv, "\x82\xa0"sv, 2},  // a double-byte character whole
  };
  for (const auto& c : cases) {
    size_t end;
    EXPECT_EQ(decode(c.in, &end), c.out) << c.in;
    EXPECT_EQ(end, c.end) << c.in;
  }
}

TEST_F(EscapeTest, InvalidKanjiCode) {
  EXPECT_THROW(decode("x2120"sv), EndRun);  // no input is being processed
  EXPECT_EQ(cx.err.error, 1);
  EXPECT_EQ(sys.err(), "KOB: \a*** Invalid kanji code: \\x2120 ***\n");
  cx.fmt.nowarn = 1;
  EXPECT_EQ(decode("x2120"sv), std::string(2, '\0'));
}

TEST_F(EscapeTest, NoEvalWritesNothing) {
  cx.eval.noeval = true;
  size_t end;
  EXPECT_EQ(decode("x2422"sv, &end), "");
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(read(kNoStop, "a\"b c\"\\n"sv, &end), "");
  EXPECT_EQ(end, 8u);
}

TEST_F(EscapeTest, ReadString) {
  struct Case {
    int term;
    std::string_view in, out;
    size_t end;
  } cases[] = {
      {'/', "ab/cd"sv, "ab"sv, 2},
      {'/', "a\"b/c\"d/e"sv, "ab/cd"sv, 7},  // quotes hide the terminator
      {'/', "a\\/b/"sv, "a/b"sv, 4},
      {kStopAtBlank, "ab cd"sv, "ab"sv, 2},
      {kStopAtBlank, "\"a b\"\tc"sv, "a b"sv, 5},
      {kNoStop, "a b\\tc"sv, "a b\tc"sv, 6},
      {kNoStop, "ab\0cd"sv, "ab"sv, 2},       // NUL ends the text
      {'\'', "a\"b'"sv, "a\"b"sv, 3},         // double quotes are plain here
      {'/', "\x82/x/"sv, "\x82"sv, 1},        // 0x2F is no trail byte: it stops
      {'@', "\x82\x40@"sv, "\x82\x40"sv, 2},  // 0x40 is a trail byte here
  };
  for (const auto& c : cases) {
    size_t end;
    EXPECT_EQ(read(c.term, c.in, &end), c.out) << c.in;
    EXPECT_EQ(end, c.end) << c.in;
  }
}

TEST_F(EscapeTest, Quote) {
  struct Case {
    std::string_view in;
    bool punct;
    std::string_view out;
  } cases[] = {
      {"\x1b" "a"sv, false, "\"\\x1b\"\"a\""sv},  // reopened before a hex digit
      {"\x1bz"sv, false, "\"\\x1bz\""sv},
      {"\0" "1"sv, false, "\"\\0\"\"1\""sv},
      {"\0" "a"sv, false, "\"\\0a\""sv},
      {"+"sv, false, "\"+\""sv},
      {"+"sv, true, "\"\\+\""sv},
      {"a b"sv, true, "\"a\\ b\""sv},
      {"a\"b\\"sv, false, "\"a\\\"b\\\\\""sv},
      {"?\?="sv, false, "\"\\?\\?=\""sv},
      {"\f\n\r\t"sv, false, "\"\\f\\n\\r\\t\""sv},
      {"\x82\xa0\xb1"sv, false, "\"\x82\xa0\xb1\""sv},
      {"\x82 "sv, false, "\"\\x82 \""sv},  // a lead byte alone
      {"\x82"sv, false, "\"\\x82\""sv},
      {""sv, false, "\"\""sv},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_text(c.in, c.punct, false), c.out) << c.in;
  EXPECT_EQ(quote_text("\x82\xa0"sv, false, true), "\"\\x82\\xa0\"");
}

TEST_F(EscapeTest, UnquoteUndoesQuote) {
  std::string_view texts[] = {
      "\x1b" "a"sv, "\0" "1"sv, "a \"b\" \\c"sv, "?\?="sv, "\f\n\r\t\x7f" "9"sv, "\x82\xa0\x82"sv,
      "+-*/ ()"sv,
  };
  for (std::string_view t : texts) {
    EXPECT_EQ(unquote(quote_text(t, false, false)), t);
    EXPECT_EQ(unquote(quote_text(t, true, false)), t);
  }
  EXPECT_EQ(unquote("a\"b\"c\\x41"sv), "abcA");
}

}  // namespace

// The routines themselves know no run: a bad kanji code comes back as the
// digits it was written with, and nothing of it is written.
TEST(EscapeRules, ABadKanjiCodeIsAValue) {
  EscapeRules rules;
  std::string out;
  std::string_view text = "ab\\x7f7fcd";
  EscapeResult r = read_string(rules, kNoStop, text, 0, out);
  EXPECT_EQ(r.bad_code, "7f7f");
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(r.pos, 8u);  // after the four digits
  rules.nowarn = true;  // two zero bytes instead, and reading goes on
  out.clear();
  r = read_string(rules, kNoStop, text, 0, out);
  EXPECT_TRUE(r.bad_code.empty());
  EXPECT_EQ(out, std::string("ab\0\0cd", 6));
}
