#include "format/kinsoku.h"

#include <algorithm>
#include <cstring>

#include "core/context.h"
#include "core/scoped.h"
#include "format/composer.h"
#include "format/phrase_break.h"
#include "output/writer.h"
#include "sjis/sjis.h"

namespace {

// Builds a Shift_JIS text from character codes.
std::string codes_text(std::initializer_list<unsigned> codes) {
  std::string s;
  for (unsigned c : codes) {
    // Codes from 0x100 up are two-byte characters and go in lead byte first; smaller codes take
    // one byte.
    if (c >= 0x100) s += static_cast<char>(c >> 8);
    s += static_cast<char>(c & 0xFF);
  }
  return s;
}

bool is_search_blank(unsigned c) { return sj_is_blank(static_cast<SjCode>(c)); }

// Whether a split between `before` and `after` breaks a rule.
bool rejected(const Context& cx, unsigned before, unsigned after) {
  const FormatState& f = cx.fmt;
  if (f.kzflag && !is_search_blank(after)) return true;
  if (!f.khflag && is_half_width(cx, before) && is_half_width(cx, after) &&
      !is_search_blank(after))
    return true;
  if (is_search_blank(before)) return true;
  if (in_char_list(cx, kSetKm, before)) return true;
  if (in_char_list(cx, kSetKt, after) || in_char_list(cx, kSetKd, after)) return true;
  if (is_word_char(cx, before) && is_word_char(cx, after)) return true;
  if (f.kjflag && is_half_width(cx, before) && !is_half_width(cx, after)) return true;
  if (f.kkflag && !in_char_list(cx, kSetKt, before) && !in_char_list(cx, kSetKm, after)) return true;
  if (before == after && in_char_list(cx, kSetKu, before)) return true;
  return false;
}

// With kb: a split before blanks is no split when the character after them
// may not begin a line, for the blanks are dropped at the start of the
// carried part and that character would begin it.
bool closing_after_blanks(const Context& cx, int cur) {
  int c = cur;
  while (c < cx.line.xpos && is_search_blank(char_at_column(cx, c))) c = next_column(cx, c);
  if (c >= cx.line.xpos) return false;
  const unsigned first = to_ank(static_cast<uint16_t>(char_at_column(cx, c)));
  return in_char_list(cx, kSetKt, first) || in_char_list(cx, kSetKd, first);
}

// Whether the rules allow a split between the characters starting at
// columns prev and cur.
bool split_allowed(const Context& cx, int prev, int cur) {
  const FormatState& f = cx.fmt;
  const unsigned before = to_ank(static_cast<uint16_t>(char_at_column(cx, prev)));
  const unsigned after = to_ank(static_cast<uint16_t>(char_at_column(cx, cur)));
  return !rejected(cx, before, after) &&
         !(f.kbflag && is_search_blank(after) && closing_after_blanks(cx, cur));
}

int search_fast(Context& cx, int col, int limit);

// One walk to the left from col; 0 when no legal split exists right of bindent.
// With kw the split found may move on to a phrase boundary.
int search(Context& cx, int col) {
  const FormatState& f = cx.fmt;
  const OutputLine& L = cx.line;
  const int limit = L.breaklimit ? L.breaklimit : f.koflag ? f.width : f.width + 2;
  if (fast_layers(cx)) return search_fast(cx, col, limit);
  int cur = col;
  int prev = prev_column(cx, cur);
  while (cur > L.bindent) {
    if (cur <= limit && split_allowed(cx, prev, cur))
      return f.kwflag ? phrase_break(cx, cur, split_allowed) : cur;
    cur = prev;
    prev = prev_column(cx, cur);
  }
  return 0;
}

// The search with the relaxation cascade kk, kz, kh.
int search_relaxed(Context& cx, int col) {
  const int b = search(cx, col);
  if (b > cx.line.bindent) return b;
  FormatState& f = cx.fmt;
  if (f.kkflag) {
    ScopedValue off(f.kkflag, int16_t{0});
    return search_relaxed(cx, col);
  }
  if (f.kzflag) {
    ScopedValue off(f.kzflag, int16_t{0});
    return search_relaxed(cx, col);
  }
  if (!f.khflag) {
    ScopedValue on(f.khflag, int16_t{255});
    return search_relaxed(cx, col);
  }
  return 0;
}

}  // namespace

