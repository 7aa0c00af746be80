#include "replace/matcher.h"

#include <string>
#include <vector>

#include "command/command_string.h"
#include "core/context.h"
#include "core/scoped.h"
#include "expr/evaluator.h"
#include "expr/text_conv.h"
#include "format/composer.h"
#include "format/fill.h"
#include "format/kinsoku.h"
#include "input/command_line.h"
#include "input/line_loop.h"
#include "input/reader.h"
#include "replace/decor.h"
#include "replace/definitions.h"
#include "sjis/sjis.h"
#include "sjis/width.h"
#include "system/error.h"

namespace {

// Steps the general matcher may take for one definition at one position;
// beyond it the definition does not match (patterns with many stars could
// otherwise take time exponential in the read-ahead).
constexpr long kMatchStepBudget = 200000;

// The command string that "~{" runs after saving the mode.
constexpr std::string_view kClearString =
    "w- f- a- sj- aj- ac- ar- ab- ai- af- as- ss- al- h- ip- ii- il-";

// NUL is not among them, so callers test for the end of the text separately.
bool is_line_end(unsigned char c) { return c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Space, tab, full-width blank, two-byte half-width blank.
bool is_wild_blank(unsigned c) { return c == 0x20 || c == 0x09 || c == 0x8140 || c == 0x8640; }

// Decides whether the key-0 bucket is worth trying for a character. 0x8260 lies in the first
// two-byte range and passes; 0x82A0 lies between the ranges and does not.
bool can_change_width(unsigned code) {
  if (code < 0x100) return !ascii_has(static_cast<unsigned char>(code), kAsciiCntrl);
  return (code >= 0x8140 && code <= 0x829D) || (code >= 0x8340 && code <= 0x839E) ||
         code > 0xEA9E;
}

// Closing brackets count too, so a double star hands them to skip_unit instead of stepping over
// them as plain characters.
bool is_unit_opener(unsigned char c) {
  return c == '[' || c == '(' || c == '{' || c == ']' || c == ')' || c == '}' || c == '"' ||
         c == '\'';
}

// One attempt of one definition against one text.
struct Matcher {
  Context& cx;
  // Both views are borrowed: the read-ahead and the search text must stay unchanged while the
  // attempt runs.
  std::string_view text;
  std::string_view pat;
  uint16_t flags;
  bool nk;
  // Where the whole match begins. A final star still standing here has consumed nothing, which
  // final_star treats specially.
  size_t start = 0;
  // Counts calls of match() over the whole recursion. Each attempt builds a new Matcher, so the
  // budget starts afresh for each definition.
  long steps = 0;

  // The matcher takes 0 as the end of the text, so a NUL inside the text also stops stars and
  // satisfies trailing anchors.
  unsigned char tb(size_t p) const { return sj_byte(text, p); }
  unsigned char pb(size_t p) const { return sj_byte(pat, p); }
  bool word_at(size_t p) const {
    SjChar c = sj_char_at(text, p, nk);
    return tb(p) != 0 && is_word_char(cx.fmt, c.code);
  }

  // Called only once the rest of the pattern has matched, while the recursion unwinds. Failed
  // branches therefore leave nothing behind, and the first wildcard ends on top of the stack.
  void push(size_t from, size_t to) { cx.repl.captures.emplace_back(text.substr(from, to - from)); }

  // Trailing anchors at p.
  bool trailing_ok(size_t p) const {
    if (tb(p) == 0) return true;
    // With anchors off, the match has to reach the end of the text, whatever flags the definition
    // carries.
    if (!cx.repl.anchor_switch) return false;
    // The first flag set in this order decides; the later ones are then not looked at.
    if (flags & kAnchorLineEnd) return is_line_end(tb(p));
    // The blanks are looked past but not consumed, because p is a local copy: "ab$$" on "ab", two
    // blanks and a line end still gives a length of 2.
    if (flags & kAnchorBlankEnd) {
      for (;;) {
        SjChar c = sj_char_at(text, p, nk);
        if (tb(p) == 0 || !is_wild_blank(c.code)) break;
        p += c.len;
      }
      return tb(p) == 0 || is_line_end(tb(p));
    }
    if (flags & kAnchorBlankAfter) return sj_is_blank(sj_char_at(text, p, nk).code);
    if (flags & kAnchorWordAfter) return !word_at(p);
    return true;
  }

  // Skips a bracketed or quoted expression; returns the position after it.
  size_t skip_unit(size_t p) {
    size_t n = scan_expression(cx, text.substr(p), EvalMode::kPrimary, ScanErrors::kSilentNone);
    return p + n;
  }

  // Span of a star at the end of the pattern, from p.
  bool final_star(bool twice, size_t p, size_t* end) {
    // Nothing follows the star to stop it, so the trailing anchor sets its extent. Without an
    // anchor it stays empty: "a*" on "abc" ends at 1 with an empty capture, while "*$" on "abc"
    // and a line end takes all three letters.
    size_t q = p;
    if (!cx.repl.anchor_switch) {
      while (tb(q) != 0) ++q;  // to the end of the text
    } else if (flags & (kAnchorLineEnd | kAnchorBlankEnd)) {
      while (tb(q) != 0 && !is_line_end(tb(q))) q += sj_char_at(text, q, nk).len;
    } else if (flags & kAnchorBlankAfter) {
      while (tb(q) != 0 && !sj_is_blank(sj_char_at(text, q, nk).code)) {
        q += sj_char_at(text, q, nk).len;
      }
    } else if (flags & kAnchorWordAfter) {
      while (word_at(q)) q += sj_char_at(text, q, nk).len;
    } else if (twice && is_unit_opener(tb(q))) {
      q = skip_unit(q);
      // The scanner made no progress at the very start, so the match would be empty.
      if (q == start) return false;
    }
    // A star that is the whole match must take at least one character, else the definition would
    // consume no input. "*" on "abc" takes "a"; at a line feed or the end of the text it fails.
    if (q == start) {
      if (tb(q) == 0 || tb(q) == '\n') return false;
      q += sj_char_at(text, q, nk).len;
    }
    if (!trailing_ok(q)) return false;
    push(p, q);
    *end = q;
    return true;
  }

  // Compares one literal character of the pattern at *pp with the text at
  // *tp under modes i and Z; advances both on success.
  bool fold_equal(size_t* pp, size_t* tp) {
    SjChar a = sj_char_at(pat, *pp, nk);
    SjChar b = sj_char_at(text, *tp, nk);
    // The end of the text matches no real pattern character; without this test the code would go
    // on to compare bytes beyond it.
    if (tb(*tp) == 0 && pb(*pp) != 0) return false;
    const bool icase = flags & kModeCase;
    bool ok = false;
    size_t pa = a.len, ta = b.len;
    if (a.code == b.code) {
      ok = true;
    } else if (a.len == 1 && b.len == 1) {
      ok = icase && ascii_upper(static_cast<unsigned char>(a.code)) ==
                        ascii_upper(static_cast<unsigned char>(b.code));
    } else if (a.len == 2 && b.len == 2) {
      // Mode i also folds full-width letters: 0x8281 in the pattern matches 0x8260 in the text.
      ok = icase && sj_zen_upper(a.code) == sj_zen_upper(b.code);
    } else if (flags & kModeWidth) {
      // One side single, the other double: the double one in half width.
      bool pat_single = a.len == 1;
      SjChar single = pat_single ? a : b;
      SjChar dbl = pat_single ? b : a;
      SjCode mark = 0;
      // A result of 0x100 or more means there is no half-width form to compare, and the characters
      // differ. For 0x834B the result is 0xB6, with 0xDE as the mark.
      SjCode h = han_voiced(cx.width, dbl.code, &mark);
      if (h < 0x100) {
        unsigned char x = static_cast<unsigned char>(h);
        unsigned char y = static_cast<unsigned char>(single.code);
        // Folding after the width change lets modes i and Z work together: "a" matches 0x8260,
        // whose half-width form is "A".
        if (icase) {
          x = ascii_upper(x);
          y = ascii_upper(y);
        }
        ok = x == y;
        // A voiced character in half width is two bytes, so the single side must hold the mark as
        // its next byte and advances by 2. Pattern 0x834B matches the text B6 DE with length 2,
        // but not B6 alone.
        if (ok && mark) {
          std::string_view side = pat_single ? pat : text;
          size_t after = (pat_single ? *pp : *tp) + 1;
          ok = sj_byte(side, after) == mark;
          if (ok) (pat_single ? pa : ta) += 1;
        }
      }
    }
    // On failure neither position has moved.
    if (!ok) return false;
    *pp += pa;
    *tp += ta;
    return true;
  }

  // The general matcher: end of the match of pat[pp..] at text[tp..], or npos.
  size_t match(size_t pp, size_t tp) {
    // Literals and blanks advance in the loop; a wildcard that captures recurses for the rest of
    // the pattern. Once the budget is spent, each further call fails at once and the whole attempt
    // unwinds.
    if (++steps > kMatchStepBudget) return kNpos;
    while (pp < pat.size()) {
      unsigned char c = pb(pp);
      // A wildcard is a NUL followed by its code byte. A NUL followed by anything else, or
      // standing last, is a literal NUL.
      if (c == 0 && pp + 1 < pat.size()) {
        unsigned char w = pb(pp + 1);
        switch (w) {
          case kWildOne: {
            if (tb(tp) == 0 || tb(tp) == '\n') return kNpos;
            // One character may be two bytes, so the step follows the character length.
            size_t n = sj_char_at(text, tp, nk).len;
            size_t r = match(pp + 2, tp + n);
            if (r != kNpos) push(tp, tp + n);
            return r;
          }
          case kWildStar:
          case kWildStarStar: {
            bool twice = w == kWildStarStar;
            // With no pattern left there is nothing to search for, and the trailing anchor decides
            // the length.
            if (pp + 2 >= pat.size()) {
              size_t end;
              return final_star(twice, tp, &end) ? end : kNpos;
            }
            // Tries the shortest span first and lengthens it by one character at a time. "a*c" on
            // "abbcd" fails with q at 1 and 2, matches at 3, captures "bb" and ends at 4.
            for (size_t q = tp;;) {
              size_t r = match(pp + 2, q);
              if (r != kNpos) {
                push(tp, q);
                return r;
              }
              // Without this test the loop would still walk to the end of the line, calling a
              // match() that can no longer succeed.
              if (steps > kMatchStepBudget) return kNpos;
              if (tb(q) == 0 || tb(q) == '\n') return kNpos;
              // A double star steps over a bracketed or quoted expression as one unit, so the rest
              // of the pattern is not tried inside it.
              if (twice && is_unit_opener(tb(q))) {
                size_t nq = skip_unit(q);
                // No progress means the loop would stay at q forever.
                if (nq <= q) return kNpos;
                q = nq;
              } else {
                q += sj_char_at(text, q, nk).len;
              }
            }
          }
          case kWildBlanks:
          case kWildBlanks1: {
            // Even the form that accepts zero blanks needs some text after it: it fails at the end
            // of the text.
            if (tb(tp) == 0) return kNpos;
            size_t q = tp;
            for (;;) {
              SjChar ch = sj_char_at(text, q, nk);
              if (tb(q) == 0 || !is_wild_blank(ch.code)) break;
              q += ch.len;
            }
            // This form needs at least one blank: "a  b" rejects "ab", which "a b" accepts.
            if (w == kWildBlanks1 && q == tp) return kNpos;
            // The whole run is taken with no backtracking and no capture, so blanks do not shift
            // the numbers of the other wildcards.
            tp = q;
            pp += 2;
            continue;
          }
          default:
            break;
        }
      }
      if (c == 0) {
        // A NUL of the pattern matches a NUL of the text.
        if (tp >= text.size() || text[tp] != 0) return kNpos;
        ++pp;
        ++tp;
        continue;
      }
      // Without folding, bytes are compared one by one; fold_equal needs whole characters, as the
      // two sides may differ in length.
      if (!(flags & (kModeCase | kModeWidth))) {
        if (tp >= text.size() || static_cast<unsigned char>(text[tp]) != c) return kNpos;
        ++pp;
        ++tp;
        continue;
      }
      if (!fold_equal(&pp, &tp)) return kNpos;
    }
    return trailing_ok(tp) ? tp : kNpos;
  }
};

// Leading anchors against the character state of the line loop.
bool leading_ok(const Context& cx, uint16_t flags) {
  const LoopState& f = cx.loop;
  if ((flags & kAnchorLineStart) && !f.solflag) return false;
  if ((flags & kAnchorParaStart) && !f.sol2flag) return false;
  if ((flags & kAnchorBlankBefore) && !(f.prevc >= 0 && sj_is_blank(static_cast<SjCode>(f.prevc)))) {
    return false;
  }
  if ((flags & kAnchorWordBefore) && f.prevc > 0 &&
      is_word_char(cx.fmt, static_cast<unsigned>(f.prevc))) {
    return false;
  }
  return true;
}

// Expands a replacement with the captures as the numbered arguments: %0 the
// whole match (top of the stack), %1 the first wildcard, and so on.
std::string expand_with_captures(Context& cx, std::string_view repl) {
  // The stack is turned round: after "a*c*e" matched "abcde" it holds "d", "b", "abcde" from the
  // bottom, so %0 is "abcde", %1 is "b" and %2 is "d".
  std::vector<std::string> args(cx.repl.captures.rbegin(), cx.repl.captures.rend());
  ArgumentScope scope(cx.eval, std::move(args), true);
  return expand_alloc(cx, false, repl);
}

// The replacement cut or padded with spaces to n bytes, never splitting a
// double-byte character.
std::string fit_to(std::string_view s, size_t n, bool nk) {
  std::string out;
  size_t p = 0;
  while (p < s.size()) {
    SjChar c = sj_char_at(s, p, nk);
    // A two-byte character that would pass n is dropped whole and spaces fill the gap: two such
    // characters cut to 3 bytes give one character and one space. This also keeps p within n, so
    // the padding count cannot wrap.
    if (p + c.len > n) break;
    p += c.len;
  }
  out.assign(s.substr(0, p));
  out.append(n - out.size(), ' ');
  return out;
}

// With pnflag set the codes are dropped, yet callers still update the decoration state.
void add_code_to_line(Context& cx, std::string_view code) {
  if (!cx.fmt.pnflag && !code.empty()) put_codes(cx, code);
}

// The percent item after "~%": expanded and read in its place.  Its end is
// found first, and the rest of the line goes back before the item is
// evaluated, so that what the item reads or pushes back meets the input as
// it stands after the item.
void expand_inline_percent(Context& cx) {
  size_t n = read_ahead(cx, 1, kAheadToLineEnd);
  size_t end = scan_percent_item(cx, input_line(cx.in).substr(0, n));
  std::string item = take_ahead(cx, end);
  size_t used = 0;
  std::string expansion = expand_percent_alloc(cx, item, &used);
  unread_text(cx, expansion);
  // No item followed: the percent sign itself comes back and is taken
  // literally, else a definition matching it would be applied to it forever.
  if (end == 0 && expansion == "%") cx.in.literal_next = true;
}

// What a typed definition does once it matched.
void act_by_type(Context& cx, const CodeCopy& def, bool at_line_start) {
  const OutputLine& line = cx.line;
  switch (def.type) {
    case kTypea:
      apply_decoration(cx, def);
      if (line.prefix) {
        begin_text(cx);
        return;
      }
      if (cx.fmt.sjflag && cx.fmt.keflag &&
          (cx.loop.prevc == 0x20 || cx.loop.prevc == 0x8640)) {
        int next = read_char(cx);
        unread_char(cx, next);
        if (next > 0 && is_sentence_end(cx, static_cast<unsigned>(next))) put_char(cx, 0x20);
      }
      add_code_to_line(cx, def.repl);
      return;
    case kTypew:
    case kTypev:
    case kTypeq:
    case kTypeh:
      apply_decoration(cx, def);
      if (!line.prefix) add_code_to_line(cx, def.repl);
      return;
    case kTypeA:
    case kTypeW:
    case kTypeV:
    case kTypeQ:
    case kTypeH:
      apply_decoration(cx, def);
      add_code_to_line(cx, def.repl);
      restart_codes(cx, def.repl);
      add_code_to_line(cx, cx.decor.code);
      return;
    case kTypeR: {
      if (!line.prefix) {
        static constexpr TypeList kEnds[] = {kListA, kListW, kListV, kListQ, kListH};
        for (int k = kDecorA; k <= kDecorH; ++k) {
          if (!cx.decor.lists[k]) continue;
          list_codes_pairs(cx, cx.decor.lists[k], cx.decor.types[kEnds[k]]);
          add_code_to_line(cx, cx.decor.code);
        }
        add_code_to_line(cx, def.repl);
      }
      apply_decoration(cx, def);
      return;
    }
    case kTypeN:
    case kTypef:
    case kTypeF:
    case kTypeT:
    case kTypeL:
    case kTypeP:
    case kTyper:
    case kTypek:
    case kTypeK:
    case kTypej:
    case kTypeJ:
      apply_decoration(cx, def);
      add_code_to_line(cx, def.repl);
      return;
    case kTypeDot:
      execute_command_line(cx, at_line_start);
      return;
    case kTypeSlash:
      set_following_indent(cx, line.xpos, true);
      return;
    case kTypeGreater:
      add_mark(cx, line.xpos, kMarkLeft);
      return;
    case kTypeLess:
      add_mark(cx, line.xpos, kMarkRight);
      return;
    case kTypeBackslash:
      begin_text(cx);
      cx.in.literal_next = true;
      return;
    case kTypePercent:
      begin_text(cx);
      expand_inline_percent(cx);
      return;
    case kTypeBar:
      flush_line(cx);
      return;
    case kTypeOpen:
      push_mode(cx, -1);
      run_command_string(cx, kClearString);
      return;
    case kTypeClose:
      pop_mode(cx, -1);
      return;
    default:
      return;
  }
}

// Applies the definition that matched len bytes of the read-ahead.
void apply_match(Context& cx, const ReplaceDef& def, size_t len) {
  std::string_view ahead = input_line(cx.in);
  const bool starts_lf = sj_byte(ahead, 0) == '\n';
  const bool ends_lf = sj_byte(ahead, len ? len - 1 : 0) == '\n';
  // 1. The rest of the read-ahead goes back; the match is consumed.
  if (starts_lf) update_input_line(cx);
  std::string matched = take_ahead(cx, len);
  // A copy: the commands of a command line may change or delete the definition.
  CodeCopy code{def.repl, static_cast<uint16_t>(def.flags & ~kModeExpand), def.type, def.number};
  const uint16_t flags = def.flags;
  bool lf_end = ends_lf;
  // 3. Mode E.
  if (flags & kModeExpand) {
    cx.repl.captures.push_back(matched);
    // The definition is current while its replacement is expanded or run,
    // so that it never matches there.
    ScopedValue current(cx.repl.current, &def);
    code.repl = expand_with_captures(cx, std::string(code.repl));
  }
  // 4. Mode s.
  if (flags & kModeFit) code.repl = fit_to(code.repl, len, cx.fmt.nkflag != 0);
  // 5. The captures are spent; the matched character is not kept.
  cx.repl.captures.clear();
  give_up_current(cx.loop);
  // 6. The replacement acts: by its type, read again (mode R), or run with replacements off.
  if (code.type != 0) {
    if (code.type == kTypeDot) lf_end = true;
    act_by_type(cx, code, (flags & kAnchorLineStart) != 0);
  } else if (flags & kModeRescan) {
    ScopedValue current(cx.repl.current, &def);
    run_text(cx, code.repl);
  } else {
    ScopedValue keep(cx.fmt.rflag, int16_t{0});
    run_text(cx, code.repl);
  }
  // 7. The loop goes on after the match, at a line start when it ended one.
  resume_after_match(cx.loop, lf_end);
}

// Tries the definitions of one bucket at the current character; true when
// one was applied.
bool try_bucket(Context& cx, const DefBucket& bucket) {
  unread_char(cx, cx.loop.curc);
  size_t n = static_cast<size_t>(bucket.lookahead);
  unsigned options = 0;
  if ((bucket.bflags & 0x03) == 0x03) n = static_cast<size_t>(cx.fmt.besize);
  if (bucket.bflags & 0x02) options |= kAheadToLineEnd;
  if (bucket.bflags & 0x01) options |= kAheadPastLineEnds;
  size_t got = read_ahead(cx, n, options);
  std::string_view text = input_line(cx.in).substr(0, got);
  cx.repl.anchor_switch = true;
  cx.repl.captures.clear();
  for (const auto& def : bucket.defs) {
    size_t len = 0;
    if (match_definition(cx, text, *def, &len)) {
      apply_match(cx, *def, len);
      return true;
    }
    cx.repl.captures.clear();
  }
  unread_from(cx, 0);
  take_as_current(cx.loop, read_char(cx));
  cx.repl.captures.clear();
  return false;
}

}  // namespace

bool match_definition(Context& cx, std::string_view text, const ReplaceDef& def, size_t* len) {
  const uint16_t flags = def.flags;
  if (cx.repl.anchor_switch) {
    if (flags & kModeSymbol) return false;
    if (!leading_ok(cx, flags)) return false;
  }
  if (&def == cx.repl.current) return false;
  Matcher m{cx, text, def.search, flags, cx.fmt.nkflag != 0};
  if (!(flags & (kModeWidth | kModeWild | kModeCase))) {
    const std::string& s = def.search;
    if (text.size() < s.size() || text.compare(0, s.size(), s) != 0) return false;
    if (!m.trailing_ok(s.size())) return false;
    *len = s.size();
    return true;
  }
  size_t end = m.match(0, 0);
  if (end == kNpos || end == 0) {
    return false;
  }
  *len = end;
  return true;
}

namespace {

[[gnu::noinline]] bool run_command_character(Context& cx) {
  give_up_current(cx.loop);
  execute_command_line(cx, true);
  begin_input_line(cx.loop);
  return true;
}

[[gnu::noinline]] bool try_buckets(Context& cx, const DefBucket* own, const DefBucket* zero,
                                   unsigned key, int curc) {
  if (own && try_bucket(cx, *own)) return true;
  if (zero && (key == 0 || (zero->bflags & 0x02) || can_change_width(static_cast<unsigned>(curc)))) {
    if (try_bucket(cx, *zero)) return true;
  }
  return false;
}

}  // namespace

bool apply_replacements(Context& cx) {
  const int curc = cx.loop.curc;
  // The second command character, at line starts.
  if (cx.loop.solflag && curc > 0 && curc == cx.fmt.mcmddot && cx.fmt.mcmddot != 255 &&
      !cx.fmt.bflag) {
    return run_command_character(cx);
  }
  if (curc < 0) return false;
  // One look-up in the index of first bytes; most characters stop here.
  const DefList& list = cx.repl.main;
  unsigned key = curc < 0x100 ? ascii_upper(static_cast<unsigned char>(curc))
                              : static_cast<unsigned>(curc) >> 8;
  const DefBucket* own = key != 0 ? list.by_key[key] : nullptr;
  const DefBucket* zero = list.by_key[0];
  if (!own && !zero) return false;
  return try_buckets(cx, own, zero, key, curc);
}

bool lookup_symbol(Context& cx, std::string_view text, SymbolUse use) {
  clear_code_buffer(cx);
  struct Anchors {
    Context& cx;
    ~Anchors() { cx.repl.anchor_switch = true; }
  } anchors{cx};
  cx.repl.anchor_switch = false;
  unsigned key = ascii_upper(sj_byte(text, 0));
  const ReplaceDef* found = nullptr;
  for (const DefList* list : {&cx.repl.symbols, &cx.repl.main}) {
    for (const DefBucket* b : {list->by_key[key], key ? list->by_key[0] : nullptr}) {
      if (!b) continue;
      for (const auto& def : b->defs) {
        size_t len = 0;
        cx.repl.captures.clear();
        if (match_definition(cx, text, *def, &len) && len == text.size()) {
          found = def.get();
          break;
        }
      }
      if (found) break;
    }
    if (found) break;
  }
  if (!found) {
    cx.repl.captures.clear();
    return false;
  }
  CodeCopy code{found->repl, static_cast<uint16_t>(found->flags & ~kModeExpand), found->type,
                found->number};
  if (found->flags & kModeExpand) {
    cx.repl.captures.emplace_back(text);
    ScopedValue current(cx.repl.current, found);
    code.repl = expand_with_captures(cx, std::string(code.repl));
  }
  cx.repl.captures.clear();
  if (code.repl.size() >= kCodeBufferBytes) fatal_error(cx, "Code buffer over");
  cx.decor.code = code.repl;
  if (use != SymbolUse::kCode) {
    apply_decoration(cx, code);
    if (use == SymbolUse::kDecorateAndRun &&
        (code.type == kTypea || code.type == kTypew || code.type == kTypev || code.type == kTypeq ||
         code.type == kTypeh || code.type == kTypek)) {
      clear_code_buffer(cx);
    }
  }
  return true;
}
