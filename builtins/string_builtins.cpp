#include "builtins/string_builtins.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "command/command_string.h"
#include "core/context.h"
#include "expr/calls.h"
#include "expr/evaluator.h"
#include "expr/value.h"
#include "sjis/sjis.h"

namespace {

// Bound of a result built by repetition when the caller set no limit of its
// own; keeps rep(rep(...)) from exhausting memory.
constexpr size_t kDefaultResultLimit = size_t{1} << 20;

bool nk(const Context& cx) { return cx.fmt.nkflag != 0; }

double put_count(std::string& out, long n) {
  out += std::to_string(n);
  return 0;
}

// A result of `bytes` more bytes must fit the evaluation buffer.
void check_room(Context& cx, const std::string& out, size_t bytes) {
  // A limit of 0 means that none was set. The bound is exclusive, so a result of exactly limit
  // bytes is refused too. Testing bytes by itself first turns away a huge request before it enters
  // the sum.
  size_t limit = cx.eval.limit_bytes ? cx.eval.limit_bytes : kDefaultResultLimit;
  if (bytes >= limit || out.size() + bytes >= limit) fatal_error(cx, "Eval buffer over");
}

// Cuts c bytes from byte b, clamped to the text.  The adjusted form never
// starts on a trail byte and never ends between the two bytes of a pair.
std::string_view cut(std::string_view t, long b, long c, bool adjusted) {
  long len = static_cast<long>(t.size());
  if (c < 0) c = 0;
  if (b < 0) b = 0;
  if (adjusted) {
    // The start moves back to the lead byte, so the whole character is kept: from byte 2 of 61 82
    // A0 62 the cut begins at byte 1. The end is then measured from the moved start, which is why
    // this step comes before the next one.
    if (b < len && sj_byte_type(t, static_cast<size_t>(b)) == 2) --b;
    // The end moves back, never forward: 2 bytes from byte 0 of 61 82 A0 62 would end on A0, so
    // only the 61 is returned. An end at or past the end of the text needs no check.
    if (c > 0 && b + c < len && sj_byte_type(t, static_cast<size_t>(b + c)) == 2) --c;
  }
  // substr throws when its position lies past the end, so such a start must be answered here with
  // the empty text.
  if (b >= len) return {};
  return t.substr(static_cast<size_t>(b), static_cast<size_t>(std::min(len - b, c)));
}

long text_len(std::string_view t) { return static_cast<long>(t.size()); }

// The count argument of the substring functions: without it, the length.
long count_arg(const BuiltinArgs& a) { return a.nargs < 3 ? text_len(a.text1) : a.int2; }

// The set argument of the span functions: omitted, the white-space set.
std::string_view set_arg(const BuiltinArgs& a) { return a.nargs < 2 ? kWhiteSet : a.text2; }

// Byte position of S in T as index searches, or kNpos.
size_t index_of(const Context& cx, const BuiltinArgs& a) {
  if (a.nargs < 2) return kNpos;
  if (nk(cx)) return a.text1.find(a.text2);
  return sj_find_str(a.text1, a.text2);
}

// Characters in the f bytes of a trailing run.
size_t trailing_chars(std::string_view t, size_t f) {
  // The min keeps the subtraction from wrapping below zero. For 78 2C 82 A0 82 A0 and a run of 4
  // bytes, counting starts at byte 2 and gives 2.
  return sj_count_n(t.substr(t.size() - std::min(f, t.size())), f);
}

std::string_view up_to_nul(std::string_view t) { return t.substr(0, sj_strlen(t)); }

// Copies t with every single-byte character mapped by f.
template <typename F>
void map_single_bytes(const Context& cx, std::string_view t, std::string& out, F f) {
  // Text after the first NUL is dropped from the result, unlike in the substring functions, which
  // treat NUL as an ordinary byte.
  t = up_to_nul(t);
  for (size_t p = 0; p < t.size();) {
    SjChar ch = sj_char_at(t, p, nk(cx));
    // Only single bytes go through f. A trail byte can have the value of a letter, and mapping it
    // would turn the pair into a different character.
    if (ch.len == 1)
      out.push_back(static_cast<char>(f(static_cast<unsigned char>(ch.code))));
    else
      out.append(t.substr(p, 2));
    p += ch.len;
  }
}

// Capitalises the first letter or digit of each word (every_word) or of the
// whole text.
void capitalise(const Context& cx, std::string_view t, std::string& out, bool every_word) {
  t = up_to_nul(t);
  // Starts true so that the first letter counts even without a blank before it. Once cleared, it
  // is set again only when every_word is true, which is what limits the other form to one capital.
  bool word_start = true;
  for (size_t p = 0; p < t.size();) {
    SjChar ch = sj_char_at(t, p, nk(cx));
    if (ch.len == 1) {
      unsigned char b = static_cast<unsigned char>(ch.code);
      // A digit uses up the word start as well, so "1st place" becomes "1st Place" and not "1St
      // Place".
      if (is_alnum_byte(b)) {
        if (word_start) b = ascii_upper(b);
        // Quotes leave the flag as it is: the s in "it's" stays small because the flag is already
        // false, while the q in a quoted word after a blank is raised because the blank set the
        // flag and the quote kept it.
        word_start = false;
      } else if (every_word && b != '\'' && b != '"') {
        word_start = true;
      }
      out.push_back(static_cast<char>(b));
    } else {
      // A two-byte character also leaves the flag alone, so a letter after a leading one is still
      // raised, but a letter that follows a letter and a pair is not.
      out.append(t.substr(p, 2));
    }
    p += ch.len;
  }
}

// strtol of a signed 32-bit long in the given radix (2..36): white space,
// a sign, "0x" for radix 16, then digits; clamped at the range.
double read_radix(std::string_view t, int radix) {
  if (radix < 2 || radix > 36) return 0;
  size_t p = skip_blanks(t, 0);
  bool neg = false;
  // The sign is read before p moves on; a plus is skipped and leaves neg false.
  if (sj_byte(t, p) == '+' || sj_byte(t, p) == '-') neg = sj_byte(t, p++) == '-';
  auto digit = [&](size_t q) {
    unsigned char b = sj_byte(t, q);
    // 99 lies above every permitted radix, so a byte that is neither digit nor letter ends the
    // number. Letters count from 10 in either case, which makes z 35.
    int d = is_digit_byte(b) ? b - '0' : is_alpha_byte(b) ? ascii_lower(b) - 'a' + 10 : 99;
    return d < radix ? d : -1;
  };
  // The prefix is skipped only when a hexadecimal digit follows it. A bare "0x" is therefore read
  // as the digit 0 and stops at the x.
  if (radix == 16 && sj_byte(t, p) == '0' && (sj_byte(t, p + 1) | 0x20) == 'x' && digit(p + 2) >= 0)
    p += 2;
  int64_t v = 0;
  // There is no length test here; the loop relies on sj_byte giving a non-digit past the end of
  // the text.
  for (int d; (d = digit(p)) >= 0; ++p) {
    v = v * radix + d;
    // Capping after each digit keeps v * radix + d far inside 64 bits however long the text is.
    // The cap is one above INT32_MAX so that a negated value can still reach INT32_MIN; the final
    // clamp brings the positive case down to 2147483647.
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
  }
  if (neg) v = -v;
  return static_cast<double>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

double put_number(std::string& out, double d) {
  out += format_number(d);
  return 0;
}

}  // namespace

// --- Lengths ---

double bi_jlen(Context&, const BuiltinArgs& a, std::string& out) {
  return put_count(out, static_cast<long>(sj_count_n(a.text1, a.text1.size())));
}

double bi_btom(Context&, const BuiltinArgs& a, std::string& out) {
  // A pair cut by the byte count is not counted: 1 byte of 82 A0 holds 0 characters. A negative
  // count is taken as 0.
  return put_count(out, static_cast<long>(sj_count_n(a.text1, std::max(a.int1, 0))));
}

double bi_mtob(Context&, const BuiltinArgs& a, std::string& out) {
  return put_count(out, static_cast<long>(sj_offset(a.text1, a.int1)));
}

// Answers with the length of the leading number and not with its value: "12.5kg" gives 4, and text
// without a number gives 0.
double bi_num(Context&, const BuiltinArgs& a, std::string& out) {
  size_t end = 0;
  parse_number(a.text1, &end);
  return put_count(out, static_cast<long>(end));
}

double bi_expr(Context& cx, const BuiltinArgs& a, std::string& out) {
  int m = a.nargs > 1 ? a.int1 : 0;
  int e = a.nargs > 1 ? m % 100 : 3;
  if (e < 0 || e == 4 || e > 5) return put_count(out, 0);
  if (e == 5) return put_count(out, static_cast<long>(word_end(cx, a.text1, 0)));
  // The user's mode: 0 a comma list, 1 an assignment, 2 and 3 a primary;
  // from 100 on, a malformed expression is reported.
  const EvalMode mode = e == 0   ? EvalMode::kCommaList
                        : e == 1 ? EvalMode::kAssignment
                                 : EvalMode::kPrimary;
  const ScanErrors errors = m >= 100 ? ScanErrors::kReport : ScanErrors::kSilentNone;
  return put_count(out, static_cast<long>(scan_expression(cx, a.text1, mode, errors)));
}

// --- Substrings ---

double bi_substr(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += cut(a.text1, a.int1, count_arg(a), !nk(cx));
  return 0;
}

double bi_rsubstr(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += cut(a.text1, text_len(a.text1) - a.int1, count_arg(a), !nk(cx));
  return 0;
}

double bi_bsubstr(Context&, const BuiltinArgs& a, std::string& out) {
  out += cut(a.text1, a.int1, count_arg(a), false);
  return 0;
}

double bi_brsubstr(Context&, const BuiltinArgs& a, std::string& out) {
  out += cut(a.text1, text_len(a.text1) - a.int1, count_arg(a), false);
  return 0;
}

double bi_jsubstr(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view t = a.text1;
  long s = std::max(a.int1, 0);
  long k = a.nargs >= 3 ? std::max(a.int2, 0) : static_cast<long>(sj_count_n(t, t.size())) - s;
  size_t b = sj_offset(t, s);
  size_t c = sj_offset(t.substr(b), k);
  out += cut(t, static_cast<long>(b), static_cast<long>(c), !nk(cx));
  return 0;
}

double bi_jrsubstr(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view t = a.text1;
  long s = std::max(a.int1, 0);
  long k = a.nargs >= 3 ? std::max(a.int2, 0) : s;
  size_t b = sj_offset(t, static_cast<long>(sj_count_n(t, t.size())) - s);
  size_t c = sj_offset(t.substr(b), k);
  out += cut(t, static_cast<long>(b), static_cast<long>(c), !nk(cx));
  return 0;
}

// --- Searching ---

double bi_index(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t p = index_of(cx, a);
  return put_count(out, p == kNpos ? -1 : static_cast<long>(p));
}

double bi_bindex(Context&, const BuiltinArgs& a, std::string& out) {
  size_t p = a.nargs < 2 ? kNpos : a.text1.find(a.text2);
  return put_count(out, p == kNpos ? -1 : static_cast<long>(p));
}

double bi_jindex(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t p = index_of(cx, a);
  // The byte position is turned into the number of characters before it, so x after one pair is at
  // 1 and not 2. The test for kNpos must come first, as kNpos is no byte count.
  return put_count(out, p == kNpos ? -1 : static_cast<long>(sj_count_n(a.text1, p)));
}

// --- Spans and trimming ---

double bi_strspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  return put_count(out, static_cast<long>(span_set(a.text1, set_arg(a), nk(cx))));
}

