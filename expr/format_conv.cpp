// Format conversions: a conversion spec is checked and split into flags,
// width, precision and type, then the value is printed by type.
#include "expr/format_conv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/context.h"
#include "expr/value.h"
#include "sjis/numerals.h"
#include "sjis/sjis.h"

namespace {

// Widths and precisions beyond this cannot fit any evaluation buffer.
constexpr long kMaxWidth = 32767;

// The parts of a format after its percent sign.
struct Spec {
  std::string flags;      // of "-+ #"
  std::string body;       // flags, width and precision as written
  long width = 0;
  long precision = -1;    // -1: none
  bool after_flags = false;  // any character follows the flags
  bool valid = true;
};

// Splits from left to right, so "-08.3" gives flags "-", width 8 and precision 3. A leading zero
// is read as part of the width; the padding code recognises it later as the first character after
// the flags.
Spec parse_spec(std::string_view f) {
  Spec s;
  s.body.assign(f);
  size_t p = 0;
  while (p < f.size() && std::strchr("-+ #", f[p])) s.flags += f[p++];
  // Tells a written width of 0 from no width at all, which format_string needs.
  s.after_flags = p < f.size();
  size_t q = p;
  while (q < f.size() && is_digit_byte(static_cast<unsigned char>(f[q]))) {
    // Stopping at kMaxWidth + 1 keeps a long digit string from overflowing, yet leaves a value
    // that format_value's limit check still rejects.
    s.width = std::min(s.width * 10 + (f[q] - '0'), kMaxWidth + 1);
    ++q;
  }
  if (q < f.size() && f[q] == '.') {
    ++q;
    // A dot without digits means precision 0, not an absent precision.
    s.precision = 0;
    while (q < f.size() && is_digit_byte(static_cast<unsigned char>(f[q]))) {
      s.precision = std::min(s.precision * 10 + (f[q] - '0'), kMaxWidth + 1);
      ++q;
    }
  }
  // Anything left over makes the format invalid, as the q in "5q9" does.
  s.valid = q == f.size();
  return s;
}

bool has_flag(const Spec& spec, char c) { return spec.flags.find(c) != std::string::npos; }

// Pads a printed number (sign or prefix, then digits) to the width: spaces
// before, zeros after the sign and prefix, or spaces after with "-".
std::string pad_number(const Spec& spec, std::string_view sign, std::string_view digits,
                       bool zero_allowed) {
  std::string s;
  size_t len = sign.size() + digits.size();
  size_t fill = static_cast<long>(len) < spec.width ? spec.width - len : 0;
  bool left = has_flag(spec, '-');
  // The size comparison keeps the index inside body when nothing follows the flags.
  bool zero = zero_allowed && !left && spec.body.size() > spec.flags.size() &&
              spec.body[spec.flags.size()] == '0';
  if (!left && !zero) s.append(fill, ' ');
  // The sign goes out between the two kinds of fill: spaces must precede it and zeros must follow
  // it.
  s += sign;
  if (zero) s.append(fill, '0');
  s += digits;
  if (left) s.append(fill, ' ');
  return s;
}

// The exponent of a printed double gets its sign and three digits.
void widen_exponent(std::string& s) {
  // For example, 1.5e+04 has two exponent digits and becomes 1.5e+004. Text without an e, such as
  // inf or fixed notation, is left alone.
  size_t e = s.find_first_of("eE");
  if (e == std::string::npos || e + 2 >= s.size()) return;
  size_t digits = s.size() - (e + 2);
  if (digits < 3) s.insert(e + 2, 3 - digits, '0');
}

// The magnitude of d by type, with the alternate form when asked.
std::string print_magnitude(double d, char type, int prec, bool alt) {
  char buf[400];
  std::string big;
  int n = 0;
  auto print = [&](char* b, size_t size) {
    switch (type) {
      case 'e': return alt ? std::snprintf(b, size, "%#.*e", prec, d) : std::snprintf(b, size, "%.*e", prec, d);
      case 'E': return alt ? std::snprintf(b, size, "%#.*E", prec, d) : std::snprintf(b, size, "%.*E", prec, d);
      case 'f': return alt ? std::snprintf(b, size, "%#.*f", prec, d) : std::snprintf(b, size, "%.*f", prec, d);
      case 'g': return alt ? std::snprintf(b, size, "%#.*g", prec, d) : std::snprintf(b, size, "%.*g", prec, d);
      default: return alt ? std::snprintf(b, size, "%#.*G", prec, d) : std::snprintf(b, size, "%.*G", prec, d);
    }
  };
  n = print(buf, sizeof buf);
  if (n < 0) return {};
  // snprintf returns the length it needed without the terminator, so n equal to the buffer size
  // already means the text was cut.
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
  // The extra byte holds the terminator and is dropped after the second print.
  big.resize(n + 1);
  print(big.data(), big.size());
  big.resize(n);
  return big;
}

std::string print_double(const Spec& spec, char type, double d) {
  int prec = spec.precision >= 0 ? static_cast<int>(spec.precision) : 6;
  // signbit also catches negative zero, which a comparison with 0 would miss.
  bool negative = std::signbit(d);
  std::string digits = print_magnitude(negative ? -d : d, type, prec, has_flag(spec, '#'));
  widen_exponent(digits);
  std::string_view sign = negative ? "-" : has_flag(spec, '+') ? "+" : has_flag(spec, ' ') ? " " : "";
  // Infinities and NaN are padded with spaces even when the width starts with a zero.
  return pad_number(spec, sign, digits, std::isfinite(d));
}

// d, o, u, x, X on a 32-bit value.
std::string print_integer(const Spec& spec, char type, int32_t v) {
  bool negative = type == 'd' && v < 0;
  uint32_t mag = type == 'd' ? (negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v))
                             : static_cast<uint32_t>(v);
  char buf[40];
  int n = type == 'o'   ? std::snprintf(buf, sizeof buf, "%lo", static_cast<unsigned long>(mag))
          : type == 'x' ? std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(mag))
          : type == 'X' ? std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(mag))
                        : std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(mag));
  std::string digits(buf, n);
  if (spec.precision >= 0) {
    if (mag == 0 && spec.precision == 0) digits.clear();
    if (static_cast<long>(digits.size()) < spec.precision)
      digits.insert(0, spec.precision - digits.size(), '0');
  }
  std::string_view sign;  // always a literal
  if (type == 'd') {
    sign = negative ? "-" : has_flag(spec, '+') ? "+" : has_flag(spec, ' ') ? " " : "";
  } else if (has_flag(spec, '#')) {
    if (type == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    if ((type == 'x' || type == 'X') && mag != 0) sign = type == 'x' ? "0x" : "0X";
  }
  return pad_number(spec, sign, digits, spec.precision < 0);
}

}  // namespace

