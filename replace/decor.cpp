#include "replace/decor.h"

#include <cstdio>
#include <vector>

#include "core/context.h"
#include "expr/text_conv.h"
#include "format/composer.h"
#include "system/error.h"

namespace {

// End list of each decoration kind, in kind order.
constexpr TypeList kEndList[kDecorCount] = {kListA, kListW, kListV, kListQ, kListH, kListF};

// Decoration kind started by a type code, or -1.
int start_kind(uint8_t type) {
  switch (type) {
    case kTypea: return kDecorA;
    case kTypew: return kDecorW;
    case kTypev: return kDecorV;
    case kTypeq: return kDecorQ;
    case kTypeh: return kDecorH;
    case kTypef: return kDecorF;
    default: return -1;
  }
}

// Decoration kind ended by a type code, or -1.
int end_kind(uint8_t type) {
  switch (type) {
    case kTypeA: return kDecorA;
    case kTypeW: return kDecorW;
    case kTypeV: return kDecorV;
    case kTypeQ: return kDecorQ;
    case kTypeH: return kDecorH;
    case kTypeF: return kDecorF;
    default: return -1;
  }
}

// The decoration in force that an applied code takes out of its list: the
// same decoration, or, for an unnumbered end code, the newest unnumbered
// decoration of the kind it ends (a start and its end never share a type, so
// only the kind can pair them).
bool taken_out_by(const CodeCopy& element, const CodeCopy& applied) {
  if (applied.number == 0 && element.number == 0) {
    int kind = end_kind(applied.type);
    if (kind >= 0) return start_kind(element.type) == kind;
  }
  return same_decoration(element, applied);
}

// Records the heads that changed since their last record.
void record_state(Context& cx) {
  DecorState& d = cx.decor;
  for (int k = 0; k < kDecorCount; ++k) {
    int n = d.history_count[k];
    if (n > 0 && d.history[k][n - 1].head == d.lists[k]) continue;
    if (n >= kHistoryRecords) continue;  // later changes of the line go unrecorded
    d.history[k][n] = {static_cast<int16_t>(cx.line.xpos), d.lists[k]};
    d.history_count[k] = n + 1;
    d.history_trivial = false;
  }
}

// Elements of a list, oldest first, without allocating per call on the
// common short lists.
template <typename F>
void for_each_oldest_first(const CodeList& list, F&& f) {
  const CodeNode* stack[64];
  int n = 0;
  for (const CodeNode* p = list.get(); p && n < 64; p = p->next.get()) stack[n++] = p;
  if (n == 64 && stack[63]->next) {
    // Unusually long list: walk it recursively by chunks.
    for_each_oldest_first(stack[63]->next, f);
  }
  while (n > 0) f(stack[--n]->code);
}

bool is_sgr_code(std::string_view s) {
  return s.size() >= 3 && s[0] == 0x1B && s[1] == '[' && s.back() == 'm';
}

// The buffer ends with "[" followed only by 0x30-0x3B bytes and "m".
bool buffer_ends_with_sgr(std::string_view b) {
  if (b.empty() || b.back() != 'm') return false;
  for (size_t i = b.size() - 1; i-- > 0;) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == '[') return true;
    if (c < 0x30 || c > 0x3B) return false;
  }
  return false;
}

void check_code_size(Context& cx) {
  if (cx.decor.code.size() >= kCodeBufferBytes) fatal_error(cx, "Code buffer over");
}

// Expands a mode E code with no arguments in force.
std::string expand_code(Context& cx, std::string_view text) {
  ArgumentScope scope(cx.eval, {}, false);
  return expand_alloc(cx, false, text);
}

}  // namespace

CodeNode::~CodeNode() {
  // Free the nodes only this one holds one by one instead of recursively, so
  // that a list of any length cannot exhaust the stack.
  CodeList p = std::move(next);
  while (p && p.use_count() == 1) {
    CodeList after = std::move(p->next);
    p = std::move(after);
  }
}

bool same_decoration(const CodeCopy& a, const CodeCopy& b) {
  if (a.number != 0 || b.number != 0) return a.number == b.number;
  return a.type == b.type && a.repl == b.repl;
}

CodeList push_code(const CodeList& list, const CodeCopy& c) {
  return std::make_shared<const CodeNode>(CodeNode{c, list});
}

