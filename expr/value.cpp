// Numbers and texts of values: reading numbers, printing them, and the
// snapped sum that makes 0.1 + 0.2 equal 0.3.
#include "expr/value.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sjis/sjis.h"

namespace {

int base_of_letter(unsigned char c) {
  switch (c | 0x20) {
    case 'b': return 2;
    case 'o': return 8;
    case 'd': return 10;
    case 'x': return 16;
    default: return 0;
  }
}

int digit_value(unsigned char c) {
  if (is_digit_byte(c)) return c - '0';
  if (is_alpha_byte(c)) return (c | 0x20) - 'a' + 10;
  return 99;
}

// Unsigned conversion of the digits at p in base; saturates at 32 bits as
// the standard conversion does.  Returns the index after the digits (p when
// none was accepted).
size_t convert_radix(std::string_view s, size_t p, int base, uint32_t* value) {
  uint64_t v = 0;
  size_t q = p;
  while (digit_value(sj_byte(s, q)) < base) {
    v = v * base + digit_value(sj_byte(s, q));
    if (v > 0xFFFFFFFFu) v = 0x100000000u;  // stays saturated
    ++q;
  }
  *value = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return q;
}

// Extent of a decimal number at p: digits, fraction, exponent.
size_t scan_decimal(std::string_view s, size_t p) {
  size_t q = skip_digits(s, p);
  if (sj_byte(s, q) == '.') q = skip_digits(s, q + 1);
  unsigned char e = sj_byte(s, q);
  if (e == 'e' || e == 'E') {
    size_t r = q + 1;
    if (sj_byte(s, r) == '+' || sj_byte(s, r) == '-') ++r;
    if (is_digit_byte(sj_byte(s, r))) q = skip_digits(s, r);
  }
  return q;
}

double convert_decimal(std::string_view s, size_t from, size_t to, bool negative) {
  char small[128];
  std::string big;
  size_t n = to - from;
  char* buf = small;
  if (n + 2 > sizeof small) {
    big.resize(n + 2);
    buf = big.data();
  }
  buf[0] = negative ? '-' : '+';
  std::memcpy(buf + 1, s.data() + from, n);
  buf[n + 1] = '\0';
  errno = 0;
  double d = std::strtod(buf, nullptr);
  if (std::isinf(d)) return negative ? -DBL_MAX : DBL_MAX;
  if (errno == ERANGE && std::fabs(d) < DBL_MIN) return 0;
  return d;
}

}  // namespace

double parse_number(std::string_view s, size_t* end) {
  if (end) *end = 0;
  if (sj_byte(s, 0) == 0) return 0;
  size_t p = skip_blanks(s, 0);
  bool negative = false;
  if (sj_byte(s, p) == '+' || sj_byte(s, p) == '-') {
    negative = sj_byte(s, p) == '-';
    ++p;
  }
  // 0b101, 0o17, 0d99, 0x1F: 32 bits read as a signed integer.
  if (sj_byte(s, p) == '0' && is_hex_byte(sj_byte(s, p + 2))) {
    int base = base_of_letter(sj_byte(s, p + 1));
    if (base && is_alpha_byte(sj_byte(s, p + 1))) {
      uint32_t u;
      size_t q = convert_radix(s, p + 2, base, &u);
      if (q > p + 2) {
        if (end) *end = q;
        double d = static_cast<int32_t>(u);
        return negative ? -d : d;
      }
    }
  }
  unsigned char c = sj_byte(s, p);
  if (is_digit_byte(c) || (c == '.' && is_digit_byte(sj_byte(s, p + 1)))) {
    size_t q = scan_decimal(s, p);
    if (end) *end = q;
    return convert_decimal(s, p, q, negative);
  }
  if (end) return 0;
  // A text that holds no number reads as the code of its first two bytes.
  return sj_byte(s, 0) * 256.0 + sj_byte(s, 1);
}

size_t format_number(double d, char* buf) {
  char tmp[40];
  int n = std::snprintf(tmp, sizeof tmp, "%.15g", d);
  const char* e = std::strchr(tmp, 'e');
  if (!e) {
    std::memcpy(buf, tmp, n + 1);
    return n;
  }
  // The exponent always has its sign and three digits.
  size_t mant = e - tmp;
  std::memcpy(buf, tmp, mant);
  char sign = e[1];
  int exp = std::atoi(e + 2);
  int m = std::snprintf(buf + mant, 40 - mant, "e%c%03d", sign, exp);
  return mant + m;
}

std::string format_number(double d) {
  char buf[48];
  return std::string(buf, format_number(d, buf));
}

double add_snapped(double a, double b) {
  double t = std::fabs(a) * 1e-14;
  double s = a + b;
  if (std::fabs(s) > t) return s;
  char ba[48], bb[48];
  size_t na = format_number(a, ba);
  size_t nb = format_number(b, bb);
  size_t end;
  double ra = parse_number(std::string_view(ba, na), &end);
  double rb = parse_number(std::string_view(bb, nb), &end);
  return ra + rb == 0 ? 0 : s;
}

int32_t to_int32(double d) {
  if (!std::isfinite(d)) return 0;
  d = std::trunc(d);
  if (d >= -9.2e18 && d <= 9.2e18) return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(d)));
  double m = std::fmod(d, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

int int16_arg(double d) {
  if (d >= -32767 && d <= 32767) return static_cast<int>(d);
  return 0;
}
