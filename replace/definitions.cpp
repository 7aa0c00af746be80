#include "replace/definitions.h"

#include <cstdio>
#include <cstring>

#include "command/command_string.h"
#include "core/context.h"
#include "command/format_state.h"
#include "command/parameters.h"
#include "expr/escapes.h"
#include "sjis/sjis.h"
#include "system/error.h"

// Each entry is a search text, an empty replacement and a type character as its mode. The slash,
// backslash and braces are escaped in the search texts, as a plain "/" would end the text and a
// plain "}" at its end would be compiled as an anchor.
const char kDefaultEmbeddedOn[] =
    "r/^.//./~.//./~%//%/~>//>/~<//</~\\///\\//~\\\\//\\\\/~|//|/~\\{//{/~\\}//}";
// Holds the same search texts with mode "-". A deletion has to compile to the same bytes and
// anchors as the definition it removes, so a change to one string needs the same change in the
// other.
const char kDefaultEmbeddedOff[] =
    "r/^.//-/~.//-/~%//-/~>//-/~<//-/~\\///-/~\\\\//-/~|//-/~\\{//-/~\\}//-";

void set_default_embedded_strings(FormatState& fmt) {
  fmt.eson = kDefaultEmbeddedOn;
  fmt.ecoff = kDefaultEmbeddedOff;
}