void set_default_kinsoku_lists(FormatState& fmt) {
  fmt.ktlist =
      codes_text({0xA4,   0xA1,   0x2C,   0x2E,   0x3B,   0x3A,   0xA5,   0x29,   0x5D,   0x7D,
                  0x3E,   0xA3,   0xDF,   0xDE,   0x21,   0x3F,   0x8141, 0x8142, 0x8143, 0x8144,
                  0x8147, 0x8146, 0x8145, 0x8149, 0x8148, 0x8166, 0x8168, 0x816A, 0x816C, 0x816E,
                  0x8170, 0x8172, 0x8174, 0x8184, 0x8176, 0x8178, 0x817A});
  fmt.kdlist.clear();
  fmt.kmlist = codes_text({0x28, 0x5B, 0x7B, 0x3C, 0xA2, 0x8165, 0x8167, 0x8169, 0x816B, 0x816D,
                           0x816F, 0x8171, 0x8173, 0x8183, 0x8175, 0x8177, 0x8179});
  fmt.kalist.clear();
  fmt.kilist = codes_text({0x2D,   0x2A,   0xA5,   0x8145, 0x8188, 0x8196, 0x8198, 0x8199, 0x819A,
                           0x819B, 0x819C, 0x819D, 0x819E, 0x819F, 0x81A0, 0x81A1, 0x81A2, 0x81A3,
                           0x81A4, 0x81A5, 0x81A6, 0x81E6, 0x81F4, 0x81F5, 0x81F6, 0x81F7});
  // Appends the 30 consecutive codes 0x8740 to 0x875D to the 26 listed above.
  for (unsigned c = 0x8740; c <= 0x875D; ++c) fmt.kilist += codes_text({c});
  fmt.kslist = codes_text({0x8141, 0x8142, 0x8143, 0x8144, 0x8168, 0x816A, 0x816C, 0x816E, 0x8170,
                           0x8172, 0x8174, 0x8176, 0x8178, 0x817A});
  fmt.kplist =
      codes_text({0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179});
}

bool in_list(std::string_view list, unsigned code) {
  if (code == 0) return false;
  // Most codes are in no list: a byte search for the single or trail byte
  // rejects them quickly.
  const unsigned char key = static_cast<unsigned char>(code & 0xFF);
  // A hit here proves nothing yet: 0x42 is found as the trail byte of 0x8142. The character-wise
  // sj_find below settles it.
  if (std::memchr(list.data(), key, list.size()) == nullptr) return false;
  return sj_find(list, static_cast<SjCode>(code)) != kNpos;
}

