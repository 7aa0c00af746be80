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

// The features of two and three characters in a cuckoo hash table, built
// with the program: each lives in one of two slots, one in each half, so a
// look-up reads both and keeps the one that matches, without a branch (a
// score is looked up seven times for every candidate, and whether a
// feature is present is as good as random).  No key is 0 (every key has a
// first code), and no key of the model has the top bit set.
constexpr int kHalfBits = 11;
constexpr size_t kHalfSlots = size_t{1} << kHalfBits;
constexpr uint64_t kAbsentKey = uint64_t{1} << 63;  // matches no slot
static_assert(std::size(kModel) < kHalfSlots * 2, "the hash table must stay at most half full");

// What the model knows of one character: its score in each feature of one
// character, and in which places of the features of two and three
// characters it appears at all (a bit for each feature and place), so that
// a lookup that cannot succeed is not made.
struct CharInfo {
  std::array<int16_t, 6> unigram{};
  uint32_t places = 0;
};
constexpr uint32_t place_bit(Feature f, int place) {
  return uint32_t{1} << ((f - kBW1) * 3 + place);
}
// Index into `chars` by code, in rows by the code's first byte (row 0
// holds no character); 0 for a character the model does not know (and for
// the 0 beyond the ends of the text).  Small enough to stay in the cache.
constexpr size_t kMaxChars = kModelChars + 1;
constexpr size_t kRows = kModelRows + 1;

struct ModelTable {
  std::array<std::array<uint64_t, kHalfSlots>, 2> keys{};
  std::array<std::array<int16_t, kHalfSlots>, 2> scores{};
  std::array<uint8_t, 256> row_of{};
  std::array<std::array<uint16_t, 256>, kRows> char_index{};
  std::array<CharInfo, kMaxChars> chars{};
  size_t char_count = 1, row_count = 1;
  bool complete = true;  // every feature found its slot
};

constexpr const CharInfo& char_info(const ModelTable& t, uint16_t c) {
  return t.chars[t.char_index[t.row_of[c >> 8]][c & 0xFF]];
}

// The entry of code c, made when it is first seen.
constexpr CharInfo& char_entry(ModelTable& t, uint16_t c) {
  // (Every code of the model has its entry: kMaxChars and kRows count them.)
  uint8_t& row = t.row_of[c >> 8];
  if (row == 0) row = static_cast<uint8_t>(t.row_count++);
  uint16_t& index = t.char_index[row][c & 0xFF];
  if (index == 0) index = static_cast<uint16_t>(t.char_count++);
  return t.chars[index];
}

// The slot of a key in each half.
constexpr size_t slot_of(uint64_t key, int half) {
  const uint64_t m = half == 0 ? 0x9E3779B97F4A7C15ull : 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>((key * m) >> (64 - kHalfBits));
}

// Puts a feature in its slot of either half, moving the one there to its
// other slot in turn.
constexpr void insert_feature(ModelTable& t, uint64_t key, int16_t score) {
  int half = 0;
  for (size_t moves = 0; moves < 4 * kHalfSlots; ++moves) {
    const size_t i = slot_of(key, half);
    const uint64_t had = t.keys[half][i];
    const int16_t had_score = t.scores[half][i];
    t.keys[half][i] = key;
    t.scores[half][i] = score;
    if (had == 0) return;
    key = had;
    score = had_score;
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
    char_entry(t, codes[0]).unigram[f] = e.score;
    return;
  }
  insert_feature(t, e.key, e.score);
  const int length = f <= kBW3 ? 2 : 3;
  for (int k = 0; k < length; ++k) char_entry(t, codes[k]).places |= place_bit(f, k);
}

constexpr ModelTable make_model_table() {
  ModelTable t;
  for (const ModelEntry& e : kModel) note_feature(t, e);
  return t;
}

constexpr ModelTable kTable = make_model_table();
static_assert(kTable.complete, "every feature of the model has its slot in the hash table");

// The score of the feature with this key, 0 when the model has none (and
// for kAbsentKey).
inline int lookup(const ModelTable& t, uint64_t key) {
  const size_t a = slot_of(key, 0), b = slot_of(key, 1);
  return (t.keys[0][a] == key ? t.scores[0][a] : 0) + (t.keys[1][b] == key ? t.scores[1][b] : 0);
}

constexpr uint64_t feature_key(Feature f, uint16_t a, uint16_t b, uint16_t c = 0) {
  return uint64_t{f} << 48 | uint64_t{a} << 32 | uint64_t{b} << 16 | c;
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
  const ModelTable& t = kTable;
  const CharInfo& l2 = char_info(t, L2);
  const CharInfo& l1 = char_info(t, L1);
  const CharInfo& l0 = char_info(t, L0);
  const CharInfo& r0 = char_info(t, R0);
  const CharInfo& r1 = char_info(t, R1);
  const CharInfo& r2 = char_info(t, R2);
  // A 0 beyond the ends of the text knows no feature.
  int sum = l2.unigram[kUW1] + l1.unigram[kUW2] + l0.unigram[kUW3] + r0.unigram[kUW4] +
            r1.unigram[kUW5] + r2.unigram[kUW6];
  // The key of a feature, or kAbsentKey where one of its characters never
  // stands in its place in the model.
  auto key = [](Feature f, uint32_t places, uint16_t a, uint16_t b, uint16_t c = 0) {
    const uint32_t all = f <= kBW3 ? place_bit(f, 0) | place_bit(f, 1)
                                   : place_bit(f, 0) | place_bit(f, 1) | place_bit(f, 2);
    return (places & all) == all ? feature_key(f, a, b, c) : kAbsentKey;
  };
  auto bits = [](const CharInfo& c, Feature f, int place) { return c.places & place_bit(f, place); };
  sum += lookup(t, key(kBW1, bits(l1, kBW1, 0) | bits(l0, kBW1, 1), L1, L0));
  sum += lookup(t, key(kBW2, bits(l0, kBW2, 0) | bits(r0, kBW2, 1), L0, R0));
  sum += lookup(t, key(kBW3, bits(r0, kBW3, 0) | bits(r1, kBW3, 1), R0, R1));
  sum += lookup(t, key(kTW1, bits(l2, kTW1, 0) | bits(l1, kTW1, 1) | bits(l0, kTW1, 2), L2, L1, L0));
  sum += lookup(t, key(kTW2, bits(l1, kTW2, 0) | bits(l0, kTW2, 1) | bits(r0, kTW2, 2), L1, L0, R0));
  sum += lookup(t, key(kTW3, bits(l0, kTW3, 0) | bits(r0, kTW3, 1) | bits(r1, kTW3, 2), L0, R0, R1));
  sum += lookup(t, key(kTW4, bits(r0, kTW4, 0) | bits(r1, kTW4, 1) | bits(r2, kTW4, 2), R0, R1, R2));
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