namespace {

// Type code of a type letter, 0 for none.
uint8_t type_of_letter(unsigned char c) {
  // The position in this string plus one is the type code, so 'N' gives 1, 'a' gives 2 and '}'
  // gives 31. The order has to agree with the `kType` constants; moving a letter changes the
  // codes.
  static constexpr char kLetters[] = "NaAwWvVqQhHfFTLPrRkKjJ./><\\%|{}";
  const char* p = std::strchr(kLetters, c);
  // `strchr` also finds the terminating zero of the string, so a zero byte would come out as type
  // 32 without the first test.
  if (c == 0 || !p) return 0;
  return static_cast<uint8_t>(p - kLetters + 1);
}

// Mode bits of a mode letter, 0 for none.
uint16_t mode_of_letter(unsigned char c) {
  switch (c) {
    case '-': return kModeDelete;
    case 'Z': return kModeWidth;
    case 's': return kModeFit;
    case 'E': return kModeExpand;
    case 'm': return kModeRescan;
    case 'i': return kModeCase;
    case 'S': return kModeSymbol;
    case 'I': return kModeCase | kModeWidth;
    case 'M': return kModeRescan | kModeExpand;
    default: return 0;
  }
}

// A code that can take the other width (mode Z key 0, bucket choice).
bool can_change_width(unsigned code) {
  if (code < 0x100) return !ascii_has(static_cast<unsigned char>(code), kAsciiCntrl);
  // For example 0x8260 lies in the first range and can change width, while 0x889F lies in none of
  // them and keeps its lead byte as the key.
  return (code >= 0x8140 && code <= 0x829D) || (code >= 0x8340 && code <= 0x839E) ||
         code > 0xEA9E;
}

// Only the key is folded. "ab" and "Ab" share bucket 41 but stay two definitions, because
// `compare_defs` compares the bytes as they are.
unsigned char fold_key(unsigned char b) { return ascii_upper(b); }

// Order of two definitions: texts over the shorter length, then length,
// then the low nine flag bits.
int compare_defs(std::string_view a, uint16_t fa, std::string_view b, uint16_t fb) {
  // When one text is a prefix of the other the longer one is greater. As buckets are kept in
  // descending order, "abc" is stored ahead of "ab" and the shorter text does not hide it.
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // The nine bits are the anchors and mode S. Other modes do not tell definitions apart, so
  // "ab/x/i" replaces an earlier "ab/y/".
  unsigned la = fa & 0x1FF, lb = fb & 0x1FF;
  if (la != lb) return la < lb ? -1 : 1;
  return 0;
}

// Removes the first copy that is the same decoration from one code list.
void drop_copy(CodeList& list, const CodeCopy& c) { list = remove_same(list, c); }

void register_type(Context& cx, const ReplaceDef& def) {
  CodeCopy copy{def.repl, def.flags, def.type, def.number};
  // Types from `kTypek` to `kTypeJ` keep one code: the list is started afresh instead of extended.
  if (def.type >= kTypek && def.type <= kTypeJ) {
    *type_list_of(cx, def.type) = push_code(nullptr, copy);
  } else if (CodeList* list = type_list_of(cx, def.type)) {
    // Only the newest entry is compared, so giving the same code twice in a row adds it once. The
    // number is part of the comparison, since numbered decorations may share the same bytes.
    const CodeNode* first = list->get();
    if (!first || first->code.type != def.type || first->code.number != def.number ||
        first->code.repl != def.repl) {
      *list = push_code(*list, copy);
    }
  } else if (def.type == kTypeDot && def.flags == kAnchorLineStart && def.search.size() == 1 &&
             cx.fmt.cmddot == 0) {
    // Reached just when no command character is set, so the first such definition wins and later
    // ones leave it alone.
    cx.fmt.cmddot = static_cast<unsigned char>(def.search[0]);
  }
}

// Rebuilds the copy that `register_type` made and takes it out wherever it may have been put, the
// page-level lists included. The command character is reset only if it is the one this definition
// stands for; deleting "^." while it is ',' changes nothing.
void forget_type(Context& cx, const ReplaceDef& def) {
  CodeCopy copy{def.repl, def.flags, def.type, def.number};
  for (auto& list : cx.decor.types) drop_copy(list, copy);
  drop_copy(cx.decor.page_k, copy);
  drop_copy(cx.decor.page_K, copy);
  drop_copy(cx.decor.page_f, copy);
  if (def.type == kTypeDot && def.flags == kAnchorLineStart && def.search.size() == 1 &&
      cx.fmt.cmddot == static_cast<unsigned char>(def.search[0])) {
    cx.fmt.cmddot = 0;
  }
}

void rebuild_index(DefList& list) {
  list.by_key.fill(nullptr);
  for (auto& b : list.buckets) list.by_key[b->key] = b.get();
  ++list.generation;
}

// Deletes a definition; returns whether one was found.
bool delete_from(Context& cx, DefList& list, uint8_t key, std::string_view search,
                 uint16_t flags) {
  DefBucket* bucket = list.by_key[key];
  if (!bucket) return false;
  auto& defs = bucket->defs;
  for (size_t i = 0; i < defs.size(); ++i) {
    int c = compare_defs(defs[i]->search, defs[i]->flags, search, flags);
    // The definitions are in descending order, so once a stored one is smaller than the wanted
    // one, no later one can be equal.
    if (c < 0) break;
    if (c > 0) continue;
    // The definition is moved out first because `forget_type` still needs it. If it was the last
    // one, its bucket is destroyed below, and `bucket` and `defs` must not be used from then on.
    std::unique_ptr<ReplaceDef> gone = std::move(defs[i]);
    defs.erase(defs.begin() + static_cast<long>(i));
    if (defs.empty()) {
      for (size_t j = 0; j < list.buckets.size(); ++j) {
        if (list.buckets[j].get() == bucket) {
          list.buckets.erase(list.buckets.begin() + static_cast<long>(j));
          break;
        }
      }
      rebuild_index(list);
    }
    forget_type(cx, *gone);
    return true;
  }
  return false;
}

DefBucket& bucket_for(DefList& list, uint8_t key) {
  if (DefBucket* b = list.by_key[key]) return *b;
  size_t pos = 0;
  while (pos < list.buckets.size() && list.buckets[pos]->key > key) ++pos;
  auto b = std::make_unique<DefBucket>();
  b->key = key;
  DefBucket* raw = b.get();
  list.buckets.insert(list.buckets.begin() + static_cast<long>(pos), std::move(b));
  list.by_key[key] = raw;
  ++list.generation;
  return *raw;
}

void append_escaped(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    // The quote is escaped as well because the dumps put texts between single quotes.
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '\'') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

namespace {

// Compiles the search text at raw[0..]; see compile_search.
std::string compile_search_cx(Context& cx, std::string_view raw, int level, uint16_t& flags,
                              size_t* end) {
  std::string out;
  std::string literal;  // per compiled byte: 1 when written as a plain character
  const bool nk = cx.fmt.nkflag != 0;
  size_t p = 0;
  auto at = [&](size_t i) -> unsigned char { return sj_byte(raw, i); };
  bool quoted = false;
  // An opening quote is taken off before the anchors are looked at, so `"^ab"` is still anchored
  // to the line start.
  if (at(p) == '"') {
    quoted = true;
    ++p;
  }
  if (level >= 1) {
    if (at(p) == '^') {
      // The pair is tested before the single "^", otherwise "^^ab" would become a line-start
      // anchor followed by a literal "^".
      if (at(p + 1) == '^' || at(p + 1) == '{') {
        flags |= kAnchorParaStart;
        p += 2;
      } else {
        flags |= kAnchorLineStart;
        ++p;
      }
    }
    if (at(p) == '{') {
      if (at(p + 1) == '{') {
        flags |= kAnchorBlankBefore;
        p += 2;
      } else {
        flags |= kAnchorWordBefore;
        ++p;
      }
    }
  }
  while (p < raw.size() && raw[p] != 0) {
    unsigned char c = at(p);
    if (c == '"') {
      quoted = !quoted;
      ++p;
      continue;
    }
    if (c == '/' && !quoted) break;
    if (c == '\\') {
      size_t before = out.size();
      p = decode_escape(cx, raw, p + 1, out);
      // An escape may add any number of bytes. `literal` gets as many marks as `out` got bytes, as
      // the anchor test below uses one index for both.
      literal.append(out.size() - before, '\0');
      continue;
    }
    if (level >= 2 && (c == '?' || c == '*' || c == ' ')) {
      out += '\0';
      if (c == '?') {
        out += static_cast<char>(kWildOne);
        ++p;
      } else {
        // A run of stars or blanks becomes one wildcard: "a***b" compiles like "a**b", and four
        // blanks like two. A "?" is not merged, so each one stands for its own character.
        bool twice = at(p + 1) == c;
        out += static_cast<char>(c == '*' ? (twice ? kWildStarStar : kWildStar)
                                          : (twice ? kWildBlanks1 : kWildBlanks));
        while (at(p) == c) ++p;
      }
      literal.append(2, '\0');
      flags |= kModeWild;
      continue;
    }
    // A two-byte character is copied whole, so a second byte equal to a backslash or "}" is not
    // taken for an escape or an anchor.
    SjChar ch = sj_char_at(raw, p, nk);
    out.append(raw.substr(p, ch.len));
    literal.append(1, ch.len == 1 ? '\1' : '\0');
    if (ch.len == 2) literal.append(1, '\0');
    p += ch.len;
  }
  if (end) *end = p;
  // Trailing anchors: only characters written plainly (not escaped) count.
  if (level >= 1) {
    // The size test comes first so that a text of one character, such as "$", is not read before
    // its beginning.
    auto plain = [&](size_t back, char want) {
      return out.size() >= back && out[out.size() - back] == want &&
             literal[out.size() - back] == '\1';
    };
    if (plain(1, '$')) {
      // Only unescaped characters pair up. In "a\$$" the last "$" is plain and the one before it
      // is not, so one character is removed, leaving "a$" with the line-end anchor.
      if (plain(2, '$') || plain(2, '}')) {
        out.resize(out.size() - 2);
        flags |= kAnchorBlankEnd;
      } else {
        out.resize(out.size() - 1);
        flags |= kAnchorLineEnd;
      }
    } else if (plain(1, '}')) {
      if (plain(2, '}')) {
        out.resize(out.size() - 2);
        flags |= kAnchorBlankAfter;
      } else {
        out.resize(out.size() - 1);
        flags |= kAnchorWordAfter;
      }
    }
  }
  return out;
}

}  // namespace

std::string compile_search(Context& cx, std::string_view raw, int level, uint16_t& flags,
                           size_t* end) {
  return compile_search_cx(cx, raw, level, flags, end);
}

void add_definition(Context& cx, std::string_view search, std::string_view repl, uint16_t flags,
                    uint8_t type, uint8_t number, bool symbol_list) {
  DefList& list = symbol_list ? cx.repl.symbols : cx.repl.main;
  const bool nk = cx.fmt.nkflag != 0;
  // 1. The key.
  uint8_t key = fold_key(sj_byte(search, 0));
  // The half-width and full-width forms of a character begin with different bytes, so no single
  // first byte could serve as the key for both.
  if (flags & kModeWidth) {
    SjChar first = sj_char_at(search, 0, nk);
    if (!search.empty() && can_change_width(first.code)) key = 0;
  }
  if (flags & kModeDelete) {
    if (search.empty()) return;
    // The key was worked out with the flags of the deletion, so a definition that Z moved to key 0
    // is found only when the deletion gives Z as well.
    uint16_t stored = flags & ~kModeDelete;
    if (delete_from(cx, list, key, search, stored)) return;
    // The S bit is added because `compare_defs` looks at it; without it no entry of the symbol
    // list would be equal.
    if (!symbol_list) delete_from(cx, cx.repl.symbols, key, search, stored | kModeSymbol);
    return;
  }
  ReplaceDef made;
  made.search.assign(search);
  made.repl.assign(repl);
  made.flags = flags;
  made.type = type;
  made.number = number;
  if (!search.empty()) {
    DefBucket& bucket = bucket_for(list, key);
    auto& defs = bucket.defs;
    size_t i = 0;
    bool found = false;
    for (; i < defs.size(); ++i) {
      int c = compare_defs(defs[i]->search, defs[i]->flags, search, flags);
      if (c < 0) break;
      if (c == 0) {
        found = true;
        break;
      }
    }
    ReplaceDef* def;
    if (found) {
      *defs[i] = made;
      def = defs[i].get();
    } else {
      defs.insert(defs.begin() + static_cast<long>(i), std::make_unique<ReplaceDef>(made));
      def = defs[i].get();
    }
    // 7. What the matcher must read ahead for this bucket.
    int ahead = static_cast<int>(search.size()) * ((flags & kModeWidth) ? 2 : 1);
    if (flags & kTrailingAnchors) ahead += 2;
    if (ahead > 0x7FFF) ahead = 0x7FFF;
    // The value only grows while the bucket exists. It is an upper limit for the definitions in
    // it, and a deletion does not lower it.
    if (ahead > bucket.lookahead) bucket.lookahead = static_cast<int16_t>(ahead);
    if (search.find('\n') != std::string_view::npos) bucket.bflags |= 0x01;
    if (flags & kModeWild) bucket.bflags |= 0x02;
    register_type(cx, *def);
  } else {
    // A definition without a search text has nothing to match in the input. It serves just to
    // register a printer code or similar under its type.
    register_type(cx, made);
  }
}

void parse_definitions(Context& cx, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == 0) {
      ++pos;
      continue;
    }
    uint16_t flags = 0;
    size_t used = 0;
    std::string search = compile_search(cx, text.substr(pos), cx.fmt.revalue, flags, &used);
    pos += used;
    // A search text that was ended by a zero byte or by the end of the parameter, not by "/", asks
    // for a deletion.
    if (pos >= text.size() || text[pos] != '/') {
      add_definition(cx, search, {}, flags | kModeDelete, 0, 0, false);
      if (pos < text.size()) ++pos;
      continue;
    }
    ++pos;
    std::string repl;
    pos = read_string(cx, '/', text, pos, repl);
    uint8_t type = 0;
    unsigned number = 0;
    if (pos < text.size() && text[pos] == '/') {
      ++pos;
      std::string modes;
      pos = read_string(cx, '/', text, pos, modes);
      for (size_t i = 0; i < modes.size(); ++i) {
        unsigned char m = static_cast<unsigned char>(modes[i]);
        if (is_digit_byte(m)) {
          number = 0;
          while (i < modes.size() && is_digit_byte(static_cast<unsigned char>(modes[i]))) {
            // The remainder is taken at each digit, so a long number cannot overflow: 300 goes 3,
            // 30, 300 and ends as 44.
            number = (number * 10 + (modes[i] - '0')) % 256;
            ++i;
          }
          // The inner loop stopped on the character after the digits, and the outer loop is about
          // to step on once more; without this the letter in "3a" would be skipped.
          --i;
        } else if (m == 'n') {
          // Mode n throws away the replacement that was given and puts "%0" with expansion in its
          // place.
          repl = "%0";
          flags |= kModeExpand;
        } else if (uint16_t bits = mode_of_letter(m)) {
          // Mode bits add up, but a type overwrites the one before it, so "aW" has type W.
          flags |= bits;
        } else if (uint8_t t = type_of_letter(m)) {
          type = t;
        } else {
          report_error(cx, "Unknown replace mode: %c", m);
        }
      }
    }
    // The limit covers both texts with one closing byte each.
    if (search.size() + 1 + repl.size() + 1 > kWorkBufferBytes) {
      fatal_error(cx, "Work buffer over");
    }
    // With wildcards or expansion the final lengths are not known yet, so the comparison is made
    // only for fixed texts. It is just a message; the definition is stored all the same.
    if ((flags & kModeFit) && !(flags & (kModeWild | kModeExpand)) &&
        repl.size() > search.size()) {
      message(cx, "New-string longer than old-string: %s\n", repl.c_str());
    }
    add_definition(cx, search, repl, flags, type, static_cast<uint8_t>(number),
                   (flags & kModeSymbol) != 0);
    // Steps over the slash that closes the modes. In "a/1//b/2/" the modes of the first definition
    // are empty, and this leaves `pos` at "b".
    if (pos < text.size() && text[pos] == '/') ++pos;
  }
}