namespace {

const std::string& list_text(const FormatState& f, CharList list) {
  switch (list) {
    case kSetKt: return f.ktlist;
    case kSetKd: return f.kdlist;
    case kSetKm: return f.kmlist;
    case kSetKa: return f.kalist;
    case kSetKi: return f.kilist;
    case kSetKs: return f.kslist;
    case kSetKp: return f.kplist;
    case kSetKu: break;
  }
  return f.kulist;
}

// Marks the characters of the text as in_list reads it: a lead byte takes
// the next byte along whatever it is, and the text ends at a NUL.
void mark_list(std::array<uint8_t, 0x10000>& bits, std::string_view text, uint8_t bit) {
  for (size_t p = 0; p < text.size() && text[p] != 0;) {
    const auto b = static_cast<unsigned char>(text[p]);
    unsigned code = b;
    if (is_lead(b)) {
      if (p + 1 >= text.size() || text[p + 1] == 0) break;
      code = b << 8 | static_cast<unsigned char>(text[p + 1]);
      p += 2;
    } else {
      ++p;
    }
    bits[code] |= bit;
  }
}

// Builds the sets from the list texts in force.
const std::array<uint8_t, 0x10000>& rebuild_char_sets(const Context& cx) {
  const CharSets& sets = cx.fill.char_sets;
  const FormatState& f = cx.fmt;
  if (!sets.bits) sets.bits = std::make_unique<std::array<uint8_t, 0x10000>>();
  auto& bits = *sets.bits;
  bits.fill(0);
  for (CharList l : {kSetKt, kSetKd, kSetKm, kSetKa, kSetKi, kSetKs, kSetKp, kSetKu})
    mark_list(bits, list_text(f, l), l);
  bits[0] = 0;
  sets.generation = f.lists_generation;
  return bits;
}

// The sets of the lists in force, rebuilt when a list text has changed.
inline const std::array<uint8_t, 0x10000>& char_sets(const Context& cx) {
  const CharSets& sets = cx.fill.char_sets;
  if (sets.bits && sets.generation == cx.fmt.lists_generation) [[likely]]
    return *sets.bits;
  return rebuild_char_sets(cx);
}

}  // namespace

uint8_t char_lists(const Context& cx, unsigned code) {
  return code == 0 ? 0 : char_sets(cx)[static_cast<uint16_t>(code)];
}

bool in_char_list(const Context& cx, CharList list, unsigned code) {
  if (!fast_layers(cx)) return in_list(list_text(cx.fmt, list), code);
  return (char_lists(cx, code) & list) != 0;
}

