/*
 * Checks the width table and the conversions built on it. Each test makes a fresh WidthState, so
 * changes made through set_zen or set_zen_pairs do not leak into other tests. The per-character
 * functions are tried first, then the editing and dumping of the table, and finally convert_text,
 * which applies one conversion to a whole string.
 */
#include "sjis/width.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(Width, InitialTable) {
  WidthState w;
  struct Case {
    SjCode half, full;
  } cases[] = {
      {' ', 0x8140}, {'"', 0x8168}, {'\'', 0x8166}, {'-', 0x817C}, {'0', 0x824F}, {'A', 0x8260},
      {'\\', 0x818F}, {'`', 0x8165}, {'a', 0x8281}, {'|', 0x8162}, {'~', 0x8150},
      {0xA1, 0x8142}, {0xA6, 0x8392}, {0xB1, 0x8341}, {0xB6, 0x834A}, {0xDD, 0x8393},
      {0xDE, 0x814A}, {0xDF, 0x814B},
  };
  // Going there and back must return the same byte, which also shows that no earlier table entry
  // has the same full form.
  for (const auto& c : cases) {
    EXPECT_EQ(zen_char(w, c.half), c.full) << std::hex << c.half;
    EXPECT_EQ(han_char(w, c.full), c.half) << std::hex << c.full;
  }
}

TEST(Width, PerCharacter) {
  WidthState w;
  EXPECT_EQ(zen_ascii(w, 'a'), 0x8281);
  EXPECT_EQ(zen_ascii(w, 0xB6), 0xB6);  // kana is not ASCII
  EXPECT_EQ(zen_ascii(w, 0x1B), 0x1B);
  EXPECT_EQ(zen_char(w, 0xB6), 0x834A);
  EXPECT_EQ(zen_char(w, 0xA0), 0xA0);
  EXPECT_EQ(zen_char(w, 0x82A0), 0x82A0);
  EXPECT_EQ(han_ascii(w, 0x818F), 0x5C);
  // 0x834A is in the kana part, which han_ascii does not search; han_char below finds it.
  EXPECT_EQ(han_ascii(w, 0x834A), 0x834A);
  EXPECT_EQ(han_char(w, 0x834A), 0xB6);
  EXPECT_EQ(han_char(w, 0x834B), 0x834B);  // ガ is no table entry
  EXPECT_EQ(han_char(w, 0x889F), 0x889F);  // a kanji is never converted
  EXPECT_EQ(han_char(w, 0x41), 0x41);
}

TEST(Width, Voiced) {
  WidthState w;
  bool consumed;
  EXPECT_EQ(zen_voiced(w, 0xB6, 0xDE, &consumed), 0x834B);  // ｶﾞ -> ガ
  EXPECT_TRUE(consumed);
  EXPECT_EQ(zen_voiced(w, 0xCA, 0xDF, &consumed), 0x8370);  // ﾊﾟ -> パ
  EXPECT_TRUE(consumed);
  EXPECT_EQ(zen_voiced(w, 0xB3, 0xDE, &consumed), 0x8394);  // ｳﾞ -> ヴ
  EXPECT_TRUE(consumed);
  // 0xB6 has a voiced form but no semi-voiced one, so it converts alone and the mark is left for
  // the caller.
  EXPECT_EQ(zen_voiced(w, 0xB6, 0xDF, &consumed), 0x834A);  // no semi-voiced ｶ
  EXPECT_FALSE(consumed);
  EXPECT_EQ(zen_voiced(w, 0xB6, 'x', &consumed), 0x834A);
  EXPECT_FALSE(consumed);
  // A mark behind a byte that is no base is not consumed either.
  EXPECT_EQ(zen_voiced(w, 'a', 0xDE, &consumed), 0x8281);
  EXPECT_FALSE(consumed);
  EXPECT_EQ(zen_voiced(w, 0xE0, 0xDE, &consumed), 0xE0);
  SjCode mark;
  EXPECT_EQ(han_voiced(w, 0x834B, &mark), 0xB6);
  EXPECT_EQ(mark, 0xDE);
  EXPECT_EQ(han_voiced(w, 0x837C, &mark), 0xCE);
  EXPECT_EQ(mark, 0xDF);
  // An unvoiced kana must reset the mark to 0, here over the 0xDF left by the call before.
  EXPECT_EQ(han_voiced(w, 0x834A, &mark), 0xB6);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(han_voiced(w, 0x889F, &mark), 0x889F);
  EXPECT_EQ(mark, 0);
}

