// Shift_JIS character classes, the character reader, the character-aware
// string routines and the small scanners shared by every subsystem.
//
// A character code is an unsigned 16-bit value: a single byte 0x00-0xFF, or
// lead byte * 256 + trail byte for a double-byte character (always >= 0x8140).
//
// Texts are std::string_view.  Every routine here treats the text as ending
// at its first NUL byte or at the end of the view, whichever comes first:
// bytes beyond the view read as NUL.  Positions are byte offsets into the
// view; "null" results are kNpos.  Nothing here allocates or keeps state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using SjCode = uint16_t;

inline constexpr size_t kNpos = std::string_view::npos;

// ASCII class bits (the classes of the POSIX locale).
inline constexpr unsigned char kAsciiUpper = 0x01;
inline constexpr unsigned char kAsciiLower = 0x02;
inline constexpr unsigned char kAsciiDigit = 0x04;
inline constexpr unsigned char kAsciiSpace = 0x08;  // white space
inline constexpr unsigned char kAsciiPunct = 0x10;
inline constexpr unsigned char kAsciiCntrl = 0x20;
inline constexpr unsigned char kAsciiBlank = 0x40;  // the space character
inline constexpr unsigned char kAsciiHex = 0x80;
inline constexpr unsigned char kAsciiAlpha = 0x03;
inline constexpr unsigned char kAsciiAlnum = 0x07;
inline constexpr unsigned char kAsciiPrint = 0x57;
inline constexpr unsigned char kAsciiGraph = 0x17;

// Kanji class bits.
inline constexpr unsigned char kKanaLetter = 0x01;  // half-width katakana
inline constexpr unsigned char kKanaPunct = 0x02;   // ｡｢｣､･
inline constexpr unsigned char kLeadByte = 0x04;
inline constexpr unsigned char kTrailByte = 0x08;
inline constexpr unsigned char kHanKana = 0x03;  // either kana bit

namespace sjis_detail {

constexpr std::array<unsigned char, 256> make_ascii_class() {
  std::array<unsigned char, 256> t{};
  for (int b = 0x00; b <= 0x1F; ++b) t[b] = kAsciiCntrl;
  for (int b = 0x09; b <= 0x0D; ++b) t[b] = kAsciiCntrl | kAsciiSpace;
  t[0x20] = kAsciiSpace | kAsciiBlank;
  for (int b = 0x21; b <= 0x2F; ++b) t[b] = kAsciiPunct;
  for (int b = 0x30; b <= 0x39; ++b) t[b] = kAsciiDigit | kAsciiHex;
  for (int b = 0x3A; b <= 0x40; ++b) t[b] = kAsciiPunct;
  for (int b = 0x41; b <= 0x5A; ++b) t[b] = kAsciiUpper;
  for (int b = 0x41; b <= 0x46; ++b) t[b] |= kAsciiHex;
  for (int b = 0x5B; b <= 0x60; ++b) t[b] = kAsciiPunct;
  for (int b = 0x61; b <= 0x7A; ++b) t[b] = kAsciiLower;
  for (int b = 0x61; b <= 0x66; ++b) t[b] |= kAsciiHex;
  for (int b = 0x7B; b <= 0x7E; ++b) t[b] = kAsciiPunct;
  t[0x7F] = kAsciiCntrl;
  return t;
}

constexpr std::array<unsigned char, 256> make_kanji_class() {
  std::array<unsigned char, 256> t{};
  for (int b = 0x40; b <= 0x7E; ++b) t[b] = kTrailByte;
  t[0x80] = kTrailByte;
  for (int b = 0x81; b <= 0x9F; ++b) t[b] = kLeadByte | kTrailByte;
  t[0xA0] = kTrailByte;
  for (int b = 0xA1; b <= 0xA5; ++b) t[b] = kKanaPunct | kTrailByte;
  for (int b = 0xA6; b <= 0xDF; ++b) t[b] = kKanaLetter | kTrailByte;
  for (int b = 0xE0; b <= 0xFC; ++b) t[b] = kLeadByte | kTrailByte;
  return t;
}

}  // namespace sjis_detail

inline constexpr std::array<unsigned char, 256> kAsciiClass = sjis_detail::make_ascii_class();
inline constexpr std::array<unsigned char, 256> kKanjiClass = sjis_detail::make_kanji_class();

