/*
 * Pins down how text in Shift_JIS is classified, read, counted, searched and measured. The first
 * tests check the byte tables and character predicates at the edges of their ranges, then the
 * conversion to and from JIS codes. The middle tests feed short byte strings to the reading and
 * search routines, with stress on lone lead bytes, embedded NULs and trail bytes that look like
 * characters of their own. The last test draws pseudo-random strings and checks that the routines
 * agree with one another and stay inside the text.
 */
#include "sjis/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Two full-width characters: hiragana A and I.
constexpr std::string_view kAI = "\x82\xa0\x82\xa2"sv;

// The class values are bit sets, so one byte can belong to several classes: 0x30 and 0x41 share
// bit 0x80, which 0x47 lacks, because G is a letter but no hex digit. The cases sit on both sides
// of each border, so a range that is off by one shows up. Bytes from 0x80 up have no ASCII class.
TEST(SjisClass, AsciiTable) {
  struct Case {
    unsigned char b;
    unsigned char cls;
  } cases[] = {
      {0x00, 0x20}, {0x08, 0x20}, {0x09, 0x28}, {0x0D, 0x28}, {0x0E, 0x20}, {0x1F, 0x20},
      {0x20, 0x48}, {0x21, 0x10}, {0x2F, 0x10}, {0x30, 0x84}, {0x39, 0x84}, {0x3A, 0x10},
      {0x40, 0x10}, {0x41, 0x81}, {0x46, 0x81}, {0x47, 0x01}, {0x5A, 0x01}, {0x5B, 0x10},
      {0x60, 0x10}, {0x61, 0x82}, {0x66, 0x82}, {0x67, 0x02}, {0x7A, 0x02}, {0x7B, 0x10},
      {0x7E, 0x10}, {0x7F, 0x20}, {0x80, 0x00}, {0xA1, 0x00}, {0xFF, 0x00},
  };
  for (const auto& c : cases) EXPECT_EQ(kAsciiClass[c.b], c.cls) << std::hex << int(c.b);
}

// Bit 0x08 marks trail bytes and bit 0x04 lead bytes. 0x81 carries both (0x0C), so a byte's role
// cannot be told from its value alone; the text has to be read from the front. 0x7F is a gap in
// the trail range, and 0xFD to 0xFF are neither.
TEST(SjisClass, KanjiTable) {
  struct Case {
    unsigned char b;
    unsigned char cls;
  } cases[] = {
      {0x00, 0x00}, {0x3F, 0x00}, {0x40, 0x08}, {0x7E, 0x08}, {0x7F, 0x00}, {0x80, 0x08},
      {0x81, 0x0C}, {0x9F, 0x0C}, {0xA0, 0x08}, {0xA1, 0x0A}, {0xA5, 0x0A}, {0xA6, 0x09},
      {0xDF, 0x09}, {0xE0, 0x0C}, {0xFC, 0x0C}, {0xFD, 0x00}, {0xFE, 0x00}, {0xFF, 0x00},
  };
  for (const auto& c : cases) EXPECT_EQ(kKanjiClass[c.b], c.cls) << std::hex << int(c.b);
}

TEST(SjisClass, ByteTests) {
  EXPECT_TRUE(is_print_byte(' '));
  EXPECT_TRUE(is_print_byte('~'));
  EXPECT_TRUE(is_print_byte(0xB1));
  EXPECT_FALSE(is_print_byte(0x1B));
  EXPECT_FALSE(is_print_byte(0x7F));
  // A lead byte alone is not printable, while the half-width kana 0xB1 above is.
  EXPECT_FALSE(is_print_byte(0x81));
  EXPECT_FALSE(is_print_byte(0xA0));
  EXPECT_EQ(hex_value('f'), 15);
  EXPECT_EQ(hex_value('A'), 10);
  EXPECT_EQ(hex_value('7'), 7);
}

// The full-width capitals and small letters are not adjacent: 0x827A to 0x8280 lie between them
// and must be rejected.
TEST(SjisClass, CharacterTests) {
  for (SjCode c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x8140, 0x8640}) EXPECT_TRUE(sj_is_blank(c));
  for (SjCode c : {0x00, 0x41, 0x85, 0xA0, 0x8141}) EXPECT_FALSE(sj_is_blank(c));
  EXPECT_TRUE(sj_is_zen_alpha(0x8260));
  EXPECT_TRUE(sj_is_zen_alpha(0x829A));
  EXPECT_FALSE(sj_is_zen_alpha(0x827A));
  EXPECT_FALSE(sj_is_zen_alpha(0x8280));
  EXPECT_TRUE(sj_is_zen_digit(0x824F));
  EXPECT_TRUE(sj_is_zen_digit(0x8258));
  EXPECT_FALSE(sj_is_zen_digit(0x8259));
  // Upper-casing subtracts 0x21 here, 0x8281 to 0x8260. Capitals and codes that are no letters
  // come back unchanged.
  EXPECT_EQ(sj_zen_upper(0x8281), 0x8260);
  EXPECT_EQ(sj_zen_upper(0x8260), 0x8260);
  EXPECT_EQ(sj_zen_upper(0x82A0), 0x82A0);
}