TEST(Width, SetZen) {
  WidthState w;
  // The return value is the form being replaced, not the new one.
  EXPECT_EQ(set_zen(w, '~', 0x8160), 0x8150);
  EXPECT_EQ(zen_ascii(w, '~'), 0x8160);
  EXPECT_EQ(han_ascii(w, 0x8160), '~');
  // 0x8150 was the old form of '~'. No entry holds it any more, so it comes back unchanged.
  EXPECT_EQ(han_ascii(w, 0x8150), 0x8150);
  EXPECT_EQ(set_zen(w, 0x7F, 0x8160), 0);     // no half-width byte of the table
  EXPECT_EQ(set_zen(w, 'a', 0x889F), 0);      // a kanji is not convertible
  EXPECT_EQ(set_zen(w, 'a', 'b'), 0);
  // 0xEA9F is the lowest code of the last convertible range. The old value 0x8281 also proves that
  // the two refused calls above left the entry alone.
  EXPECT_EQ(set_zen(w, 'a', 0xEA9F), 0x8281);
  // two half-width bytes with one full-width form: the first in table order wins
  EXPECT_NE(set_zen(w, 'b', 0x8160), 0);
  // '~' and 'b' now share 0x8160; 'b' is entry 66 and '~' entry 94, so the search meets 'b' first.
  EXPECT_EQ(han_ascii(w, 0x8160), 'b');
}

TEST(Width, SetZenPairs) {
  WidthState w;
  EXPECT_TRUE(set_zen_pairs(w, "~\x81\x60"sv, false));
  EXPECT_EQ(zen_ascii(w, '~'), 0x8160);
  // the pair before a refused one stays set
  EXPECT_FALSE(set_zen_pairs(w, "a\x81\x60" "b\x88\x9f"sv, false));
  EXPECT_EQ(zen_ascii(w, 'a'), 0x8160);
  // The pair for 'b' was refused because 0x889F is not convertible, so 'b' keeps its initial form.
  EXPECT_EQ(zen_ascii(w, 'b'), 0x8282);
  // A half-width character without a partner is refused, while the empty text below has no pair to
  // refuse and succeeds.
  EXPECT_FALSE(set_zen_pairs(w, "c"sv, false));
  EXPECT_TRUE(set_zen_pairs(w, ""sv, false));
}

TEST(Width, TableText) {
  WidthState w;
  std::string t = zen_table_text(w);
  // 95 ASCII and 63 kana entries, each one byte plus its two-byte form. The kana part therefore
  // starts at 95 * 3, checked below.
  ASSERT_EQ(t.size(), 158u * 3);
  EXPECT_EQ(t.substr(0, 6), " \x81\x40!\x81\x49");
  EXPECT_EQ(t.substr(95 * 3, 3), "\xa1\x81\x42");
  EXPECT_EQ(t.substr(t.size() - 3), "\xdf\x81\x4b");
}

// The same input under several conversions shows how they differ: B6 DE becomes one character with
// kZen2 but two with kZen3, and 83 4B is split by kHan2 but left whole by kHan3. A mark behind a
// pair, as in 82 A0 DE, is converted on its own.
TEST(Width, ConvertText) {
  WidthState w;
  struct Case {
    WidthConv conv;
    std::string_view in, out;
  } cases[] = {
      {WidthConv::kZen, "a1-"sv, "\x82\x81\x82\x50\x81\x7c"sv},
      {WidthConv::kZen, "\xb6"sv, "\xb6"sv},
      {WidthConv::kZen3, "\xb6"sv, "\x83\x4a"sv},
      {WidthConv::kZen2, "\xb6\xde"sv, "\x83\x4b"sv},
      {WidthConv::kZen3, "\xb6\xde"sv, "\x83\x4a\x81\x4a"sv},
      {WidthConv::kZen2, "\xb6x"sv, "\x83\x4a\x82\x98"sv},
      {WidthConv::kZen2, "\x82\xa0\xde"sv, "\x82\xa0\x81\x4a"sv},
      {WidthConv::kHan2, "\x83\x4b"sv, "\xb6\xde"sv},
      {WidthConv::kHan3, "\x83\x4b"sv, "\x83\x4b"sv},
      {WidthConv::kHan3, "\x83\x4a"sv, "\xb6"sv},
      {WidthConv::kHan, "\x81\x8f"sv, "\x5c"sv},
      {WidthConv::kHan, "\x83\x4a"sv, "\x83\x4a"sv},
      {WidthConv::kHan3, "\x88\x9f"sv, "\x88\x9f"sv},
      {WidthConv::kJis, "a\x82\xa0"sv, "a\x24\x22"sv},
      {WidthConv::kJis, "\x81"sv, "\x81"sv},
      {WidthConv::kZen, "a\0b"sv, "\x82\x81"sv},  // NUL ends the text
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert_text(w, c.conv, c.in, false), c.out) << static_cast<int>(c.conv) << " " << c.in;
  // non-kanji mode reads a pair as two bytes: nothing to convert back
  EXPECT_EQ(convert_text(w, WidthConv::kHan, "\x82\x81"sv, true), "\x82\x81");
}

}  // namespace