double bi_strcspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  return put_count(out, static_cast<long>(cspan_set(a.text1, set_arg(a), nk(cx))));
}

double bi_strrspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  return put_count(out, static_cast<long>(rspan_set(a.text1.size(), set_arg(a), a.text1, nk(cx))));
}

double bi_strrcspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  return put_count(out, static_cast<long>(rcspan_set(a.text1.size(), set_arg(a), a.text1, nk(cx))));
}

double bi_jstrspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t f = span_set(a.text1, set_arg(a), nk(cx));
  return put_count(out, static_cast<long>(sj_count_n(a.text1, f)));
}

double bi_jstrcspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t f = cspan_set(a.text1, set_arg(a), nk(cx));
  return put_count(out, static_cast<long>(sj_count_n(a.text1, f)));
}

double bi_jstrrspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t f = rspan_set(a.text1.size(), set_arg(a), a.text1, nk(cx));
  return put_count(out, static_cast<long>(trailing_chars(a.text1, f)));
}

double bi_jstrrcspn(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t f = rcspan_set(a.text1.size(), set_arg(a), a.text1, nk(cx));
  return put_count(out, static_cast<long>(trailing_chars(a.text1, f)));
}

double bi_ltrim(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += a.text1.substr(std::min(span_set(a.text1, set_arg(a), nk(cx)), a.text1.size()));
  return 0;
}