// Byte tests: one load and a mask.
constexpr bool ascii_has(unsigned char b, unsigned char mask) { return kAsciiClass[b] & mask; }
constexpr bool is_lead(unsigned char b) { return kKanjiClass[b] & kLeadByte; }
constexpr bool is_trail(unsigned char b) { return kKanjiClass[b] & kTrailByte; }
constexpr bool is_hankana(unsigned char b) { return kKanjiClass[b] & kHanKana; }
// ASCII white space: " \f\n\r\t\v".  The one byte test of blanks in
// command words, parameters and expressions; skip_blanks passes them.
constexpr bool is_space_byte(unsigned char b) { return ascii_has(b, kAsciiSpace); }
// A character code that is white space in text: an ASCII white-space byte,
// the full-width space 0x8140 or its private twin 0x8640.
constexpr bool is_space_code(unsigned c) {
  return (c < 0x80 && is_space_byte(static_cast<unsigned char>(c))) || c == 0x8140 || c == 0x8640;
}
constexpr bool is_digit_byte(unsigned char b) { return ascii_has(b, kAsciiDigit); }
constexpr bool is_hex_byte(unsigned char b) { return ascii_has(b, kAsciiHex); }
constexpr bool is_alpha_byte(unsigned char b) { return ascii_has(b, kAsciiAlpha); }
constexpr bool is_alnum_byte(unsigned char b) { return ascii_has(b, kAsciiAlnum); }
constexpr bool is_upper_byte(unsigned char b) { return ascii_has(b, kAsciiUpper); }
constexpr bool is_lower_byte(unsigned char b) { return ascii_has(b, kAsciiLower); }
constexpr bool is_punct_byte(unsigned char b) { return ascii_has(b, kAsciiPunct); }
// Printable single byte: letters, digits, punctuation, space, half-width kana.
constexpr bool is_print_byte(unsigned char b) { return ascii_has(b, kAsciiPrint) || is_hankana(b); }
// ASCII letter case changes; every other byte comes out unchanged.
constexpr unsigned char ascii_upper(unsigned char b) { return is_lower_byte(b) ? b - 0x20 : b; }
constexpr unsigned char ascii_lower(unsigned char b) { return is_upper_byte(b) ? b + 0x20 : b; }
// Value of a hexadecimal digit byte (0 for any other byte).
constexpr int hex_value(unsigned char b) {
  return is_digit_byte(b) ? b - '0' : is_hex_byte(b) ? (b | 0x20) - 'a' + 10 : 0;
}

// Character tests.
constexpr bool sj_is_blank(SjCode c) {
  return (c < 0x80 && ascii_has(static_cast<unsigned char>(c), kAsciiSpace)) || c == 0x8140 ||
         c == 0x8640;
}
constexpr bool sj_is_zen_alpha(SjCode c) {
  return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}
constexpr bool sj_is_zen_digit(SjCode c) { return c >= 0x824F && c <= 0x8258; }
constexpr bool sj_is_zen_lower(SjCode c) { return c >= 0x8281 && c <= 0x829A; }
constexpr SjCode sj_zen_upper(SjCode c) { return sj_is_zen_lower(c) ? c - 0x21 : c; }

// JIS X 0208 code to Shift_JIS; 0 when either byte is outside 0x21-0x7E.
SjCode jis_to_sj(SjCode jis);
// Shift_JIS code to JIS X 0208; 0 when the bytes are no lead and trail pair.
constexpr SjCode sj_to_jis(SjCode sj) {
  unsigned h = sj >> 8, l = sj & 0xFF;
  if (!is_lead(static_cast<unsigned char>(h)) || !is_trail(static_cast<unsigned char>(l))) return 0;
  h -= h >= 0xA0 ? 0xC1 : 0x81;
  if (l >= 0x9F) return static_cast<SjCode>((2 * h + 0x22) << 8 | (l - 0x7E));
  l -= l > 0x7E ? 0x20 : 0x1F;
  return static_cast<SjCode>((2 * h + 0x21) << 8 | l);
}

namespace sjis_detail {
// sj_to_jis of every pair, by lead (0x81-0x9F, 0xE0-0xFC) and trail - 0x40,
// for runs of text converted without a branch on the bytes.
inline constexpr int kLeads = 60, kTrails = 189;
constexpr std::array<SjCode, kLeads * kTrails> make_jis_table() {
  std::array<SjCode, kLeads * kTrails> t{};
  for (int i = 0; i < kLeads; ++i)
    for (int j = 0; j < kTrails; ++j)
      t[i * kTrails + j] = sj_to_jis(static_cast<SjCode>((i < 31 ? 0x81 + i : 0xE0 + i - 31) << 8 | (0x40 + j)));
  return t;
}
inline constexpr std::array<SjCode, kLeads * kTrails> kJisOfPair = make_jis_table();
}  // namespace sjis_detail