// Settles how many bytes of text to keep (k), then pads to the width around them.
size_t format_string(std::string_view fmt, char type, std::string_view text, bool nkflag,
                     std::string& out) {
  Spec spec = parse_spec(fmt);
  size_t n = text.size();
  bool left = spec.flags.find('-') != std::string::npos;
  size_t width = static_cast<size_t>(spec.width);
  bool zero = !left && width > 0 && fmt.size() > spec.flags.size() && fmt[spec.flags.size()] == '0';
  // Precision sets the limit if present. Otherwise type 'S', or no type with width 0, cuts at the
  // written width: "0" keeps nothing, while "" and "-" keep the whole text.
  size_t limit = n;
  if (spec.precision >= 0)
    limit = static_cast<size_t>(spec.precision);
  else if (type == 'S' || (type == 0 && width == 0))
    limit = spec.after_flags ? width : n;
  size_t k = n;
  if (n > limit) {
    k = limit;
    // A double-byte character is never split.
    if (!nkflag && k > 0 && sj_byte_type(text, k) == 2) --k;
  }
  // Computed after the cut is adjusted, so the byte given up is made good with fill.
  size_t fill = width > k ? width - k : 0;
  size_t before = out.size();
  if (left) {
    out.append(text.substr(0, k));
    out.append(fill, ' ');
  } else {
    out.append(fill, zero ? '0' : ' ');
    out.append(text.substr(0, k));
  }
  return out.size() - before;
}