double bi_rtrim(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t f = rspan_set(a.text1.size(), set_arg(a), a.text1, nk(cx));
  out += a.text1.substr(0, a.text1.size() - std::min(f, a.text1.size()));
  return 0;
}

double bi_trim(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view t = a.text1;
  t = t.substr(std::min(span_set(t, set_arg(a), nk(cx)), t.size()));
  size_t f = rspan_set(t.size(), set_arg(a), t, nk(cx));
  out += t.substr(0, t.size() - std::min(f, t.size()));
  return 0;
}

// --- Case and characters ---

double bi_upr(Context& cx, const BuiltinArgs& a, std::string& out) {
  map_single_bytes(cx, a.text1, out, ascii_upper);
  return 0;
}

double bi_lwr(Context& cx, const BuiltinArgs& a, std::string& out) {
  map_single_bytes(cx, a.text1, out, ascii_lower);
  return 0;
}

double bi_cap(Context& cx, const BuiltinArgs& a, std::string& out) {
  capitalise(cx, a.text1, out, true);
  return 0;
}

double bi_cap1(Context& cx, const BuiltinArgs& a, std::string& out) {
  capitalise(cx, a.text1, out, false);
  return 0;
}

double bi_code(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view t = a.text1;
  long len = text_len(t);
  long m = a.int1;
  if (a.nargs == 2 && (m < 0 || m >= len)) return put_count(out, 0);
  if (a.nargs < 3) {
    if (m < 0) m = 0;
    size_t p = static_cast<size_t>(m);
    if (!nk(cx) && sj_byte_type(t, p) == 2) --p;
    unsigned char b = sj_byte(t, p), next = sj_byte(t, p + 1);
    if (!nk(cx) && is_lead(b) && is_trail(next) && p + 1 < t.size())
      return put_count(out, b << 8 | next);
    return put_count(out, b);
  }
  long n = a.int2 < 0 ? -a.int2 : a.int2;
  uint32_t v = 0;
  for (long i = 0; i < n; ++i) {
    long pos = a.int2 >= 0 ? m + i : m + n - 1 - i;
    unsigned char b = pos >= 0 && pos < len ? sj_byte(t, static_cast<size_t>(pos)) : 0;
    v = v << 8 | b;
  }
  return put_count(out, static_cast<int32_t>(v));
}