// sj_to_jis of a lead and a trail byte (is_lead(lead), is_trail(trail)).
inline SjCode pair_to_jis(unsigned char lead, unsigned char trail) {
  const int row = lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 31;
  return sjis_detail::kJisOfPair[row * sjis_detail::kTrails + (trail - 0x40)];
}

// Byte at position p, NUL beyond the view.
constexpr unsigned char sj_byte(std::string_view s, size_t p) {
  return p < s.size() ? static_cast<unsigned char>(s[p]) : 0;
}

// One character as the formatter reads it.
struct SjChar {
  SjCode code;
  unsigned len;  // bytes: 1 or 2
};

// The formatter's reading rule: a lead byte followed by a trail byte is one
// character unless non-kanji mode is on; anything else is one byte.
constexpr SjChar sj_char_at(unsigned char b0, unsigned char b1, bool nkflag) {
  if (!nkflag && is_lead(b0) && is_trail(b1)) return {static_cast<SjCode>(b0 << 8 | b1), 2};
  return {b0, 1};
}
constexpr SjChar sj_char_at(std::string_view s, size_t p, bool nkflag) {
  return sj_char_at(sj_byte(s, p), sj_byte(s, p + 1), nkflag);
}

// Length of the text up to its first NUL.
size_t sj_strlen(std::string_view s);

// The string routines below use the looser pair rule: a lead byte followed by
// any byte but NUL is one two-byte character; a lead byte just before the
// end is neither counted nor matched.  Non-kanji mode does not apply.

// Number of characters.
size_t sj_count(std::string_view s);
// Number of characters lying wholly within the first n bytes.
size_t sj_count_n(std::string_view s, size_t n);
// Byte length of the first n characters (n <= 0 gives 0).
size_t sj_offset(std::string_view s, long n);
// Position sj_offset(max(n, 0)) characters in.
size_t sj_advance(std::string_view s, long n);
// First character equal to c, or kNpos; c == 0 gives kNpos.
size_t sj_find(std::string_view s, SjCode c);
// Last character equal to c, or kNpos; c == 0 gives the end of the text.
size_t sj_find_last(std::string_view s, SjCode c);
// First character that occurs in the set, or kNpos.
size_t sj_find_any(std::string_view s, std::string_view set);
// First character that does not occur in the set, or kNpos when all do.
size_t sj_skip_set(std::string_view s, std::string_view set);
// First occurrence of pat starting at a character boundary, or kNpos (also
// when either is empty or pat is longer).
size_t sj_find_str(std::string_view s, std::string_view pat);
// Type of byte n: 0 single-byte character, 1 lead, 2 trail, -1 invalid or at
// or beyond the end.
int sj_byte_type(std::string_view s, size_t n);

// Scanners.  Positions in, positions out; none allocates.

// The default white-space set of the span scanners: " \f\n\r\t\v".
inline constexpr std::string_view kWhiteSet = " \f\n\r\t\v";

// Past bytes of ASCII white space (those of is_space_byte).
size_t skip_blanks(std::string_view s, size_t pos);
// The text after its leading ASCII white space.
inline std::string_view after_blanks(std::string_view s) { return s.substr(skip_blanks(s, 0)); }
// Removes white-space bytes from the end of s; returns the new length.
size_t trim_right(std::string& s);
// New end of [start, end) without trailing white space, never before start.
size_t trim_right(std::string_view s, size_t start, size_t end);
// Past letters, digits, "_" and "$".
size_t scan_name(std::string_view s, size_t pos);
// As scan_name, with every byte >= 0x80 a name byte; a lead and trail pair
// (non-kanji mode off) is passed whole.
size_t scan_jname(std::string_view s, size_t pos, bool nkflag);
// Past decimal digits.
size_t skip_digits(std::string_view s, size_t pos);
// Past hexadecimal digits.
size_t skip_hex(std::string_view s, size_t pos);

// Span scanners.  The set is a text of characters; pass kWhiteSet for the
// default set.  With non-kanji mode on they work byte by byte.
// Byte length of the leading run of characters in the set.
size_t span_set(std::string_view s, std::string_view set, bool nkflag);
// Byte length of the leading run of characters not in the set.
size_t cspan_set(std::string_view s, std::string_view set, bool nkflag);
// Byte length of the trailing run, within the first n bytes, of characters
// in the set.
size_t rspan_set(size_t n, std::string_view set, std::string_view s, bool nkflag);
// Byte length of the trailing run, within the first n bytes, of characters
// not in the set.
size_t rcspan_set(size_t n, std::string_view set, std::string_view s, bool nkflag);