namespace {

// Builds the list without its first element that `match` accepts; the
// elements before it are copied onto the shared tail after it.
template <typename Match>
CodeList remove_first(const CodeList& list, Match&& match) {
  int before = 0;
  const CodeNode* p = list.get();
  while (p && !match(p->code)) {
    p = p->next.get();
    ++before;
  }
  if (!p) return list;
  std::vector<const CodeCopy*> copies;
  copies.reserve(before);
  for (const CodeNode* q = list.get(); q != p; q = q->next.get()) copies.push_back(&q->code);
  CodeList result = p->next;
  for (size_t i = copies.size(); i-- > 0;) result = push_code(result, *copies[i]);
  return result;
}

}  // namespace

CodeList remove_same(const CodeList& list, const CodeCopy& c) {
  return remove_first(list, [&](const CodeCopy& e) { return same_decoration(e, c); });
}

CodeList* type_list_of(Context& cx, uint8_t type) {
  switch (type) {
    case kTypeA: return &cx.decor.types[kListA];
    case kTypeW: return &cx.decor.types[kListW];
    case kTypeV: return &cx.decor.types[kListV];
    case kTypeQ: return &cx.decor.types[kListQ];
    case kTypeH: return &cx.decor.types[kListH];
    case kTypeF: return &cx.decor.types[kListF];
    case kTypeT: return &cx.decor.types[kListT];
    case kTypeL: return &cx.decor.types[kListL];
    case kTypeP: return &cx.decor.types[kListP];
    case kTyper: return &cx.decor.types[kListr];
    case kTypeR: return &cx.decor.types[kListR];
    case kTypek: return &cx.decor.types[kListk];
    case kTypeK: return &cx.decor.types[kListK];
    case kTypej: return &cx.decor.types[kListj];
    case kTypeJ: return &cx.decor.types[kListJ];
    default: return nullptr;
  }
}

void apply_decoration(Context& cx, const CodeCopy& def) {
  DecorState& d = cx.decor;
  // 1. A decoration that is already in force is taken out first.
  if (def.type != kTyper && def.type != kTypeR) {
    for (auto& list : d.lists) {
      list = remove_first(list, [&](const CodeCopy& e) { return taken_out_by(e, def); });
    }
  }
  // 2. By type.
  int kind = start_kind(def.type);
  if (kind >= 0) {
    CodeList& list = d.lists[kind];
    if (!list || list->code.number != def.number || list->code.repl != def.repl) {
      list = push_code(list, def);
    }
    note_widening(cx, kind == kDecorW || kind == kDecorH || kind == kDecorQ,
                  kind == kDecorV || kind == kDecorQ);
  } else if (def.type == kTyper || def.type == kTypeR) {
    if (def.type == kTyper) d.lists[kDecorF] = nullptr;
    for (int k = kDecorA; k <= kDecorH; ++k) d.lists[k] = nullptr;
  } else if (def.type >= kTypek && def.type <= kTypeJ) {
    *type_list_of(cx, def.type) = push_code(nullptr, def);
  }
  // 3. The line history.
  record_state(cx);
}

void clear_code_buffer(Context& cx) { cx.decor.code.clear(); }

void append_code(Context& cx, const CodeCopy& c) {
  std::string expanded;
  std::string_view bytes = c.repl;
  if (c.flags & 0x0800) {
    expanded = expand_code(cx, std::string(c.repl));
    bytes = expanded;
  }
  std::string& b = cx.decor.code;
  if (bytes.empty()) return;
  if (b.size() >= bytes.size() && std::string_view(b).substr(b.size() - bytes.size()) == bytes) {
    return;
  }
  if (cx.fmt.pcflag && is_sgr_code(bytes) && buffer_ends_with_sgr(b)) {
    b.back() = ';';
    b.append(bytes.substr(2));
  } else {
    b.append(bytes);
  }
  check_code_size(cx);
}

void append_code_bytes(Context& cx, std::string_view bytes) {
  cx.decor.code.append(bytes);
  check_code_size(cx);
}

void restart_codes(Context& cx, std::string_view end_code) {
  DecorState& d = cx.decor;
  d.code.clear();
  const std::string end(end_code);
  for (int k = 0; k < kDecorCount; ++k) {
    // Held while walking: expanding a code may run commands that change lists.
    const CodeList ends = d.types[kEndList[k]];
    const CodeList starts = d.lists[k];
    for_each_oldest_first(starts, [&](const CodeCopy& start) {
      for (const CodeNode* e = ends.get(); e; e = e->next.get()) {
        // Numbers link an end to its start; unnumbered ones are linked by the
        // kind, which the end list already fixes.
        if (e->code.number != start.number) continue;
        if (e->code.repl != end) continue;
        append_code(cx, start);
      }
    });
  }
}