double bi_chr(Context& cx, const BuiltinArgs& a, std::string& out) {
  int32_t v = to_int32(a.num1);
  int count;
  bool big_endian = true;
  if (a.nargs < 2) {
    count = v < 256 ? 1 : 2;
    if (count == 2) {
      unsigned hi = static_cast<uint32_t>(v) >> 8 & 0xFF, lo = static_cast<uint32_t>(v) & 0xFF;
      if (!is_lead(static_cast<unsigned char>(hi)) || !is_trail(static_cast<unsigned char>(lo))) {
        v = jis_to_sj(static_cast<SjCode>(v & 0xFFFF));
        if (v == 0) return 0;
      }
    }
  } else {
    count = a.int2 < 0 ? -a.int2 : a.int2;
    big_endian = a.int2 >= 0;
  }
  check_room(cx, out, static_cast<size_t>(count));
  std::string bytes(static_cast<size_t>(count), '\0');
  for (int i = 0; i < count; ++i) {
    bytes[big_endian ? count - 1 - i : i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  out += bytes;
  return 0;
}

// --- Building ---

double bi_rep(Context& cx, const BuiltinArgs& a, std::string& out) {
  // Must come before the size is computed, since a negative count would become a huge unsigned
  // number.
  if (a.int1 <= 0 || a.text1.empty()) return 0;
  check_room(cx, out, a.text1.size() * static_cast<size_t>(a.int1));
  for (int i = 0; i < a.int1; ++i) out += a.text1;
  return 0;
}

double bi_fil(Context& cx, const BuiltinArgs& a, std::string& out) {
  size_t m = static_cast<size_t>(std::max(a.int1, 0));
  check_room(cx, out, m);
  // Empty text is filled with blanks. It has to be handled here, because the loop below could
  // never grow t from it.
  if (a.text1.empty()) {
    out.append(m, ' ');
    return 0;
  }
  std::string t;
  t.reserve(m + 1);
  while (t.size() <= m) t += a.text1.substr(0, m + 1 - t.size());
  // one byte past the cut tells whether the cut splits a pair
  if (m > 0 && !nk(cx) && sj_byte_type(t, m) == 2) --m;
  t.resize(m);
  out += t;
  return 0;
}

double bi_comma(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view t = a.text1;
  std::string_view sep = a.nargs < 2 ? std::string_view(",") : a.text2;
  long k = nk(cx) ? text_len(t) : static_cast<long>(sj_count_n(t, t.size()));
  long g = a.nargs < 3 ? 3 : a.int1;
  if (g == 0) g = 32767;
  check_room(cx, out, t.size() + static_cast<size_t>(k) * sep.size());
  size_t p = 0;
  for (long i = 0; i < k; ++i) {
    if (i > 0 && (g > 0 ? (k - i) % g == 0 : i % g == 0)) out += sep;
    size_t l = nk(cx) ? 1 : sj_offset(t.substr(p), 1);
    out += t.substr(p, l);
    p += l;
  }
  return 0;
}

double bi_strz(Context&, const BuiltinArgs& a, std::string& out) {
  out += up_to_nul(a.text1);
  return 0;
}

double bi_identity(Context&, const BuiltinArgs& a, std::string& out) {
  out += a.text1;
  return 0;
}

// --- Numeric readings ---

double bi_val(Context&, const BuiltinArgs& a, std::string& out) {
  int radix = a.nargs < 2 ? 0 : a.int1;
  if (radix == 0) {
    size_t end = 0;
    double d = parse_number(a.text1, &end);
    return put_number(out, end == 0 ? 0 : d);
  }
  return put_number(out, read_radix(a.text1, radix));
}

double bi_hex(Context&, const BuiltinArgs& a, std::string& out) {
  int radix = a.nargs < 2 || a.int1 == 0 ? 16 : a.int1;
  return put_number(out, read_radix(a.text1, radix));
}

double bi_sval(Context&, const BuiltinArgs& a, std::string&) { return a.num1; }

double bi_defined(Context& cx, const BuiltinArgs& a, std::string& out) {
  bool known = is_user_function(cx, a.text1) || is_statement_keyword(a.text1);
  return put_count(out, known ? 1 : 0);
}