namespace {

// Word characters by their class alone, before kalist.
bool word_char_by_class(const FormatState& fmt, unsigned c) {
  if (c < 0x100) return !fmt.kcflag && is_alnum_byte(static_cast<unsigned char>(c));
  if (fmt.knflag) return false;
  const SjCode s = static_cast<SjCode>(c);
  return sj_is_zen_alpha(s) || sj_is_zen_digit(s) || (c >= 0x839F && c <= 0x849E);
}

// --- The break search of the fast layers. ---
// The same walk and the same rules as search and split_allowed, with the
// characters decoded straight from the line buffer and every fact the rules
// ask of a character taken once, its list sets in one look-up.  A character
// of the user-defined area (its shape is the platform's) and the kb rule
// take the general tests.

// What the rules ask of one character (to_ank of the code at a column):
// its list sets in the low byte, then the facts below.
enum RuleFact : uint32_t {
  kFactBlank = 0x100,    // is_search_blank
  kFactHalf = 0x200,     // half width, outside the user-defined area
  kFactPrivate = 0x400,  // a code of the user-defined area
  kFactAnkWord = 0x800,  // a half-width letter or digit (a word character unless kc)
  kFactZenWord = 0x1000, // a full-width letter, digit, Greek or Cyrillic (unless kn)
  kFactWord = 0x2000,    // a word character under the settings in force
};

// The facts that depend on the code alone.
inline uint32_t code_facts(unsigned c) {
  uint32_t v = 0;
  if (c < 0x100) {
    if (is_search_blank(c)) v |= kFactBlank;
    v |= kFactHalf;
    if (is_alnum_byte(static_cast<unsigned char>(c))) v |= kFactAnkWord;
    return v;
  }
  if (c == 0x8140 || c == 0x8640) v |= kFactBlank;
  if (c >= 0x8540 && c <= 0x869E) v |= kFactHalf;
  if (is_private_code(c)) v |= kFactPrivate;
  const SjCode s = static_cast<SjCode>(c);
  if (sj_is_zen_alpha(s) || sj_is_zen_digit(s) || (c >= 0x839F && c <= 0x849E)) v |= kFactZenWord;
  return v;
}

struct RuleChar {
  unsigned code = 0;
  uint32_t facts = 0;
};

// The code at column c as char_at_column reads it (0 at or beyond xpos).
// (Kept inline by force: with the phrase breaker's use of it the compiler
// would call it from the break search too.)
[[gnu::always_inline]] inline unsigned line_code_at(const OutputLine& L, int c, bool nk) {
  if (c < 0 || c >= L.xpos) return 0;
  const int p = L.colpos[c];
  const unsigned char b1 = p + 1 < L.colpos[L.xpos] ? L.buf[p + 1] : 0;
  return sj_char_at(L.buf[p], b1, nk).code;
}

// prev_column of the composer.
inline int line_prev_column(const OutputLine& L, int c) {
  if (c <= 0) return c;
  int p = std::min(c, kColumnCount - 1) - 1;
  while (p > 0 && L.colpos[p - 1] == L.colpos[p]) --p;
  return p;
}

// The rules of one search: the tables and the settings, read once.
struct SearchRules {
  const std::array<uint8_t, 0x10000>& sets;
  uint32_t word_classes;  // the facts that make a word character (kc, kn), and kalist
  bool kz, kh, kj, kk, kb;
};

inline RuleChar rule_char(const SearchRules& r, unsigned raw) {
  // to_ank changes only the two-byte half-width codes 0x8540-0x8640.
  const unsigned c = raw >= 0x8540 && raw <= 0x8640 ? to_ank(static_cast<uint16_t>(raw)) : raw;
  // sets[0] is 0, as in_char_list says of 0.
  uint32_t v = code_facts(c) | r.sets[static_cast<uint16_t>(c)];
  if (v & r.word_classes) v |= kFactWord;
  return {c, v};
}

// rejected, for characters outside the user-defined area.
inline bool rejected_fast(const SearchRules& r, const RuleChar& before, const RuleChar& after) {
  const uint32_t b = before.facts, a = after.facts;
  const bool after_blank = a & kFactBlank;
  constexpr uint32_t kClosing = kSetKt | kSetKd;
  return (r.kz && !after_blank) | (!r.kh && (b & a & kFactHalf) && !after_blank) |
         ((b & kFactBlank) != 0) | ((b & kSetKm) != 0) | ((a & kClosing) != 0) |
         ((b & a & kFactWord) != 0) | (r.kj && (b & kFactHalf) && !(a & kFactHalf)) |
         (r.kk && !(b & kSetKt) && !(a & kSetKm)) | (before.code == after.code && (b & kSetKu));
}

// split_allowed between the characters starting at columns prev and cur.
inline bool split_allowed_fast(const Context& cx, const SearchRules& r, const RuleChar& before,
                               const RuleChar& after, int cur) {
  const bool rej = (before.facts | after.facts) & kFactPrivate
                       ? rejected(cx, before.code, after.code)
                       : rejected_fast(r, before, after);
  return !rej && !(r.kb && (after.facts & kFactBlank) && closing_after_blanks(cx, cur));
}

// The rules of the search in force.
inline SearchRules search_rules(const Context& cx) {
  const FormatState& f = cx.fmt;
  return {char_sets(cx),
          (f.kcflag ? 0u : uint32_t{kFactAnkWord}) | (f.knflag ? 0u : uint32_t{kFactZenWord}) |
              uint32_t{kSetKa},
          f.kzflag != 0,
          f.khflag != 0,
          f.kjflag != 0,
          f.kkflag != 0,
          f.kbflag != 0};
}

// split_allowed by the rules of the fast layers, for the candidates of the
// phrase breaker (which asks it of several splits a line).
bool split_allowed_by_facts(const Context& cx, int prev, int cur) {
  const FormatState& f = cx.fmt;
  const OutputLine& L = cx.line;
  const bool nk = f.nkflag;
  const unsigned before = line_code_at(L, prev, nk), after = line_code_at(L, cur, nk);
  // The common case first, as in the break search: two kana or kanji in
  // no list, which only kz and kk reject.
  if (!f.kzflag && !f.kkflag && is_plain_japanese(after) && is_plain_japanese(before)) {
    const auto& sets = char_sets(cx);
    if (sets[after] == 0 && sets[before] == 0) return true;
  }
  const SearchRules r = search_rules(cx);
  return split_allowed_fast(cx, r, rule_char(r, before), rule_char(r, after), cur);
}

int search_fast(Context& cx, int col, int limit) {
  const FormatState& f = cx.fmt;
  const OutputLine& L = cx.line;
  // The common case first: the split just before the overflowing character,
  // between two kana or kanji in no list, which only kz and kk reject.
  if (col > L.bindent && col <= limit && !f.kzflag && !f.kkflag) {
    const auto& sets = char_sets(cx);
    const unsigned after = line_code_at(L, col, f.nkflag);
    const unsigned before = line_code_at(L, line_prev_column(L, col), f.nkflag);
    if (is_plain_japanese(after) && is_plain_japanese(before) && sets[after] == 0 &&
        sets[before] == 0)
      return f.kwflag ? phrase_break(cx, col, split_allowed_by_facts) : col;
  }
  const SearchRules r = search_rules(cx);
  const bool nk = f.nkflag;
  int cur = col;
  int prev = line_prev_column(L, cur);
  RuleChar after = rule_char(r, line_code_at(L, cur, nk));
  while (cur > L.bindent) {
    const RuleChar before = rule_char(r, line_code_at(L, prev, nk));
    if (cur <= limit && split_allowed_fast(cx, r, before, after, cur))
      return f.kwflag ? phrase_break(cx, cur, split_allowed_by_facts) : cur;
    cur = prev;
    prev = line_prev_column(L, cur);
    after = before;
  }
  return 0;
}

}  // namespace