std::string comma_group(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size() && !is_alnum_byte(static_cast<unsigned char>(text[i]))) {
    // Steps by whole characters, since the second byte of a pair can look like a letter and would
    // start the run too early.
    size_t n = sj_char_at(text, i, false).len;
    out.append(text.substr(i, n));
    i += n;
  }
  size_t run_end = i;
  while (run_end < text.size() && is_alnum_byte(static_cast<unsigned char>(text[run_end]))) ++run_end;
  for (size_t j = i; j < run_end; ++j) {
    // A comma goes where the characters left in the run are a multiple of three: 12345 gets one
    // before the 3. The j > i test keeps 123 from starting with one.
    if (j > i && (run_end - j) % 3 == 0) out += ',';
    out += text[j];
  }
  out.append(text.substr(run_end));
  return out;
}

// Takes the type letter off the spec, parses the rest and dispatches on the letter. Number types
// print from the parsed spec, while text-like types go through format_string with f, so f and spec
// must describe the same format.
size_t format_value(Context& cx, std::string_view spec_text, std::string_view text,
                    std::string& out) {
  bool nk = cx.fmt.nkflag != 0;
  std::string_view f = spec_text.substr(0, 50);
  // The type letter: the last character, when it is an ASCII letter.
  char type = 0;
  if (!f.empty()) {
    size_t last = 0;
    // Walks by character so that a double-byte character whose second byte looks like a letter is
    // not taken for a type.
    for (size_t i = 0; i < f.size(); i += sj_char_at(f, i, nk).len) last = i;
    unsigned char c = static_cast<unsigned char>(f[last]);
    if (last + 1 == f.size() && is_alpha_byte(c)) {
      type = static_cast<char>(c);
      f = f.substr(0, last);
    }
  }
  double number = type == 's' || type == 'S' ? 0 : parse_number(text);
  Spec spec = parse_spec(f);
  if (!spec.valid) {
    if (!cx.fmt.nowarn) {
      std::string s(spec_text);
      report_error(cx, "Invalid Format: %s", s.c_str());
    }
    // With warnings off, the bad format is emptied but the type stays: "5q9d" on 1 still prints 1.
    f = {};
    spec = parse_spec(f);
  }
  // This check ignores nowarn, and it runs before any padding is built.
  if (spec.width > kMaxWidth || spec.precision > kMaxWidth) fatal_error(cx, "Eval buffer over");
  size_t before = out.size();
  auto as_string = [&](std::string_view t, char ty = 0) { format_string(f, ty, t, nk, out); };
  switch (type) {
    case 0:
    case 's':
    case 'S': as_string(text, type == 'S' ? 'S' : type); break;
    case 'd':
    case 'o':
    case 'u':
    case 'x':
    case 'X': out += print_integer(spec, type, to_int32(number)); break;
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G': out += print_double(spec, type, number); break;
    case 'c': {
      // The code is cut to 16 bits. From 256 up it gives two bytes, high first, so 33440 becomes
      // 0x82 0xA0; below that, only the low byte.
      uint16_t code = static_cast<uint16_t>(to_int32(number));
      char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      as_string(code >= 256 ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1), 'c');
      break;
    }
    case 'a':
    case 'A':
      if (number >= 1 && number <= 26) {
        // Counts from the type letter itself, so 26 under 'A' gives Z. Numbers outside 1 to 26
        // print the original text.
        char letter = static_cast<char>(type + static_cast<int>(number) - 1);
        as_string(std::string_view(&letter, 1), 'c');
      } else {
        as_string(text, type);
      }
      break;
    case 'C': as_string(comma_group(text), 'C'); break;
    case 'O': as_string(ordinal(to_int32(number)), 'O'); break;
    case 'r':
    case 'R':
      if (number >= 1 && number <= 3999)
        as_string(roman(static_cast<long>(number), type == 'R'), type);
      else
        as_string(text, type);
      break;
    case 'k': as_string(kanji_digits(cx.width, text, nk), 'k'); break;
    default:
      if (!cx.fmt.nowarn) report_error(cx, "Unknown format type: %c", type);
      break;
  }
  return out.size() - before;
}
