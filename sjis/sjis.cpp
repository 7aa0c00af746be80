// Shift_JIS character-aware string routines and scanners.
#include "sjis/sjis.h"

#include <cstring>

namespace {

// Length of the character at p by the pair rule of the string routines:
// 2 for a lead byte followed by anything but NUL, 0 for a lead byte at the
// end (the text ends there), else 1.  p must not be at the end.
size_t pair_len(std::string_view s, size_t p) {
  if (!is_lead(sj_byte(s, p))) return 1;
  // A result of 0 would leave a caller's position where it is, so a loop that adds it must break
  // on 0 first.
  return sj_byte(s, p + 1) != 0 ? 2 : 0;
}

SjCode pair_code(std::string_view s, size_t p, size_t len) {
  return len == 2 ? static_cast<SjCode>(sj_byte(s, p) << 8 | sj_byte(s, p + 1)) : sj_byte(s, p);
}

// Whether the character of len bytes at s[p] occurs in the set, both read by
// the pair rule: single bytes match single bytes, pairs match pairs.
bool in_set(std::string_view s, size_t p, size_t len, std::string_view set) {
  SjCode c = pair_code(s, p, len);
  for (size_t q = 0; sj_byte(set, q) != 0;) {
    size_t l = pair_len(set, q);
    if (l == 0) break;
    if (l == len && pair_code(set, q, l) == c) return true;
    q += l;
  }
  return false;
}

bool byte_in_set(unsigned char b, std::string_view set) {
  if (b == 0) return false;
  for (size_t q = 0; sj_byte(set, q) != 0; ++q)
    if (sj_byte(set, q) == b) return true;
  return false;
}

// Shared walk of the trailing-run scanners; `want_in` tells which kind of
// character belongs to the run.
size_t rspan_walk(size_t n, std::string_view set, std::string_view s, bool nkflag, bool want_in) {
  // d is the end of the part not yet examined, and the run is what lies between d and n.
  size_t d = n;
  while (d > 0) {
    size_t pos;
    if (nkflag) {
      pos = d - 1;
    } else {
      // Some byte values can be both lead and trail, so the last character cannot be found by
      // stepping back; it is found by counting from the start each time. For the bytes 61 82 A0
      // and d = 3 the count is 2, k is 1 and pos is 1. With no whole character k is -1, which
      // sj_advance takes as 0.
      long k = static_cast<long>(sj_count_n(s, d)) - 1;
      pos = sj_advance(s, k);
    }
    unsigned char b = sj_byte(s, pos);
    bool in;
    if (b == 0) {
      // NUL belongs to no set: it ends a run of members, and it is passed
      // over by a run of non-members.
      if (want_in) break;
      in = false;
    } else if (nkflag) {
      in = byte_in_set(b, set);
    } else {
      in = sj_find(set, sj_char_at(s, pos, false).code) != kNpos;
    }
    if (in != want_in) break;
    d = pos;
  }
  return n - d;
}

}  // namespace

SjCode jis_to_sj(SjCode jis) {
  unsigned h = jis >> 8, l = jis & 0xFF;
  if (h < 0x21 || h > 0x7E || l < 0x21 || l > 0x7E) return 0;
  // Two JIS rows share one lead byte: odd rows take trails 0x40 to 0x9E, with the step after 0x5F
  // skipping 0x7F, and even rows 0x9F to 0xFC. This must precede the change to h, whose parity it
  // tests. For 0x2422, l becomes 0xA0 and h then 0x82.
  if (h & 1)
    l += l <= 0x5F ? 0x1F : 0x20;
  else
    l += 0x7E;
  h = (h - 0x21) / 2 + 0x81;
  // Jumps over 0xA0 to 0xDF, which are not lead bytes.
  if (h > 0x9F) h += 0x40;
  return static_cast<SjCode>(h << 8 | l);
}

size_t sj_strlen(std::string_view s) {
  // An empty view may hold a null pointer, which memchr must not be given.
  if (s.empty()) return 0;
  const void* z = std::memchr(s.data(), 0, s.size());
  return z ? static_cast<size_t>(static_cast<const char*>(z) - s.data()) : s.size();
}

size_t sj_count(std::string_view s) {
  size_t count = 0;
  for (size_t p = 0; sj_byte(s, p) != 0; ++count) {
    size_t l = pair_len(s, p);
    if (l == 0) break;
    p += l;
  }
  return count;
}

size_t sj_count_n(std::string_view s, size_t n) {
  size_t count = 0, p = 0;
  while (n > 0 && sj_byte(s, p) != 0) {
    size_t l = pair_len(s, p);
    // a double-byte character cut by the budget is never counted
    if (l == 0 || l > n) break;
    p += l;
    n -= l;
    ++count;
  }
  return count;
}

size_t sj_offset(std::string_view s, long n) {
  size_t p = 0;
  for (; n > 0 && sj_byte(s, p) != 0; --n) {
    size_t l = pair_len(s, p);
    if (l == 0) break;
    p += l;
  }
  return p;
}

size_t sj_advance(std::string_view s, long n) { return sj_offset(s, n < 0 ? 0 : n); }

size_t sj_find(std::string_view s, SjCode c) {
  if (c == 0) return kNpos;
  for (size_t p = 0; sj_byte(s, p) != 0;) {
    size_t l = pair_len(s, p);
    if (l == 0) break;
    if (pair_code(s, p, l) == c) return p;
    p += l;
  }
  return kNpos;
}

