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

// The characters of the model by index: `char_index` gives it by code, 0
// for a character the model does not know (and for the 0 beyond the ends
// of the text).  A code's index is one load (the table is 128 KiB, of
// which the rows of the text at hand are in the cache).
constexpr size_t kMaxChars = kModelChars + 1;
constexpr int kCharBits = 9;  // a character's index
static_assert(kMaxChars <= (size_t{1} << kCharBits), "a character's index fits its bits");

// What the model knows of one character: its score in each feature of one
// character.
struct CharInfo {
  std::array<int16_t, 6> unigram{};
};

// The features of two and three characters in a cuckoo hash table, built
// with the program: each lives in one of two slots, one in each half, so a
// look-up reads both and keeps the one that matches, without a branch (a
// score is looked up seven times for every candidate, and whether a
// feature is present is as good as random).  A slot holds the feature's key
// (its number and its characters' indices) above its score; an empty slot
// is 0, and no key is 0 (every feature number of the table is above 0).  A
// character the model does not know has index 0, which no key holds, so
// its features are found in no slot.
constexpr int kHalfBits = 11;
constexpr size_t kHalfSlots = size_t{1} << kHalfBits;
static_assert(std::size(kModel) < kHalfSlots * 2, "the hash table must stay at most half full");

struct ModelTable {
  std::array<std::array<uint64_t, kHalfSlots>, 2> slots{};
  std::array<uint16_t, 0x10000> char_index{};
  std::array<CharInfo, kMaxChars> chars{};
  size_t char_count = 1;
  bool complete = true;  // every feature found its slot
};

constexpr uint16_t index_of(const ModelTable& t, uint16_t c) {
  return t.char_index[c];
}

// The index of code c, given when it is first seen.
constexpr uint16_t index_entry(ModelTable& t, uint16_t c) {
  uint16_t& index = t.char_index[c];
  if (index == 0) index = static_cast<uint16_t>(t.char_count++);
  return index;
}

constexpr uint32_t feature_key(Feature f, uint32_t a, uint32_t b, uint32_t c = 0) {
  return static_cast<uint32_t>(f) | a << 4 | b << (4 + kCharBits) | c << (4 + 2 * kCharBits);
}

// The slots of a key, one in each half, from one product.
constexpr size_t slot_of(uint32_t key, int half) {
  const uint64_t h = uint64_t{key} * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(half == 0 ? h >> (64 - kHalfBits)
                                       : (h >> (64 - 2 * kHalfBits)) & (kHalfSlots - 1));
}

constexpr uint64_t slot_entry(uint32_t key, int16_t score) {
  return uint64_t{key} << 32 | static_cast<uint16_t>(score);
}

// Puts a feature in its slot of either half, moving the one there to its
// other slot in turn.
constexpr void insert_feature(ModelTable& t, uint64_t entry) {
  int half = 0;
  for (size_t moves = 0; moves < 4 * kHalfSlots; ++moves) {
    uint64_t& slot = t.slots[half][slot_of(static_cast<uint32_t>(entry >> 32), half)];
    const uint64_t had = slot;
    slot = entry;
    if (had == 0) return;
    entry = had;
    half ^= 1;
  }
  t.complete = false;
}

constexpr void note_feature(ModelTable& t, const ModelEntry& e) {
  const auto f = static_cast<Feature>(e.key >> 48);
  const std::array<uint16_t, 3> codes = {static_cast<uint16_t>(e.key >> 32),
                                         static_cast<uint16_t>(e.key >> 16),
                                         static_cast<uint16_t>(e.key)};
  if (f <= kUW6) {
    t.chars[index_entry(t, codes[0])].unigram[f] = e.score;
    return;
  }
  const uint16_t a = index_entry(t, codes[0]), b = index_entry(t, codes[1]);
  const uint16_t c = f <= kBW3 ? 0 : index_entry(t, codes[2]);
  insert_feature(t, slot_entry(feature_key(f, a, b, c), e.score));
}

constexpr ModelTable make_model_table() {
  ModelTable t;
  for (const ModelEntry& e : kModel) note_feature(t, e);
  return t;
}

constexpr ModelTable kTable = make_model_table();
static_assert(kTable.complete, "every feature of the model has its slot in the hash table");
static_assert(kBW1 > 0, "no key of a feature of two or three characters is 0");

// The score of the feature with this key, 0 when the model has none.
inline int lookup(const ModelTable& t, uint32_t key) {
  const uint64_t a = t.slots[0][slot_of(key, 0)], b = t.slots[1][slot_of(key, 1)];
  const uint64_t match = static_cast<uint32_t>(a >> 32) == key ? a : b;
  return static_cast<uint32_t>(match >> 32) == key ? static_cast<int16_t>(match) : 0;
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
  const ModelTable& t = kTable;
  const uint32_t l2 = index_of(t, left[2]), l1 = index_of(t, left[1]), l0 = index_of(t, left[0]);
  const uint32_t r0 = index_of(t, right[0]), r1 = index_of(t, right[1]),
                 r2 = index_of(t, right[2]);
  // A 0 beyond the ends of the text knows no feature.
  int sum = t.chars[l2].unigram[kUW1] + t.chars[l1].unigram[kUW2] + t.chars[l0].unigram[kUW3] +
            t.chars[r0].unigram[kUW4] + t.chars[r1].unigram[kUW5] + t.chars[r2].unigram[kUW6];
  sum += lookup(t, feature_key(kBW1, l1, l0));
  sum += lookup(t, feature_key(kBW2, l0, r0));
  sum += lookup(t, feature_key(kBW3, r0, r1));
  sum += lookup(t, feature_key(kTW1, l2, l1, l0));
  sum += lookup(t, feature_key(kTW2, l1, l0, r0));
  sum += lookup(t, feature_key(kTW3, l0, r0, r1));
  sum += lookup(t, feature_key(kTW4, r0, r1, r2));
  return 2 * sum - kModelTotal;
}

}  // namespace

int phrase_score(std::span<const uint16_t> text, size_t i) {
  const size_t n = text.size();
  if (i == 0 || i >= n) return kNoPhraseBoundary;
  if (i >= kPhraseContext && i + kPhraseContext < n) {
    // No half-width kana around: every code is a character of its own (and
    // no kana and mark meet at the boundary).
    const uint16_t* t = text.data() + i;
    bool half = false;
    for (ptrdiff_t k = -3; k <= 3; ++k) half |= is_half_kana(t[k]);
    if (!half) return plain_phrase_score(t);
  }
  if (combines(text[i - 1], text[i])) return kNoPhraseBoundary;
  auto at = [&](size_t k) -> uint16_t { return k < n ? text[k] : 0; };
  // Up to three characters on each side; 0 where the text ends.
  std::array<uint16_t, kPhraseContext> left{}, right{};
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

int plain_phrase_score(const uint16_t* t) {
  return model_sum({t[-1], t[-2], t[-3]}, {t[0], t[1], t[2]});
}
