// Decorations and printer codes: code copies of typed definitions, the six
// decoration lists with their line history, the fifteen type lists, and the
// code buffer the output side writes from.
//
// A code list is an immutable singly linked list with shared tails: removing
// an element builds a new list that shares the unchanged tail, so an older
// head still describes the older state.  A version nobody refers to any more
// is freed by its last owner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct Context;

// One printer code: what a typed definition carries without its search text.
struct CodeCopy {
  std::string repl;     // the code bytes (may hold NUL)
  uint16_t flags = 0;   // low byte anchors, high byte modes (0x0800: expand first)
  uint8_t type = 0;     // type code 1-22
  uint8_t number = 0;   // decoration number, 0 = none
};

struct CodeNode;
using CodeList = std::shared_ptr<const CodeNode>;

struct CodeNode {
  CodeCopy code;
  // Mutable only so that the destructor can unlink a long chain iteratively.
  mutable CodeList next;
  ~CodeNode();
};

// Type codes of printer codes and embedded symbols (the mode letters of `r`).
enum : uint8_t {
  kTypeNone = 0,
  kTypeN = 1, kTypea = 2, kTypeA = 3, kTypew = 4, kTypeW = 5, kTypev = 6, kTypeV = 7,
  kTypeq = 8, kTypeQ = 9, kTypeh = 10, kTypeH = 11, kTypef = 12, kTypeF = 13,
  kTypeT = 14, kTypeL = 15, kTypeP = 16, kTyper = 17, kTypeR = 18,
  kTypek = 19, kTypeK = 20, kTypej = 21, kTypeJ = 22,
  kTypeDot = 23, kTypeSlash = 24, kTypeGreater = 25, kTypeLess = 26,
  kTypeBackslash = 27, kTypePercent = 28, kTypeBar = 29, kTypeOpen = 30, kTypeClose = 31,
};

// The fifteen type lists, in this order.
enum TypeList : int {
  kListA, kListW, kListV, kListQ, kListH, kListF,
  kListT, kListL, kListP, kListr, kListR, kListk, kListK, kListj, kListJ,
  kTypeListCount
};

// The six decoration kinds, in this order.
enum DecorKind : int { kDecorA, kDecorW, kDecorV, kDecorQ, kDecorH, kDecorF, kDecorCount };

inline constexpr int kHistoryRecords = 128;  // line history records per kind
inline constexpr size_t kCodeBufferBytes = 1024;

struct HistoryRecord {
  int16_t column;  // cols: xpos when the change happened
  CodeList head;   // the kind's list from that column on
};

struct DecorState {
  std::array<CodeList, kTypeListCount> types;  // type lists (A-F are the end lists)
  std::array<CodeList, kDecorCount> lists;     // decorations in force: a w v q h f
  // Line history of the current output line: record 0 is the line start.
  std::array<std::array<HistoryRecord, kHistoryRecords>, kDecorCount> history;
  std::array<int, kDecorCount> history_count{};  // records in use per kind
  // Every kind's history is the one record of the line start, of no
  // decoration, and nothing is saved for restore_after_break.  Kept by the
  // history operations below, the only writers of history and saved: set
  // again by reset_history, cleared by whatever records or saves a list.
  bool history_trivial = false;
  // Heads saved by state_at_break for restore_after_break.
  std::array<CodeList, kDecorCount> saved;
  bool saved_valid = false;
  // Page-level copies taken by `ps`: the k and K type lists and the f
  // decorations in force.  Deleting a definition removes its copy here too.
  CodeList page_k, page_K, page_f;
  // The code buffer: codes collected for one output step, at most
  // kCodeBufferBytes - 1 bytes.
  std::string code;
};

// Same-decoration rule: equal non-zero numbers; with number 0, equal type
// and replacement bytes.
bool same_decoration(const CodeCopy& a, const CodeCopy& b);

// Returns a new list without the first element that is the same decoration
// as c (the list itself when there is none); the tail after it is shared.
CodeList remove_same(const CodeList& list, const CodeCopy& c);

// Pushes a copy at the front.
CodeList push_code(const CodeList& list, const CodeCopy& c);

// Type list of a type code 3, 5, ... 22, or nullptr when the type has none.
CodeList* type_list_of(Context& cx, uint8_t type);
// The per-character path asks these often; they are templates only so that
// they inline where the run context is complete (C is always Context).
// The type list, for the output side (kListk etc.).
template <typename C>
inline const CodeList& type_list(const C& cx, TypeList which) {
  return cx.decor.types[which];
}
// Whether a type list holds a code (the writer's "a k code exists").
template <typename C>
inline bool has_code(const C& cx, TypeList which) {
  return cx.decor.types[which] != nullptr;
}
// Whether decorations of a kind are in force.
template <typename C>
inline bool decoration_in_force(const C& cx, DecorKind kind) {
  return cx.decor.lists[kind] != nullptr;
}

// Whether a decoration of any of the kinds a w v q h (those of the text
// line, f being the page's) is in force; asked for every output line, so the
// five heads are ORed together without a branch per kind.
template <typename C>
inline bool line_decorations_in_force(const C& cx) {
  const auto& l = cx.decor.lists;
  static_assert(kDecorA == 0 && kDecorH == 4 && kDecorF == 5);
  return (reinterpret_cast<uintptr_t>(l[0].get()) | reinterpret_cast<uintptr_t>(l[1].get()) |
          reinterpret_cast<uintptr_t>(l[2].get()) | reinterpret_cast<uintptr_t>(l[3].get()) |
          reinterpret_cast<uintptr_t>(l[4].get())) != 0;
}

// Updates the decoration lists for a typed definition being applied; repl is
// the replacement to use (expanded when it was).  Records the change.
void apply_decoration(Context& cx, const CodeCopy& def);

// Fills the code buffer with the start codes to repeat after the end code
// just written: decorations still in force that share this end code.
void restart_codes(Context& cx, std::string_view end_code);

// Empties the code buffer and fills it with the codes of the list, oldest
// first, only those with the given number unless it is 0.
void list_codes(Context& cx, int number, const CodeList& list);
// Empties the code buffer; for each element of first (from its head) appends
// the codes of second's elements with that element's number (all when 0).
void list_codes_pairs(Context& cx, const CodeList& first, const CodeList& second);

// Appends one code to the code buffer: expands mode E codes, skips a code
// the buffer already ends with, merges SGR sequences with `pc`.  A buffer
// that reaches 1024 bytes is the fatal "Code buffer over".
void append_code(Context& cx, const CodeCopy& c);
// Appends raw bytes (the command words ":" and "="); same limit.
void append_code_bytes(Context& cx, std::string_view bytes);
// Empties the code buffer.
void clear_code_buffer(Context& cx);

// Around break_line: makes the state in force at column xpos current, and
// puts the saved state back afterwards.
void state_at_break(Context& cx);
void restore_after_break(Context& cx);

// Starts the history of a new output line.
void reset_history(Context& cx);
// Releases list versions no record refers to, then reset_history: versions
// are owned by the heads and records that refer to them, so dropping the
// records frees every version that is no longer current or saved.
inline void prune_history(Context& cx) { reset_history(cx); }
// Empties the type lists, decoration lists and page-level copies (`rc2`).
void clear_all_codes(Context& cx);
// Empties the decoration lists a w v q h (the `pm` paragraph start), or all
// six with f as well.
void clear_decorations(Context& cx, bool with_f);

// Printable dump of a code list, newest first: "[type#number 'bytes'] ...".
std::string dump_codes(const CodeList& list);