size_t sj_find_last(std::string_view s, SjCode c) {
  if (c == 0) return sj_strlen(s);
  size_t found = kNpos;
  for (size_t p = 0; sj_byte(s, p) != 0;) {
    size_t l = pair_len(s, p);
    if (l == 0) break;
    if (pair_code(s, p, l) == c) found = p;
    p += l;
  }
  return found;
}

size_t sj_find_any(std::string_view s, std::string_view set) {
  for (size_t p = 0; sj_byte(s, p) != 0;) {
    size_t l = pair_len(s, p);
    if (l == 0) break;
    if (in_set(s, p, l, set)) return p;
    p += l;
  }
  return kNpos;
}

size_t sj_skip_set(std::string_view s, std::string_view set) {
  for (size_t p = 0; sj_byte(s, p) != 0;) {
    size_t l = pair_len(s, p);
    if (l == 0) break;
    if (!in_set(s, p, l, set)) return p;
    p += l;
  }
  return kNpos;
}

size_t sj_find_str(std::string_view s, std::string_view pat) {
  size_t L = sj_strlen(s), M = sj_strlen(pat);
  if (L == 0 || M == 0 || L < M) return kNpos;
  // L - M cannot wrap, because L < M has already returned, and the bound keeps memcmp inside the
  // text. Stepping by characters keeps a pattern "A" from matching the trail byte of 0x8341.
  for (size_t q = 0; q <= L - M;) {
    if (std::memcmp(s.data() + q, pat.data(), M) == 0) return q;
    size_t l = pair_len(s, q);
    if (l == 0) break;
    q += l;
  }
  return kNpos;
}

// The type of a byte depends on those before it, so the scan starts at 0 and prev carries the last
// type: 82 A0 41 gives 1, 2, 0. After a lead, a byte that is no trail gives -1, and the next byte
// starts afresh.
int sj_byte_type(std::string_view s, size_t n) {
  int prev = -1;
  for (size_t i = 0; i <= n; ++i) {
    unsigned char b = sj_byte(s, i);
    if (b == 0) return -1;
    if (prev == 1)
      prev = is_trail(b) ? 2 : -1;
    else if (is_lead(b))
      prev = 1;
    else
      prev = (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF) ? 0 : -1;
  }
  return prev;
}

size_t skip_blanks(std::string_view s, size_t pos) {
  while (pos < s.size() && is_space_byte(sj_byte(s, pos))) ++pos;
  return pos;
}

size_t trim_right(std::string& s) {
  // The overload below never returns more than the size, so this only shrinks s.
  s.resize(trim_right(s, 0, s.size()));
  return s.size();
}

size_t trim_right(std::string_view s, size_t start, size_t end) {
  if (end > s.size()) end = s.size();
  while (end > start && is_space_byte(sj_byte(s, end - 1))) --end;
  return end;
}

size_t scan_name(std::string_view s, size_t pos) {
  for (unsigned char b; (b = sj_byte(s, pos)) != 0 && (is_alnum_byte(b) || b == '_' || b == '$');)
    ++pos;
  return pos;
}

size_t scan_jname(std::string_view s, size_t pos, bool nkflag) {
  for (;;) {
    unsigned char b = sj_byte(s, pos);
    if (b == 0) break;
    // A trail byte such as 0x5C is not a name byte by itself, so testing it alone would cut a name
    // in mid-character.
    if (!nkflag && is_lead(b) && is_trail(sj_byte(s, pos + 1))) {
      pos += 2;
    } else if (b >= 0x80 || is_alnum_byte(b) || b == '_' || b == '$') {
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

// No bounds test is needed: sj_byte gives NUL past the view, which is not a digit.
size_t skip_digits(std::string_view s, size_t pos) {
  while (is_digit_byte(sj_byte(s, pos))) ++pos;
  return pos;
}

size_t skip_hex(std::string_view s, size_t pos) {
  while (is_hex_byte(sj_byte(s, pos))) ++pos;
  return pos;
}

size_t span_set(std::string_view s, std::string_view set, bool nkflag) {
  if (nkflag) {
    size_t p = 0;
    while (byte_in_set(sj_byte(s, p), set)) ++p;
    return p;
  }
  size_t p = sj_skip_set(s, set);
  // kNpos also comes back when a lead byte is cut off at the end; the run then counts that byte
  // too.
  return p == kNpos ? sj_strlen(s) : p;
}

size_t cspan_set(std::string_view s, std::string_view set, bool nkflag) {
  if (nkflag) {
    size_t p = 0;
    for (unsigned char b; (b = sj_byte(s, p)) != 0 && !byte_in_set(b, set);) ++p;
    return p;
  }
  size_t p = sj_find_any(s, set);
  return p == kNpos ? sj_strlen(s) : p;
}

// The set comes before s and both are views, so swapped arguments would still compile.
size_t rspan_set(size_t n, std::string_view set, std::string_view s, bool nkflag) {
  return rspan_walk(n, set, s, nkflag, true);
}

size_t rcspan_set(size_t n, std::string_view set, std::string_view s, bool nkflag) {
  return rspan_walk(n, set, s, nkflag, false);
}