bool is_word_char(const FormatState& fmt, unsigned c) {
  return word_char_by_class(fmt, c) || in_list(fmt.kalist, c);
}

bool is_word_char(const FormatState& fmt, unsigned c, uint8_t lists) {
  return (lists & kSetKa) != 0 || word_char_by_class(fmt, c);
}

bool is_word_char(const Context& cx, unsigned c) {
  if (is_private_code(c)) {
    const Platform::PrivateShape shape = cx.sys.private_shape(static_cast<uint16_t>(c));
    if (shape.known && shape.columns <= 1 && shape.letter && !cx.fmt.kcflag) return true;
  }
  if (word_char_by_class(cx.fmt, c)) return true;
  if (!fast_layers(cx)) return in_char_list(cx, kSetKa, c);
  return c != 0 && (char_sets(cx)[static_cast<uint16_t>(c)] & kSetKa) != 0;
}

bool overflow_splits(Context& cx, unsigned c, int s) {
  const FormatState& f = cx.fmt;
  OutputLine& L = cx.line;
  if (L.xpos <= f.width) {
    L.hangflag = false;
    return false;
  }
  if (f.koflag || f.kxflag || L.hangflag || s > f.width) return true;
  const unsigned a = to_ank(static_cast<uint16_t>(c));
  bool closing;  // in ktlist and not in kdlist
  if (fast_layers(cx)) {
    const uint8_t sets = a == 0 ? 0 : char_sets(cx)[static_cast<uint16_t>(a)];
    closing = (sets & (kSetKt | kSetKd)) == kSetKt;
  } else {
    closing = in_char_list(cx, kSetKt, a) && !in_char_list(cx, kSetKd, a);
  }
  if (a == 0x20 || a == 0x8640 || a == 9 || a == 0x8140 || closing) {
    L.hangflag = true;
    return false;
  }
  return true;
}

int find_break(Context& cx, int col) {
  if (cx.fmt.kxflag) return col;
  if (fast_layers(cx)) {
    // The first search of the cascade, taken at once; when it finds no
    // split, the cascade begins with the same search again.
    const int first = search(cx, col);
    if (first > cx.line.bindent) return first;
  }
  const int b = search_relaxed(cx, col);
  return b > cx.line.bindent ? b : col;
}
