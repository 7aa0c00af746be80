// Backslash escapes, the string reader, quoting and unquoting.
#include "sjis/escape.h"

#include <cstdio>

#include "sjis/sjis.h"

namespace {

// The two strings run in parallel: the index of a letter here picks its byte in kEscapeBytes, so
// an entry must go in at the same place in both. The q at index 10 gives 0x22, the double quote.
constexpr std::string_view kEscapeLetters = "abfnrtvecsqy";
constexpr std::string_view kEscapeBytes = "\x07\x08\x0C\x0A\x0D\x09\x0B\x1B\x1C\x20\x22\x5C";

// Reads up to max_digits digits of the given base from s[pos]; *end gets the
// position after the digits consumed.  Octal reading consumes decimal digits
// but its value stops at the first 8 or 9.
unsigned read_digits(std::string_view s, size_t pos, int base, int max_digits, size_t* end) {
  unsigned v = 0;
  bool counting = true;
  int n = 0;
  for (; n < max_digits; ++n, ++pos) {
    unsigned char b = sj_byte(s, pos);
    if (base == 16 ? !is_hex_byte(b) : !is_digit_byte(b)) break;
    int d = hex_value(b);
    // The flag never comes back on: in octal "187" the 7 is consumed too, but the value stays 1.
    if (base == 8 && d >= 8) counting = false;
    if (counting) v = v * base + d;
  }
  *end = pos;
  return v;
}

void put_pair(std::string& out, unsigned hi, unsigned lo) {
  out.push_back(static_cast<char>(hi));
  out.push_back(static_cast<char>(lo));
}

// A hex escape's value above 0xFF: a Shift_JIS pair as it stands, else a
// JIS code.  False for a code that is neither (unless nowarn is set, when
// it gives two zero bytes).
bool put_kanji_code(const EscapeRules& rules, unsigned v, std::string* out) {
  unsigned hi = v >> 8 & 0xFF, lo = v & 0xFF;
  if (is_lead(static_cast<unsigned char>(hi)) && is_trail(static_cast<unsigned char>(lo))) {
    if (out) put_pair(*out, hi, lo);
    return true;
  }
  SjCode sj = jis_to_sj(static_cast<SjCode>(v));
  if (sj == 0 && !rules.nowarn) return false;
  if (out) put_pair(*out, sj >> 8, sj & 0xFF);
  return true;
}

}  // namespace

EscapeResult decode_escape(const EscapeRules& rules, std::string_view s, size_t pos,
                           std::string& out_text) {
  std::string* out = rules.noeval ? nullptr : &out_text;
  unsigned char b = sj_byte(s, pos);
  if (b == 0) return {pos, {}};  // a backslash at the end stands for nothing
  switch (b) {
    case 'S':
      if (out) put_pair(*out, 0x81, 0x40);
      return {pos + 1, {}};
    case '\n':
    case 'z':
      return {pos + 1, {}};
    case 'x':
    case 'X': {
      size_t start = pos + 1, end;
      unsigned v = read_digits(s, start, 16, b == 'x' ? 4 : 2, &end);
      if (end == start) return {start, {}};
      if (v > 0xFF) {
        if (!put_kanji_code(rules, v, out)) return {end, s.substr(start, end - start)};
      } else if (out) {
        out->push_back(static_cast<char>(v));
      }
      return {end, {}};
    }
    case 'o':
    case 'd': {
      size_t end;
      unsigned v = read_digits(s, pos + 1, b == 'o' ? 8 : 10, 3, &end);
      if (out) out->push_back(static_cast<char>(v & 0xFF));
      return {end, {}};
    }
    default:
      break;
  }
  if (is_digit_byte(b)) {
    size_t end;
    unsigned v = read_digits(s, pos, 10, 3, &end);
    if (out) out->push_back(static_cast<char>(v & 0xFF));
    return {end, {}};
  }
  if (size_t i = kEscapeLetters.find(static_cast<char>(b)); i != std::string_view::npos) {
    if (out) out->push_back(kEscapeBytes[i]);
    return {pos + 1, {}};
  }
  SjChar ch = sj_char_at(s, pos, rules.nkflag);
  if (out) out->append(s.substr(pos, ch.len));
  return {pos + ch.len, {}};
}

EscapeResult read_string(const EscapeRules& rules, int term, std::string_view s, size_t pos,
                         std::string& out) {
  bool quoted = false;
  bool write = !rules.noeval;
  for (;;) {
    unsigned char b = sj_byte(s, pos);
    if (b == 0) break;
    if (!quoted) {
      if (term == kStopAtBlank ? is_space_byte(b) : term > 0 && b == term) break;
    }
    if (b == '"' && term != '\'') {
      quoted = !quoted;
      ++pos;
      continue;
    }
    if (b == '\\') {
      EscapeResult r = decode_escape(rules, s, pos + 1, out);
      if (!r.bad_code.empty()) return r;
      pos = r.pos;
      continue;
    }
    SjChar ch = sj_char_at(s, pos, rules.nkflag);
    if (write) out.append(s.substr(pos, ch.len));
    pos += ch.len;
  }
  return {pos, {}};
}

std::string quote_text(std::string_view text, bool punct, bool nkflag) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (size_t p = 0; p < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[p]);
    unsigned char next = sj_byte(text, p + 1);
    // "??" would start a trigraph when the literal is read by a C compiler
    if (b == '?' && next == '?') {
      out += "\\?\\?";
      p += 2;
      continue;
    }
    if (b == '"' || b == '\\' || (punct && (b == ' ' || is_punct_byte(b)))) {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b == '\f' || b == '\n' || b == '\r' || b == '\t') {
      out.push_back('\\');
      out.push_back(b == '\f' ? 'f' : b == '\n' ? 'n' : b == '\r' ? 'r' : 't');
    } else if (!is_print_byte(b)) {
      // Lead bytes fail is_print_byte, so pairs arrive here and are copied whole, and a trail byte
      // of 0x5C is not escaped by itself.
      if (!nkflag && is_lead(b) && is_trail(next) && p + 1 < text.size()) {
        out.append(text.substr(p, 2));
        p += 2;
        continue;
      }
      // Which digits matter depends on the escape: decode_escape reads \0 as decimal and \x as
      // hexadecimal. So 0x1B before "a" needs the break, but NUL before "a" does not.
      bool digit_follows;
      if (b == 0) {
        out += "\\0";
        digit_follows = p + 1 < text.size() && is_digit_byte(next);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", b);
        out += buf;
        digit_follows = p + 1 < text.size() && is_hex_byte(next);
      }
      // close and reopen the literal so that the digit is not read into
      // the escape
      if (digit_follows) out += "\"\"";
    } else {
      out.push_back(static_cast<char>(b));
    }
    ++p;
  }
  out.push_back('"');
  return out;
}

EscapeResult unquote_text(const EscapeRules& rules, std::string_view text, std::string& out) {
  bool write = !rules.noeval;
  for (size_t p = 0; p < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[p]);
    if (b == '"') {
      ++p;
    } else if (b == '\\') {
      EscapeResult r = decode_escape(rules, text, p + 1, out);
      if (!r.bad_code.empty()) return r;
      p = r.pos;
    } else {
      SjChar ch = sj_char_at(text, p, rules.nkflag);
      if (write) out.append(text.substr(p, ch.len));
      p += ch.len;
    }
  }
  return {text.size(), {}};
}
