// Roman numerals, English ordinals and kanji digits.
#include "sjis/numerals.h"

#include <cstdlib>

namespace {

// 〇一二三四五六七八九
constexpr SjCode kKanjiDigits[10] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                     0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};
constexpr SjCode kKanjiComma = 0x8141;   // 、
constexpr SjCode kKanjiPeriod = 0x8145;  // ・

// Appends one decimal place: one, five and ten are the letters for 1, 5 and 10 units of it. 9
// gives one and ten, 7 gives five and two ones, 0 gives nothing.
void roman_digit(std::string& out, int d, char one, char five, char ten) {
  if (d == 4) {
    out += one;
    out += five;
  } else if (d == 9) {
    out += one;
    out += ten;
  } else {
    if (d >= 5) {
      out += five;
      d -= 5;
    }
    out.append(static_cast<size_t>(d), one);
  }
}

}  // namespace

std::string roman(long n, bool upper) {
  if (n < 1 || n > 3999) return std::to_string(n);
  // 1994 gives m here, then cm, xc and iv.
  std::string out(static_cast<size_t>(n / 1000), 'm');
  roman_digit(out, n / 100 % 10, 'c', 'd', 'm');
  roman_digit(out, n / 10 % 10, 'x', 'l', 'c');
  roman_digit(out, n % 10, 'i', 'v', 'x');
  if (upper)
    for (char& c : out) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  return out;
}

std::string ordinal(long n) {
  // Negating the remainder rather than n keeps the smallest long from overflowing.
  long r = n < 0 ? -(n % 100) : n % 100;
  // Keeping 11 to 13 whole leads them to "th": 111 gives 11 and "th", 21 gives 1 and "st".
  long k = r < 20 ? r : r % 10;
  const char* suffix = k == 1 ? "st" : k == 2 ? "nd" : k == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string kanji_digits(const WidthState& w, std::string_view text, bool nkflag) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t p = 0; p < text.size();) {
    SjChar ch = sj_char_at(text, p, nkflag);
    // t serves only for comparison; characters without a kanji form are copied from text, so
    // full-width letters stay full-width.
    SjCode t = ch.len == 2 ? han_ascii(w, ch.code) : ch.code;
    SjCode k = 0;
    if (t >= '0' && t <= '9')
      k = kKanjiDigits[t - '0'];
    else if (t == ',')
      k = kKanjiComma;
    else if (t == '.')
      k = kKanjiPeriod;
    if (k) {
      out.push_back(static_cast<char>(k >> 8));
      out.push_back(static_cast<char>(k & 0xFF));
    } else {
      out.append(text.substr(p, ch.len));
    }
    p += ch.len;
  }
  return out;
}