void list_codes(Context& cx, int number, const CodeList& list) {
  cx.decor.code.clear();
  const CodeList keep = list;
  for_each_oldest_first(keep, [&](const CodeCopy& c) {
    if (number == 0 || c.number == number) append_code(cx, c);
  });
}

void list_codes_pairs(Context& cx, const CodeList& first, const CodeList& second) {
  cx.decor.code.clear();
  const CodeList keep_first = first, keep_second = second;
  for (const CodeNode* p = keep_first.get(); p; p = p->next.get()) {
    int number = p->code.number;
    for_each_oldest_first(keep_second, [&](const CodeCopy& c) {
      if (number == 0 || c.number == number) append_code(cx, c);
    });
  }
}

namespace {

// The line has no decoration at all: none in force, and each kind's history
// is the single record of the line start, of no decoration.  The history
// operations then only move that record's column (a fast layer: the
// reference path does the general work).
// The history itself is known by history_trivial; the lists in force are
// asked every time, as anyone may have emptied them.
inline bool history_plain(const Context& cx) {
  const DecorState& d = cx.decor;
  if (!fast_layers(cx) || !d.history_trivial) return false;
  return !line_decorations_in_force(cx) && !d.lists[kDecorF];
}

// What history_trivial says, found by looking at the history.
bool history_is_trivial(const DecorState& d) {
  for (int k = 0; k < kDecorCount; ++k) {
    if (d.history_count[k] != 1 || d.history[k][0].head || d.saved[k]) return false;
  }
  return true;
}

}  // namespace

void state_at_break(Context& cx) {
  DecorState& d = cx.decor;
  if (history_plain(cx)) {
    d.saved_valid = true;
    return;
  }
  d.saved = d.lists;
  d.saved_valid = true;
  for (int k = 0; k < kDecorCount; ++k) {
    int n = d.history_count[k];
    if (n == 0) continue;
    int i = n - 1;
    while (i > 0 && d.history[k][i].column > cx.line.xpos) --i;
    d.lists[k] = d.history[k][i].head;
  }
  d.history_trivial = history_is_trivial(d);
}

void restore_after_break(Context& cx) {
  DecorState& d = cx.decor;
  if (!d.saved_valid) return;
  if (history_plain(cx)) {
    d.saved_valid = false;
    return;
  }
  d.lists = d.saved;
  for (auto& s : d.saved) s = nullptr;
  d.saved_valid = false;
  record_state(cx);
  d.history_trivial = history_is_trivial(d);
}

namespace {

// reset_history of a line with decorations: apart, so that the plain case
// pays for nothing of it.
[[gnu::noinline]] void reset_decorated_history(Context& cx) {
  DecorState& d = cx.decor;
  for (int k = 0; k < kDecorCount; ++k) {
    for (int i = 1; i < d.history_count[k]; ++i) d.history[k][i].head = nullptr;
    d.history[k][0] = {static_cast<int16_t>(cx.line.xpos), d.lists[k]};
    d.history_count[k] = 1;
  }
  d.history_trivial = history_is_trivial(d);
}

}  // namespace

void reset_history(Context& cx) {
  if (!history_plain(cx)) {
    reset_decorated_history(cx);
    return;
  }
  DecorState& d = cx.decor;
  const auto x = static_cast<int16_t>(cx.line.xpos);
  static_assert(kDecorCount == 6);
  d.history[0][0].column = d.history[1][0].column = d.history[2][0].column = x;
  d.history[3][0].column = d.history[4][0].column = d.history[5][0].column = x;
}

void clear_decorations(Context& cx, bool with_f) {
  for (int k = 0; k < kDecorCount; ++k) {
    if (k == kDecorF && !with_f) continue;
    cx.decor.lists[k] = nullptr;
  }
}

void clear_all_codes(Context& cx) {
  DecorState& d = cx.decor;
  for (auto& t : d.types) t = nullptr;
  for (auto& l : d.lists) l = nullptr;
  d.page_k = d.page_K = d.page_f = nullptr;
  reset_history(cx);
}

std::string dump_codes(const CodeList& list) {
  static constexpr char kLetters[] = " NaAwWvVqQhHfFTLPrRkKjJ./><\\%|{}";
  std::string out;
  for (const CodeNode* p = list.get(); p; p = p->next.get()) {
    if (!out.empty()) out += ' ';
    out += '[';
    out += p->code.type < 32 ? kLetters[p->code.type] : '?';
    out += '#';
    out += std::to_string(p->code.number);
    out += " '";
    for (unsigned char c : p->code.repl) {
      if (c < 0x20 || c >= 0x7F) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += "']";
  }
  return out;
}
