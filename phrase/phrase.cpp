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
constexpr int kSlotBits = 12;
constexpr size_t kSlots = size_t{1} << kSlotBits;
static_assert(std::size(kModel) * 2 < kSlots, "the hash table must stay at most half full");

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
  std::array<uint64_t, kSlots> keys{};
  std::array<int16_t, kSlots> scores{};
  std::array<uint8_t, 256> row_of{};
  std::array<std::array<uint16_t, 256>, kRows> char_index{};
  std::array<CharInfo, kMaxChars> chars{};
  size_t char_count = 1, row_count = 1;
};

const CharInfo& char_info(const ModelTable& t, uint16_t c) {
  return t.chars[t.char_index[t.row_of[c >> 8]][c & 0xFF]];
}

// The entry of code c, made when it is first seen.
CharInfo& char_entry(ModelTable& t, uint16_t c) {
  // (Every code of the model has its entry: kMaxChars and kRows count them.)
  uint8_t& row = t.row_of[c >> 8];
  if (row == 0) row = static_cast<uint8_t>(t.row_count++);
  uint16_t& index = t.char_index[row][c & 0xFF];
  if (index == 0) index = static_cast<uint16_t>(t.char_count++);
  return t.chars[index];
}

void note_feature(ModelTable& t, const ModelEntry& e) {
  const auto f = static_cast<Feature>(e.key >> 48);
  const std::array<uint16_t, 3> codes = {static_cast<uint16_t>(e.key >> 32),
                                         static_cast<uint16_t>(e.key >> 16),
                                         static_cast<uint16_t>(e.key)};
  if (f <= kUW6) {
    char_entry(t, codes[0]).unigram[f] = e.score;
    return;
  }
  const int length = f <= kBW3 ? 2 : 3;
  for (int k = 0; k < length; ++k) char_entry(t, codes[k]).places |= place_bit(f, k);
}

size_t slot_of(uint64_t key) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

const ModelTable& model_table() {
  static const ModelTable& table = *[] {
    auto* made = new ModelTable;  // kept for the run: too large for the stack
    ModelTable& t = *made;
    for (const ModelEntry& e : kModel) {
      size_t i = slot_of(e.key);
      while (t.keys[i] != 0) i = (i + 1) & (kSlots - 1);
      t.keys[i] = e.key;
      t.scores[i] = e.score;
      note_feature(t, e);
    }
    return made;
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
  const CharInfo& l2 = char_info(t, L2);
  const CharInfo& l1 = char_info(t, L1);
  const CharInfo& l0 = char_info(t, L0);
  const CharInfo& r0 = char_info(t, R0);
  const CharInfo& r1 = char_info(t, R1);
  const CharInfo& r2 = char_info(t, R2);
  // A 0 beyond the ends of the text knows no feature.
  int sum = l2.unigram[kUW1] + l1.unigram[kUW2] + l0.unigram[kUW3] + r0.unigram[kUW4] +
            r1.unigram[kUW5] + r2.unigram[kUW6];
  auto in = [](const CharInfo& c, Feature f, int place) {
    return (c.places & place_bit(f, place)) != 0;
  };
  if (in(l1, kBW1, 0) && in(l0, kBW1, 1)) sum += lookup(t, kBW1, L1, L0);
  if (in(l0, kBW2, 0) && in(r0, kBW2, 1)) sum += lookup(t, kBW2, L0, R0);
  if (in(r0, kBW3, 0) && in(r1, kBW3, 1)) sum += lookup(t, kBW3, R0, R1);
  if (in(l2, kTW1, 0) && in(l1, kTW1, 1) && in(l0, kTW1, 2)) sum += lookup(t, kTW1, L2, L1, L0);
  if (in(l1, kTW2, 0) && in(l0, kTW2, 1) && in(r0, kTW2, 2)) sum += lookup(t, kTW2, L1, L0, R0);
  if (in(l0, kTW3, 0) && in(r0, kTW3, 1) && in(r1, kTW3, 2)) sum += lookup(t, kTW3, L0, R0, R1);
  if (in(r0, kTW4, 0) && in(r1, kTW4, 1) && in(r2, kTW4, 2)) sum += lookup(t, kTW4, R0, R1, R2);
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
