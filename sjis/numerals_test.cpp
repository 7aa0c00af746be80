/*
 * Checks the three numeral conversions against fixed strings, the kanji ones given as Shift_JIS
 * bytes.
 */
#include "sjis/numerals.h"

#include <gtest/gtest.h>

namespace {

TEST(Numerals, Roman) {
  // The rows include both sides of the upper limit, 3999 and 4000, and zero and a negative number,
  // which come out in decimal.
  struct Case {
    long n;
    const char* text;
  } cases[] = {
      {1, "i"},          {4, "iv"},       {9, "ix"},    {14, "xiv"},       {40, "xl"},
      {90, "xc"},        {400, "cd"},     {900, "cm"},  {1994, "mcmxciv"}, {2024, "mmxxiv"},
      {3999, "mmmcmxcix"}, {4000, "4000"}, {0, "0"},    {-5, "-5"},        {8, "viii"},
  };
  for (const auto& c : cases) EXPECT_EQ(roman(c.n, false), c.text) << c.n;
  EXPECT_EQ(roman(1994, true), "MCMXCIV");
}

TEST(Numerals, Ordinal) {
  // 11 to 13 and 111 must take "th" although they end in 1, 2 or 3.
  struct Case {
    long n;
    const char* text;
  } cases[] = {
      {1, "1st"},   {2, "2nd"},     {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
      {13, "13th"}, {21, "21st"},   {22, "22nd"}, {111, "111th"}, {101, "101st"}, {0, "0th"},
      {-1, "-1st"}, {-12, "-12th"}, {100, "100th"},
  };
  for (const auto& c : cases) EXPECT_EQ(ordinal(c.n), c.text) << c.n;
}

TEST(Numerals, KanjiDigits) {
  WidthState w;
  // 2024,5 -> 二〇二四、五
  EXPECT_EQ(kanji_digits(w, "2024,5", false), "\x93\xf1\x81\x5a\x93\xf1\x8e\x6c\x81\x41\x8c\xdc");
  // full-width digits and period, and other characters unchanged
  EXPECT_EQ(kanji_digits(w, "\x82\x50\x81\x44x\x82\xa0", false), "\x88\xea\x81\x45x\x82\xa0");
  // The ASCII period gives the same code as the full-width one above.
  EXPECT_EQ(kanji_digits(w, "9.", false), "\x8b\xe3\x81\x45");
}

}  // namespace
