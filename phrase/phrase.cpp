#include "phrase/phrase.h"

#include <algorithm>
#include <array>

#include "sjis/width.h"

namespace {

struct ModelEntry {
  uint64_t key;  // feature number << 48 | up to three codes, 16 bits each
  int16_t score;
};

// kModelTotal, kModel[] (sorted by key), generated from budoux-ja.json.
#include "phrase/budoux_ja_table.inc"

// Feature numbers, in the generator's order.  The characters are named by
// their place: L0 just before the boundary, L1 and L2 further left; R0 just
// after it, R1 and R2 further right.
enum Feature : uint64_t {
  kUW1,  // L2
  kUW2,  // L1
  kUW3,  // L0
  kUW4,  // R0
  kUW5,  // R1
  kUW6,  // R2
  kBW1,  // L1 L0
  kBW2,  // L0 R0
  kBW3,  // R0 R1
  kTW1,  // L2 L1 L0
  kTW2,  // L1 L0 R0
  kTW3,  // L0 R0 R1
  kTW4,  // R0 R1 R2
};

constexpr bool model_sorted() {
  for (size_t i = 1; i < std::size(kModel); ++i)
    if (kModel[i - 1].key >= kModel[i].key) return false;
  return true;
}
static_assert(model_sorted(), "the generated model table must be sorted by key");

// The model as an open-addressing hash table, built once: a score is
// looked up thirteen times for every candidate, so a probe or two each
// instead of a binary search.  No key is 0 (every key has a first code).
constexpr int kSlotBits = 14;
constexpr size_t kSlots = size_t{1} << kSlotBits;
static_assert(std::size(kModel) * 2 < kSlots, "the hash table must stay at most half full");

struct ModelTable {
  std::array<uint64_t, kSlots> keys{};
  std::array<int16_t, kSlots> scores{};
};

size_t slot_of(uint64_t key) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

const ModelTable& model_table() {
  static const ModelTable table = [] {
    ModelTable t;
    for (const ModelEntry& e : kModel) {
      size_t i = slot_of(e.key);
      while (t.keys[i] != 0) i = (i + 1) & (kSlots - 1);
      t.keys[i] = e.key;
      t.scores[i] = e.score;
    }
    return t;
  }();
  return table;
}

inline int lookup(const ModelTable& t, Feature f, uint16_t a, uint16_t b = 0, uint16_t c = 0) {
  const uint64_t key = uint64_t{f} << 48 | uint64_t{a} << 32 | uint64_t{b} << 16 | c;
  for (size_t i = slot_of(key);; i = (i + 1) & (kSlots - 1)) {
    if (t.keys[i] == key) return t.scores[i];
    if (t.keys[i] == 0) return 0;
  }
}

// Half-width katakana as the model knows them: the default full-width forms.
const WidthState& default_widths() {
  static const WidthState widths;
  return widths;
}

bool is_half_kana(uint16_t c) { return c >= 0xA1 && c <= 0xDF; }
bool is_voice_mark(uint16_t c) { return c == 0xDE || c == 0xDF; }

// Whether the half-width kana c and the mark after it make one character.
bool combines(uint16_t c, uint16_t mark) {
  if (!is_half_kana(c) || !is_voice_mark(mark)) return false;
  bool consumed = false;
  zen_voiced(default_widths(), c, mark, &consumed);
  return consumed;
}

// The character that starts at text[k], as the model sees it; `next` is
// the code after it (0 at the end).
uint16_t model_char(uint16_t c, uint16_t next) {
  if (!is_half_kana(c)) return c;
  bool consumed = false;
  return zen_voiced(default_widths(), c, next, &consumed);
}

// The model's score of a boundary between the characters left (nearest
// first) and right, 0 where the text ends.
int model_sum(const std::array<uint16_t, kPhraseContext>& left,
              const std::array<uint16_t, kPhraseContext>& right) {
  const uint16_t L0 = left[0], L1 = left[1], L2 = left[2];
  const uint16_t R0 = right[0], R1 = right[1], R2 = right[2];
  const ModelTable& t = model_table();
  int sum = 0;
  if (L2) sum += lookup(t, kUW1, L2);
  if (L1) sum += lookup(t, kUW2, L1);
  if (L0) sum += lookup(t, kUW3, L0);
  if (R0) sum += lookup(t, kUW4, R0);
  if (R1) sum += lookup(t, kUW5, R1);
  if (R2) sum += lookup(t, kUW6, R2);
  if (L1 && L0) sum += lookup(t, kBW1, L1, L0);
  if (L0 && R0) sum += lookup(t, kBW2, L0, R0);
  if (R0 && R1) sum += lookup(t, kBW3, R0, R1);
  if (L2 && L1 && L0) sum += lookup(t, kTW1, L2, L1, L0);
  if (L1 && L0 && R0) sum += lookup(t, kTW2, L1, L0, R0);
  if (L0 && R0 && R1) sum += lookup(t, kTW3, L0, R0, R1);
  if (R0 && R1 && R2) sum += lookup(t, kTW4, R0, R1, R2);
  return 2 * sum - kModelTotal;
}

}  // namespace

int phrase_score(std::span<const uint16_t> text, size_t i) {
  const size_t n = text.size();
  if (i == 0 || i >= n) return kNoPhraseBoundary;
  if (combines(text[i - 1], text[i])) return kNoPhraseBoundary;
  auto at = [&](size_t k) -> uint16_t { return k < n ? text[k] : 0; };
  // Up to three characters on each side; 0 where the text ends.
  std::array<uint16_t, kPhraseContext> left{}, right{};
  if (i >= kPhraseContext && i + kPhraseContext < n &&
      std::none_of(text.begin() + static_cast<ptrdiff_t>(i - kPhraseContext),
                   text.begin() + static_cast<ptrdiff_t>(i + kPhraseContext + 1), is_half_kana)) {
    // No half-width kana around: every code is a character of its own.
    for (size_t m = 0; m < kPhraseContext; ++m) {
      left[m] = text[i - 1 - m];
      right[m] = text[i + m];
    }
    return model_sum(left, right);
  }
  size_t k = i;
  for (size_t m = 0; m < kPhraseContext && k > 0; ++m) {
    --k;
    if (k > 0 && combines(text[k - 1], text[k])) --k;
    left[m] = model_char(text[k], at(k + 1));
  }
  k = i;
  for (size_t m = 0; m < kPhraseContext && k < n; ++m) {
    right[m] = model_char(text[k], at(k + 1));
    k += combines(text[k], at(k + 1)) ? 2 : 1;
  }
  return model_sum(left, right);
}