void clear_list(Context& cx, bool symbol_list) {
  DefList& list = symbol_list ? cx.repl.symbols : cx.repl.main;
  list.buckets.clear();
  list.by_key.fill(nullptr);
  ++list.generation;
  if (!symbol_list) cx.fmt.cmddot = 0;
}

void clear_definitions(Context& cx, int level) {
  clear_list(cx, false);
  if (level >= 2) {
    clear_list(cx, true);
    // Clearing a list does not touch the type lists, so below level 2 the registered printer codes
    // outlive their definitions.
    clear_all_codes(cx);
  }
  // The embedded command symbols are ordinary definitions of the main list and have just been
  // removed, so they are defined again, and this has to come last.
  if (cx.fmt.eflag) run_embedded_string(cx, true);
}

void run_embedded_string(Context& cx, bool on) {
  // Works on a copy, so the commands being run may set a new on or off string without changing the
  // text under execution.
  std::string text = on ? cx.fmt.eson : cx.fmt.ecoff;
  run_command_string(cx, text);
}

std::string dump_search(std::string_view compiled) {
  std::string out;
  for (size_t i = 0; i < compiled.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(compiled[i]);
    // A zero byte is a wildcard only together with a known code after it. Otherwise it is printed
    // as \x00 and the next byte is handled by itself.
    if (c == 0 && i + 1 < compiled.size()) {
      switch (static_cast<unsigned char>(compiled[i + 1])) {
        case kWildStarStar: out += "<**>"; ++i; continue;
        case kWildStar: out += "<*>"; ++i; continue;
        case kWildOne: out += "<?>"; ++i; continue;
        case kWildBlanks: out += "<_>"; ++i; continue;
        case kWildBlanks1: out += "<__>"; ++i; continue;
        default: break;
      }
    }
    append_escaped(out, compiled.substr(i, 1));
  }
  return out;
}

std::string dump_definitions(const Context& cx, bool symbol_list) {
  const DefList& list = symbol_list ? cx.repl.symbols : cx.repl.main;
  std::string out;
  for (const auto& b : list.buckets) {
    char head[64];
    std::snprintf(head, sizeof head, "bucket %02X flags=%u ahead=%d\n", b->key, b->bflags,
                  b->lookahead);
    out += head;
    for (const auto& d : b->defs) {
      out += "  '";
      out += dump_search(d->search);
      out += "' -> '";
      append_escaped(out, d->repl);
      char tail[64];
      std::snprintf(tail, sizeof tail, "' flags=%04X type=%u number=%u\n", d->flags, d->type,
                    d->number);
      out += tail;
    }
  }
  return out;
}