// Each pair is checked in both directions. An odd first JIS byte puts the trail at 0x40 and up, an
// even one at 0x9F and up: 0x2422 gives 0x22 - 0x21 + 0x9F = 0xA0, hence 0x82A0. The last two
// cases straddle the trail gap: 0x215F ends in 0x7E, and 0x2160 skips 0x7F and ends in 0x80.
TEST(SjisJis, Conversions) {
  struct Case {
    SjCode jis, sj;
  } both[] = {
      {0x2422, 0x82A0}, {0x2121, 0x8140}, {0x2421, 0x829F}, {0x3021, 0x889F},
      {0x7E7E, 0xEFFC}, {0x215F, 0x817E}, {0x2160, 0x8180},
  };
  for (const auto& c : both) {
    EXPECT_EQ(jis_to_sj(c.jis), c.sj) << std::hex << c.jis;
    EXPECT_EQ(sj_to_jis(c.sj), c.jis) << std::hex << c.sj;
  }
  // 0 is the failure value. Both JIS bytes must lie in 0x21 to 0x7E, so 0x2120 fails on its second
  // byte and 0x7F21 on its first.
  EXPECT_EQ(jis_to_sj(0x2120), 0);
  EXPECT_EQ(jis_to_sj(0x7F21), 0);
  EXPECT_EQ(jis_to_sj(0x0041), 0);
  EXPECT_EQ(sj_to_jis(0x4141), 0);  // no lead byte
  EXPECT_EQ(sj_to_jis(0x8120), 0);  // no trail byte
}

// A pair is formed only when a lead byte is followed by a valid trail byte; otherwise the lead
// byte stands alone with length 1. The length is 1 even beyond the text, so a loop that adds it to
// its position moves on in each of these cases.
TEST(SjisCharAt, ReadingRule) {
  struct Case {
    std::string_view s;
    size_t p;
    bool nk;
    SjCode code;
    unsigned len;
  } cases[] = {
      {"\x81"sv, 0, false, 0x81, 1},          // a lone lead byte at the end
      {"\x81\x00\x41"sv, 0, false, 0x81, 1},  // a lead byte before NUL
      {"\x81\x20\x41"sv, 0, false, 0x81, 1},  // a lead byte before a non-trail byte
      {"\x81\x20\x41"sv, 1, false, 0x20, 1},
      {"\x81\x20\x41"sv, 2, false, 0x41, 1},
      {kAI, 0, false, 0x82A0, 2},
      {kAI, 0, true, 0x82, 1},  // non-kanji mode reads every byte alone
      {kAI, 1, true, 0xA0, 1},
      {"\xfd\x40"sv, 0, false, 0xFD, 1},
      {"\xff\xff"sv, 0, false, 0xFF, 1},
      {"\xb1\xb2"sv, 0, false, 0xB1, 1},  // half-width katakana
      {"\xe0\x40"sv, 0, false, 0xE040, 2},
      {"\x81\x7f"sv, 0, false, 0x81, 1},
      {"a"sv, 5, false, 0, 1},  // beyond the text reads NUL
  };
  for (const auto& c : cases) {
    SjChar ch = sj_char_at(c.s, c.p, c.nk);
    EXPECT_EQ(ch.code, c.code) << c.p;
    EXPECT_EQ(ch.len, c.len) << c.p;
  }
}

