#include "builtins/string_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "builtins/convert_builtins.h"
#include "core/context.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

using namespace std::string_view_literals;

// One row of a table. nargs is given separately from the values because handlers decide by it
// whether an argument was omitted; a row with nargs 1 and num1 0 is a different case from one with
// nargs 2 and num1 0.
struct Call {
  BuiltinHandler fn;
  int nargs;
  std::string_view text1, text2;
  double num1, num2;
  std::string_view want;
};

class StringBuiltins : public ::testing::Test, public TestRun {
 protected:
  std::string call(const Call& c) {
    BuiltinArgs a;
    a.text1 = c.text1;
    a.text2 = c.text2;
    a.num1 = c.num1;
    a.num2 = c.num2;
    a.int1 = static_cast<int>(c.num1);
    a.int2 = static_cast<int>(c.num2);
    a.nargs = c.nargs;
    std::string out;
    c.fn(cx, a, out);
    return out;
  }
  void run(const Call* begin, const Call* end) {
    for (const Call* c = begin; c != end; ++c)
      EXPECT_EQ(call(*c), c->want) << "case " << (c - begin) << " " << c->text1;
  }
};

TEST_F(StringBuiltins, Cuts) {
  // The literals are split before a b because C++ would otherwise take it as a further digit of
  // the hexadecimal escape. The sv suffix keeps embedded NUL bytes, which a plain C string would
  // end at.
  const Call calls[] = {
      {bi_substr, 2, "a\x82\xa0" "b"sv, {}, 2, 0, "\x82\xa0" "b"sv},  // start on a trail byte
      {bi_substr, 3, "a\x82\xa0" "b"sv, {}, 0, 2, "a"sv},  // the count never splits a pair
      {bi_bsubstr, 3, "a\x82\xa0" "b"sv, {}, 0, 2, "a\x82"sv},
      {bi_bsubstr, 2, "a\x82\xa0" "b"sv, {}, 2, 0, "\xa0" "b"sv},
      {bi_substr, 3, "abc"sv, {}, 1, -4, ""sv},
      {bi_substr, 3, "abc"sv, {}, 3, 1, ""sv},
      {bi_substr, 1, "abc"sv, {}, 0, 0, "abc"sv},
      {bi_rsubstr, 2, "abcdef"sv, {}, 2, 0, "ef"sv},
      {bi_rsubstr, 3, "abcdef"sv, {}, 4, 2, "cd"sv},
      {bi_rsubstr, 2, "a\x82\xa0"sv, {}, 1, 0, "\x82\xa0"sv},
      {bi_brsubstr, 2, "a\x82\xa0"sv, {}, 1, 0, "\xa0"sv},
      {bi_brsubstr, 2, "abc"sv, {}, 5, 0, "abc"sv},
      {bi_substr, 2, "ab\0cd"sv, {}, 1, 0, "b\0cd"sv},  // NUL bytes are text
      {bi_jsubstr, 2, "\x82\xa0\x82\xa2\x82\xa4"sv, {}, 1, 0, "\x82\xa2\x82\xa4"sv},
      {bi_jsubstr, 3, "\x82\xa0\x82\xa2\x82\xa4"sv, {}, 1, 1, "\x82\xa2"sv},
      {bi_jsubstr, 3, "\x82\xa0\x82\xa2\x82\xa4"sv, {}, -1, 9, "\x82\xa0\x82\xa2\x82\xa4"sv},
      {bi_jsubstr, 2, "abc"sv, {}, 5, 0, ""sv},
      {bi_jrsubstr, 2, "\x82\xa0\x82\xa2\x82\xa4"sv, {}, 1, 0, "\x82\xa4"sv},
      {bi_jrsubstr, 2, "abc"sv, {}, 5, 0, "abc"sv},  // more than there are: from the start
      {bi_jrsubstr, 3, "abcd"sv, {}, 3, 2, "bc"sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, CutsInNonKanjiMode) {
  cx.fmt.nkflag = 1;
  // The same bytes as in the other tests, now with each byte as a character: code at byte 2 gives
  // 160, which is 0xA0, instead of the pair's 33440, and comma counts four characters in two
  // pairs, so its separator falls after the first byte.
  const Call calls[] = {
      {bi_substr, 2, "a\x82\xa0" "b"sv, {}, 2, 0, "\xa0" "b"sv},
      {bi_substr, 3, "a\x82\xa0" "b"sv, {}, 0, 2, "a\x82"sv},
      {bi_index, 2, "abc"sv, ""sv, 0, 0, "0"sv},
      {bi_index, 2, "\x83\x41"sv, "A"sv, 0, 0, "1"sv},
      {bi_comma, 1, "\x82\xa0\x82\xa0"sv, {}, 0, 0, "\x82,\xa0\x82\xa0"sv},
      {bi_fil, 2, "\x82\xa0"sv, {}, 3, 0, "\x82\xa0\x82"sv},
      {bi_code, 2, "a\x82\xa0"sv, {}, 2, 0, "160"sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, Searches) {
  // The rows for 83 41 and for the empty text show where index and bindex part: the character
  // search finds neither, the byte search finds A at 1 and the empty text at 0.
  const Call calls[] = {
      {bi_index, 2, "abc"sv, "c"sv, 0, 0, "2"sv},
      {bi_index, 2, "abc"sv, ""sv, 0, 0, "-1"sv},
      {bi_index, 1, "abc"sv, {}, 0, 0, "-1"sv},
      {bi_index, 2, "\x83\x41"sv, "A"sv, 0, 0, "-1"sv},
      {bi_bindex, 2, "\x83\x41"sv, "A"sv, 0, 0, "1"sv},
      {bi_bindex, 2, "abc"sv, ""sv, 0, 0, "0"sv},
      {bi_bindex, 1, "abc"sv, {}, 0, 0, "-1"sv},
      {bi_bindex, 2, "a\0b"sv, "b"sv, 0, 0, "2"sv},
      {bi_jindex, 2, "\x82\xa0x"sv, "x"sv, 0, 0, "1"sv},
      {bi_jindex, 2, "\x82\xa0x"sv, "y"sv, 0, 0, "-1"sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, SpansAndTrims) {
  // The set 81 40 is a single two-byte character. Two of them at the start are four bytes but
  // count as 2 for jstrspn. The all-blank trim row covers the case where the front cut leaves
  // nothing for the tail.
  const Call calls[] = {
      {bi_strspn, 1, "  x"sv, {}, 0, 0, "2"sv},
      {bi_strspn, 2, "  x"sv, ""sv, 0, 0, "0"sv},  // an empty set is no white space
      {bi_strcspn, 1, "ab\tc"sv, {}, 0, 0, "2"sv},
      {bi_strrspn, 1, "x  "sv, {}, 0, 0, "2"sv},
      {bi_strrcspn, 2, "x,yz"sv, ","sv, 0, 0, "2"sv},
      {bi_jstrspn, 2, "\x81\x40\x81\x40x"sv, "\x81\x40"sv, 0, 0, "2"sv},
      {bi_jstrrcspn, 2, "x,\x82\xa0\x82\xa0"sv, ","sv, 0, 0, "2"sv},
      {bi_ltrim, 2, "xxab"sv, "x"sv, 0, 0, "ab"sv},
      {bi_ltrim, 2, "xx"sv, "x"sv, 0, 0, ""sv},
      {bi_rtrim, 1, "ab \n"sv, {}, 0, 0, "ab"sv},
      {bi_trim, 1, "  x  "sv, {}, 0, 0, "x"sv},
      {bi_trim, 1, "    "sv, {}, 0, 0, ""sv},
      {bi_trim, 2, "\x81\x40x\x81\x40"sv, "\x81\x40"sv, 0, 0, "x"sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, CaseAndCodes) {
  // In the three-argument rows of bi_code the sign of the count sets the byte order: 61 62 63 read
  // forwards is 0x616263, or 6382179. The bi_chr rows cover a JIS code, a code that is already
  // Shift_JIS, and one with no conversion, which yields empty text.
  const Call calls[] = {
      {bi_upr, 1, "ab\x82\x81z"sv, {}, 0, 0, "AB\x82\x81Z"sv},
      {bi_upr, 1, "ab\0cd"sv, {}, 0, 0, "AB"sv},  // up to the first NUL
      {bi_lwr, 1, "AB\x83\x41"sv, {}, 0, 0, "ab\x83\x41"sv},  // the trail byte A stays
      {bi_cap, 1, "hello world"sv, {}, 0, 0, "Hello World"sv},
      // a quote neither starts nor ends a word
      {bi_cap, 1, "it's \"quoted\""sv, {}, 0, 0, "It's \"Quoted\""sv},
      {bi_cap, 1, "1st place"sv, {}, 0, 0, "1st Place"sv},
      {bi_cap, 1, "\x82\xa0word"sv, {}, 0, 0, "\x82\xa0Word"sv},
      {bi_cap1, 1, "  hello world"sv, {}, 0, 0, "  Hello world"sv},
      {bi_code, 1, "A"sv, {}, 0, 0, "65"sv},
      {bi_code, 2, "abc"sv, {}, 5, 0, "0"sv},
      {bi_code, 2, "abc"sv, {}, -1, 0, "0"sv},
      {bi_code, 3, "abc"sv, {}, 0, 3, "6382179"sv},
      {bi_code, 3, "abc"sv, {}, 2, 2, "25344"sv},  // a byte beyond the end adds 0
      {bi_code, 3, "\x12\x34"sv, {}, 0, -2, "13330"sv},
      {bi_code, 3, "\xff\xff\xff\xff"sv, {}, 0, 4, "-1"sv},
      {bi_code, 2, "a\x82\xa0"sv, {}, 2, 0, "33440"sv},
      {bi_code, 2, "\x82"sv, {}, 0, 0, "130"sv},
      {bi_chr, 1, {}, {}, 65, 0, "A"sv},
      {bi_chr, 1, {}, {}, 0x2422, 0, "\x82\xa0"sv},
      {bi_chr, 1, {}, {}, 0x82A0, 0, "\x82\xa0"sv},
      {bi_chr, 1, {}, {}, 0x7F7F, 0, ""sv},
      {bi_chr, 1, {}, {}, 0, 0, "\0"sv},
      {bi_chr, 2, {}, {}, 0x4142, 2, "AB"sv},
      {bi_chr, 2, {}, {}, 0x4142, -3, "BA\0"sv},
      {bi_chr, 2, {}, {}, 0x41, 0, ""sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, Building) {
  // Filling 3 bytes with a two-byte character yields only 2, since the third byte would be half of
  // a pair, and filling 1 byte yields none. The bi_comma rows pass the group size in num1, because
  // the separator travels in text2.
  const Call calls[] = {
      {bi_rep, 2, "ab"sv, {}, 3, 0, "ababab"sv},
      {bi_rep, 2, "ab"sv, {}, -1, 0, ""sv},
      {bi_fil, 2, "ab"sv, {}, 5, 0, "ababa"sv},
      {bi_fil, 2, ""sv, {}, 3, 0, "   "sv},
      {bi_fil, 2, "ab"sv, {}, -2, 0, ""sv},
      {bi_fil, 2, "\x82\xa0"sv, {}, 3, 0, "\x82\xa0"sv},
      {bi_fil, 2, "\x82\xa0"sv, {}, 1, 0, ""sv},
      {bi_comma, 1, "1234567"sv, {}, 0, 0, "1,234,567"sv},
      {bi_comma, 3, "1234567"sv, ","sv, -3, 0, "123,456,7"sv},
      {bi_comma, 3, "abcdef"sv, "-"sv, 2, 0, "ab-cd-ef"sv},
      {bi_comma, 3, "abcdef"sv, "-"sv, 0, 0, "abcdef"sv},
      {bi_comma, 2, "123456"sv, "'"sv, 0, 0, "123'456"sv},
      {bi_comma, 1, ""sv, {}, 0, 0, ""sv},
      {bi_strz, 1, "ab\0cd"sv, {}, 0, 0, "ab"sv},
      {bi_identity, 1, "ab\0cd"sv, {}, 0, 0, "ab\0cd"sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, RepetitionIsBounded) {
  cx.eval.limit_bytes = 1024;
  std::string out;
  BuiltinArgs a;
  a.text1 = "abcd";
  a.int1 = 300;
  a.nargs = 2;
  EXPECT_THROW(bi_rep(cx, a, out), EndRun);
  EXPECT_EQ(sys.err(), "KOB: \a*** Eval buffer over ***\n");
}

TEST_F(StringBuiltins, NumericReadings) {
  // The long digit strings check the clamping at both ends of the 32-bit range. Radix 1 is outside
  // the accepted range and reads as 0, and the lone 82 at the end of the bi_jlen row is not
  // counted as a character.
  const Call calls[] = {
      {bi_val, 1, "12abc"sv, {}, 0, 0, "12"sv},
      {bi_val, 1, "abc"sv, {}, 0, 0, "0"sv},
      {bi_val, 2, "ff"sv, {}, 16, 0, "255"sv},
      {bi_val, 2, "0x10"sv, {}, 16, 0, "16"sv},
      {bi_val, 2, " -z"sv, {}, 36, 0, "-35"sv},
      {bi_val, 2, "99999999999"sv, {}, 10, 0, "2147483647"sv},
      {bi_val, 2, "-99999999999"sv, {}, 10, 0, "-2147483648"sv},
      {bi_val, 2, "12"sv, {}, 1, 0, "0"sv},
      {bi_val, 2, "0x"sv, {}, 16, 0, "0"sv},
      {bi_hex, 1, "ff"sv, {}, 0, 0, "255"sv},
      {bi_hex, 2, "101"sv, {}, 2, 0, "5"sv},
      {bi_num, 1, "12.5kg"sv, {}, 0, 0, "4"sv},
      {bi_num, 1, "kg"sv, {}, 0, 0, "0"sv},
      {bi_jlen, 1, "a\x82\xa0\x82"sv, {}, 0, 0, "2"sv},
      {bi_btom, 2, "\x82\xa0"sv, {}, 1, 0, "0"sv},
      {bi_btom, 2, "\x82\xa0"sv, {}, -1, 0, "0"sv},
      {bi_mtob, 2, "\x82\xa0"sv, {}, 1, 0, "2"sv},
      {bi_defined, 1, "while"sv, {}, 0, 0, "1"sv},
      {bi_defined, 1, "nothing"sv, {}, 0, 0, "0"sv},
  };
  run(std::begin(calls), std::end(calls));
}

TEST_F(StringBuiltins, Conversions) {
  // The zen2 and han2 rows are each other's inverse, as are the first quo row and the unq row. The
  // quoted form closes the string after the \x1b escape, since the a that follows is itself a
  // hexadecimal digit and would be read as part of it.
  const Call calls[] = {
      {bi_zen, 1, "a1-"sv, {}, 0, 0, "\x82\x81\x82\x50\x81\x7c"sv},
      {bi_zen2, 1, "\xb6\xde"sv, {}, 0, 0, "\x83\x4b"sv},
      {bi_han2, 1, "\x83\x4b"sv, {}, 0, 0, "\xb6\xde"sv},
      {bi_jis, 1, "\x82\xa0"sv, {}, 0, 0, "\x24\x22"sv},
      {bi_quo, 1, "\x1b" "a"sv, {}, 0, 0, "\"\\x1b\"\"a\""sv},
      {bi_quo2, 1, "+"sv, {}, 0, 0, "\"\\+\""sv},
      {bi_unq, 1, "\"\\x1b\"\"a\""sv, {}, 0, 0, "\x1b" "a"sv},
      {bi_kan, 1, "2024,5"sv, {}, 0, 0, "\x93\xf1\x81\x5a\x93\xf1\x8e\x6c\x81\x41\x8c\xdc"sv},
  };
  run(std::begin(calls), std::end(calls));
}

}  // namespace