// Counting pairs more loosely than sj_char_at does: a lead byte takes the next byte with it
// whether or not that is a valid trail. So 81 20 41 counts as two characters here, where
// sj_char_at reads three.
TEST(SjisString, Count) {
  struct Case {
    std::string_view s;
    size_t count;
  } cases[] = {
      {""sv, 0},
      {"\x81"sv, 0},          // a lead byte just before the end is not counted
      {"\x81\x20\x41"sv, 2},  // the lead byte swallows the space
      {"a\x82\xa0"sv, 2},
      {"ab\0cd"sv, 2},        // NUL ends the text
      {"\xfd\xfe\xff"sv, 3},
      {"\xb1\xb2\xb3"sv, 3},
      {"a\x82"sv, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(sj_count(c.s), c.count) << c.s;
}

// The limit n is in bytes, and a character counts only if it fits whole: three bytes of kAI hold
// one pair and half of the next, giving 1. A limit past the end is harmless.
TEST(SjisString, CountN) {
  struct Case {
    std::string_view s;
    size_t n, count;
  } cases[] = {
      {kAI, 3, 1}, {kAI, 4, 2}, {kAI, 1, 0}, {kAI, 0, 0}, {kAI, 100, 2},
      {"a\x81"sv, 2, 1},          // lead byte before NUL
      {"ab"sv, 1, 1},
      {"\x81\x20\x41"sv, 2, 1},
      {"\x81\x20\x41"sv, 3, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(sj_count_n(c.s, c.n), c.count) << c.n;
}

// Turns a character index into a byte offset. Negative indexes give 0 and those past the last
// character stop at the end of the counted text.
TEST(SjisString, OffsetAndAdvance) {
  EXPECT_EQ(sj_offset("\x81"sv, 1), 0u);
  EXPECT_EQ(sj_offset(kAI, 1), 2u);
  EXPECT_EQ(sj_offset(kAI, 2), 4u);
  EXPECT_EQ(sj_offset(kAI, 3), 4u);
  EXPECT_EQ(sj_offset(kAI, 0), 0u);
  EXPECT_EQ(sj_offset(kAI, -1), 0u);
  // The lone lead byte at offset 3 is no counted character, so the walk stops in front of it.
  EXPECT_EQ(sj_offset("a\x82\xa0\x82"sv, 5), 3u);
  EXPECT_EQ(sj_advance("a\x82\xa0"sv, -3), 0u);
  EXPECT_EQ(sj_advance("a\x82\xa0z"sv, 2), 3u);
}

// Searching follows the same pairing as sj_count: in 81 20 41 the space is part of the code 0x8120
// and cannot be found alone. Likewise 0xA0 is found at offset 2, not at 1, where it is the trail
// of 82 A0.
TEST(SjisString, Find) {
  EXPECT_EQ(sj_find("\x81\x20\x41"sv, 0x20), kNpos);
  EXPECT_EQ(sj_find("\x81\x20\x41"sv, 0x8120), 0u);
  EXPECT_EQ(sj_find("\x81\x20\x41"sv, 0x41), 2u);
  EXPECT_EQ(sj_find("\x82\xa0\xa0"sv, 0xA0), 2u);
  // The two searches differ on code 0: sj_find reports nothing, while sj_find_last returns the
  // offset where the text ends, be it an embedded NUL or the end of the view.
  EXPECT_EQ(sj_find("ab"sv, 0), kNpos);
  EXPECT_EQ(sj_find("a\x81"sv, 0x81), kNpos);
  EXPECT_EQ(sj_find_last("abab"sv, 'b'), 3u);
  EXPECT_EQ(sj_find_last("abab"sv, 'c'), kNpos);
  EXPECT_EQ(sj_find_last("ab\0cd"sv, 0), 2u);
  EXPECT_EQ(sj_find_last("abc"sv, 0), 3u);
  EXPECT_EQ(sj_find_last("\x82\xa0\x82\xa0x"sv, 0x82A0), 2u);
}

TEST(SjisString, SetMembership) {
  // a single byte matches a single byte of the set, a pair a pair
  EXPECT_EQ(sj_find_any("x\x82\xa0y"sv, "\xa0y"sv), 3u);
  // The set is split into characters too, so 82 A0 is one member and matches the pair at offset 1.
  EXPECT_EQ(sj_find_any("x\x82\xa0y"sv, "\x82\xa0"sv), 1u);
  EXPECT_EQ(sj_find_any("xyz"sv, "abc"sv), kNpos);
  EXPECT_EQ(sj_find_any("xyz"sv, ""sv), kNpos);
  EXPECT_EQ(sj_skip_set("  ab"sv, kWhiteSet), 2u);
  // When nothing but members is left the result is kNpos, not the length; span_set returns the
  // length in the same situation.
  EXPECT_EQ(sj_skip_set("   "sv, kWhiteSet), kNpos);
  EXPECT_EQ(sj_skip_set(""sv, kWhiteSet), kNpos);
  EXPECT_EQ(sj_skip_set("\x81\x40\x81\x40z"sv, "\x81\x40"sv), 4u);
}

// A match must begin on a character boundary. In 83 B1 B1 the first B1 is a trail byte, so the hit
// is at 2. An empty pattern is never found, unlike with std::string_view::find.
TEST(SjisString, FindStr) {
  struct Case {
    std::string_view s, pat;
    size_t pos;
  } cases[] = {
      {"abcabc"sv, "ca"sv, 2},
      {"abc"sv, ""sv, kNpos},
      {""sv, "a"sv, kNpos},
      {"ab"sv, "abc"sv, kNpos},
      {"\x83\xb1\xb1"sv, "\xb1"sv, 2},  // never on a trail byte
      {"\x83\xb1"sv, "\xb1"sv, kNpos},
      {"a\x82\xa0"sv, "\x82\xa0"sv, 1},
      {"abc"sv, "abc"sv, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sj_find_str(c.s, c.pat), c.pos) << c.s;
}

// The results are 0 for a single byte, 1 for a lead, 2 for a trail and -1 for anything else, the
// end of the text included.
TEST(SjisString, ByteType) {
  std::string_view s = "a\x82\xa0"sv;
  EXPECT_EQ(sj_byte_type(s, 0), 0);
  EXPECT_EQ(sj_byte_type(s, 1), 1);
  EXPECT_EQ(sj_byte_type(s, 2), 2);
  EXPECT_EQ(sj_byte_type(s, 3), -1);
  // 0x20 follows a lead byte but is no valid trail, so it is neither a trail nor a character of
  // its own.
  EXPECT_EQ(sj_byte_type("\x81\x20"sv, 1), -1);
  EXPECT_EQ(sj_byte_type("\x7f"sv, 0), -1);
  EXPECT_EQ(sj_byte_type("\xfd"sv, 0), -1);
  EXPECT_EQ(sj_byte_type("\xb1"sv, 0), 0);
  EXPECT_EQ(sj_byte_type("\x81"sv, 0), 1);
}

// The scanners return a position in the text, not a length: starting at 1 in three blanks gives 3.
TEST(SjisScan, Scanners) {
  EXPECT_EQ(skip_blanks(" \t\nx"sv, 0), 3u);
  EXPECT_EQ(skip_blanks("   "sv, 1), 3u);
  std::string t = "ab \t\n";
  EXPECT_EQ(trim_right(t), 2u);
  EXPECT_EQ(t, "ab");
  // The second argument is a floor: trimming stops at 2 although the byte before it is blank too.
  EXPECT_EQ(trim_right("a   "sv, 2, 4), 2u);
  EXPECT_EQ(trim_right("a   "sv, 0, 4), 1u);
  EXPECT_EQ(scan_name("ab_$9+"sv, 0), 5u);
  EXPECT_EQ(scan_name("\x82\xa0"sv, 0), 0u);
  EXPECT_EQ(scan_jname("a\x82\x40+"sv, 0, false), 3u);  // the pair is passed whole
  EXPECT_EQ(scan_jname("a\x82\x40+"sv, 0, true), 2u);   // 0x40 alone is no name byte
  EXPECT_EQ(scan_jname("\xb1\xfd."sv, 0, false), 2u);
  EXPECT_EQ(skip_digits("123a"sv, 0), 3u);
  EXPECT_EQ(skip_hex("12afg"sv, 0), 4u);
}

// The result is a length in bytes, and the whole length when no character stops the run. The flag
// turns on non-kanji mode, which splits both the text and the set into single bytes.
TEST(SjisScan, Spans) {
  std::string_view ai_x = "\x82\xa0\x82\xa0x"sv;
  EXPECT_EQ(span_set("  ab"sv, kWhiteSet, false), 2u);
  EXPECT_EQ(span_set("   "sv, kWhiteSet, false), 3u);
  EXPECT_EQ(span_set(ai_x, "\x82\xa0"sv, false), 4u);
  // non-kanji mode: the pair is two characters, matched byte by byte
  EXPECT_EQ(span_set(ai_x, "\x82"sv, true), 1u);
  EXPECT_EQ(span_set(ai_x, "\x82\xa0"sv, true), 4u);
  EXPECT_EQ(span_set(ai_x, "\x82"sv, false), 0u);
  EXPECT_EQ(cspan_set("ab cd"sv, kWhiteSet, false), 2u);
  EXPECT_EQ(cspan_set("abcd"sv, kWhiteSet, false), 4u);
  EXPECT_EQ(cspan_set("\x82\x20x"sv, kWhiteSet, false), 3u);  // the lead byte swallows the space
  EXPECT_EQ(cspan_set("\x82\x20x"sv, kWhiteSet, true), 1u);
}

// The first argument is a byte budget: only that many bytes from the front are looked at, and the
// result is the length of the run that ends there. With budget 3, "ab" and two blanks shows one
// blank, so the run is 1.
TEST(SjisScan, TrailingSpans) {
  EXPECT_EQ(rspan_set(4, kWhiteSet, "ab  "sv, false), 2u);
  EXPECT_EQ(rspan_set(2, kWhiteSet, "ab"sv, false), 0u);
  EXPECT_EQ(rspan_set(3, kWhiteSet, "ab  "sv, false), 1u);
  EXPECT_EQ(rspan_set(4, kWhiteSet, "    "sv, false), 4u);
  EXPECT_EQ(rspan_set(5, "\x81\x40"sv, "a\x81\x40\x81\x40"sv, false), 4u);
  EXPECT_EQ(rspan_set(4, "\x40"sv, "ab\x81\x40"sv, false), 0u);  // a trail byte is not a character
  EXPECT_EQ(rspan_set(4, "\x40"sv, "ab\x81\x40"sv, true), 1u);
  // the budget cuts a pair: the character before it is the last one, and
  // the run reaches from it to the budget's end
  EXPECT_EQ(rspan_set(3, "b"sv, "ab\x81\x40"sv, false), 2u);
  EXPECT_EQ(rcspan_set(5, kWhiteSet, "a bcd"sv, false), 3u);
  EXPECT_EQ(rcspan_set(3, kWhiteSet, "abc"sv, false), 3u);
  EXPECT_EQ(rcspan_set(4, kWhiteSet, "ab"sv, true), 4u);  // NUL at the end is passed over
  EXPECT_EQ(rspan_set(4, kWhiteSet, "ab"sv, true), 0u);   // and ends a run of members
}

}  // namespace

namespace {

// Any bytes at all are read by the rules: the routines agree with each other
// and stay within the text.
TEST(SjisString, AnyBytesKeepTheInvariants) {
  // The seed is fixed, so each run tests the same strings and a failure can be repeated. The bytes
  // are taken from bit 16 up because the low bits of such a generator repeat with short periods.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  // bytes drawn mostly from the interesting classes
  const unsigned char pool[] = {0x00, 0x20, 0x09, 0x41, 0x7F, 0x80, 0x81, 0x9F, 0xA0,
                                0xB1, 0xDE, 0xDF, 0xE0, 0xFC, 0xFD, 0xFF, 0x40, 0x5C};
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    // Texts are 0 to 11 bytes and sets 0 to 3 bytes long, so empty ones occur as well.
    size_t len = next() % 12;
    for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(pool[next() % sizeof pool]));
    std::string set;
    for (size_t i = next() % 4; i > 0; --i)
      set.push_back(static_cast<char>(pool[next() % sizeof pool]));
    // The pool contains NUL, so L can be smaller than s.size(); most bounds below are therefore
    // stated against L.
    size_t L = sj_strlen(s);
    size_t count = sj_count(s);
    EXPECT_EQ(sj_count_n(s, L), count);
    EXPECT_LE(sj_offset(s, static_cast<long>(count)), L);
    // Going from a count to an offset and back must lose nothing, even when a lone lead byte at
    // the end makes the offset smaller than L.
    EXPECT_EQ(sj_count_n(s, sj_offset(s, static_cast<long>(count))), count);
    // Running to L + 1 also covers a budget that reaches past the end of the text.
    for (size_t n = 0; n <= L + 1; ++n) {
      EXPECT_LE(sj_count_n(s, n), n);
      EXPECT_LE(sj_offset(s, static_cast<long>(n)), L);
      for (bool nk : {false, true}) {
        EXPECT_LE(rspan_set(n, set, s, nk), n);
        EXPECT_LE(rcspan_set(n, set, s, nk), n);
      }
    }
    for (bool nk : {false, true}) {
      EXPECT_LE(span_set(s, set, nk), L);
      EXPECT_LE(cspan_set(s, set, nk), L);
      EXPECT_LE(scan_jname(s, 0, nk), s.size());
    }
    size_t f = sj_find_any(s, set);
    EXPECT_TRUE(f == kNpos || f < L);
    size_t k = sj_skip_set(s, set);
    EXPECT_TRUE(k == kNpos || k < L);
    size_t q = sj_find_str(s, set);
    // The pattern ends at its own first NUL, so its length is measured with sj_strlen and not with
    // size().
    EXPECT_TRUE(q == kNpos || q + sj_strlen(set) <= L);
    for (size_t i = 0; i <= L; ++i) {
      int t = sj_byte_type(s, i);
      EXPECT_TRUE(t >= -1 && t <= 2);
      // A trail byte is reported only directly behind a byte that is itself reported as a lead.
      if (t == 2) {
        EXPECT_EQ(sj_byte_type(s, i - 1), 1);
      }
    }
  }
}

}  // namespace
