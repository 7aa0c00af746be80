#include "format/phrase_break.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "core/context.h"
#include "format/composer.h"
#include "input/reader.h"
#include "output/writer.h"
#include "phrase/phrase.h"
#include "sjis/sjis.h"

namespace {

// Codes read ahead for the context of a candidate at the end of the line:
// three model characters, each of them possibly a half-width kana with its
// voiced mark.
constexpr size_t kLookAhead = 2 * kPhraseContext;
// Codes read ahead at most for the line after: up to its own split and
// the context after it.
constexpr size_t kMaxPeek = 64;
// Columns of context kept left of the farthest candidate: three characters
// of up to two columns each.
constexpr int kLeftContextCols = 2 * static_cast<int>(kPhraseContext);
// The automatic reach: three tenths of the width, at most 12 columns; the
// cost of the columns (below) decides how far within it a split moves.
constexpr int kAutoReachTenths = 3;
constexpr int kMaxAutoReach = 12;

// The code as the rules see it: the half-width forms of the 0x85 and 0x86
// rows (the only codes to_ank changes) as their one-byte codes.
uint16_t search_code(unsigned c) {
  const auto code = static_cast<uint16_t>(c);
  return code >= 0x8540 && code <= 0x8640 ? to_ank(code) : code;
}

// Japanese text: full-width characters other than the blank, and
// half-width katakana with their punctuation.
bool is_japanese(uint16_t c) {
  if (c >= 0xA1 && c <= 0xDF) return true;
  return !is_half_width(c) && !sj_is_blank(static_cast<SjCode>(c));
}

// Columns of a code in the window.
int code_columns(uint16_t c) { return is_half_width(c) ? 1 : 2; }

// The characters the input has next, up to n codes or cols columns, given
// back at once; stops after a control character (a line end ends the
// context as the end of the text does), which is not handed out.  Read
// from the bytes the reader holds next where they suffice, as read_char
// would take them; else read and given back, no more than the pushback
// area can take.
size_t peek_input(Context& cx, uint16_t* out, size_t n, int cols) {
  const std::string_view bytes = buffered_input(cx);
  const bool single = cx.fmt.nkflag;
  size_t k = 0;
  int seen = 0;
  for (size_t i = 0;; ++k) {
    if (k == n || seen >= cols) return k;
    if (i == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x20) return k;
    unsigned c = b;
    if (!single && is_lead(b)) {
      if (i + 1 == bytes.size()) break;  // cut at the end of what is held
      const auto t = static_cast<unsigned char>(bytes[i + 1]);
      if (is_trail(t)) {
        c = b * 256u + t;
        ++i;
      }
    }
    ++i;
    out[k] = search_code(c);
    seen += code_columns(out[k]);
  }
  std::array<int, kMaxPeek> got{};
  const size_t room = cx.in.pbpos / 2;  // a code takes at most two bytes back
  k = 0;
  for (seen = 0; k < n && k < got.size() && k + 2 < room && seen < cols;) {
    const int c = read_char(cx);
    if (c < 0) break;
    got[k++] = c;
    if (c < 0x20) break;
    out[k - 1] = search_code(static_cast<unsigned>(c));
    seen += code_columns(out[k - 1]);
  }
  const size_t m = k > 0 && got[k - 1] < 0x20 ? k - 1 : k;
  for (size_t i = k; i-- > 0;) unread_char(cx, got[i]);
  return m;
}

// What kind of character a code is, for the word edges the model misses.
enum class CharKind { kHiragana, kKatakana, kKanji, kLatin, kOpening, kClosing, kOther };

CharKind kind_of(uint16_t c) {
  if (c >= 0x829F && c <= 0x82F1) return CharKind::kHiragana;
  if ((c >= 0x8340 && c <= 0x8394) || c == 0x815B || (c >= 0xA6 && c <= 0xDF))
    return CharKind::kKatakana;
  if (c >= 0x889F || c == 0x8158 || c == 0x8159) return CharKind::kKanji;  // and 々 〆
  if ((c < 0x80 && is_alnum_byte(static_cast<unsigned char>(c))) ||
      sj_is_zen_alpha(static_cast<SjCode>(c)) || sj_is_zen_digit(static_cast<SjCode>(c)))
    return CharKind::kLatin;
  switch (c) {
    case '(': case '[': case '{': case 0xA2:
    case 0x8165: case 0x8167: case 0x8169: case 0x816B: case 0x816D:
    case 0x816F: case 0x8171: case 0x8173: case 0x8175: case 0x8177: case 0x8179:
      return CharKind::kOpening;
    case ')': case ']': case '}': case 0xA3:
    case 0x8166: case 0x8168: case 0x816A: case 0x816C: case 0x816E:
    case 0x8170: case 0x8172: case 0x8174: case 0x8176: case 0x8178: case 0x817A:
      return CharKind::kClosing;
    default:
      return CharKind::kOther;
  }
}

// How bad a split at a candidate is, in hundredths: about the chance that
// it falls inside a word plus the chance that it falls inside a phrase.
constexpr int kSplitClean = 0;          // a word space
constexpr int kSplitWordEdge = 5;       // a word edge that starts a new phrase
constexpr int kSplitLikelyEdge = 10;    // one that does so nearly always
constexpr int kSplitInPhrase = 100;     // between words of one phrase
constexpr int kSplitInWord = 200;       // inside a word

// The cost of the columns a split gives up, against the badness above
// times the width: moving back one full-width character must save 2 × 300
// / width hundredths (30 at 20 columns, 15 at 40), so the loss allowed
// grows with the width and the lines stay about nine tenths full at every
// width.
constexpr int kColumnCost = 300;
// The line after is judged the same way, with its columns at half the
// cost (its own choice looks ahead again and may win them back), and its
// cost counts seven tenths: it is an estimate, read from a few dozen
// characters and rules close to the kinsoku ones.  (Both were measured on
// technical prose at 20 and 40 columns: more weight on the line after
// empties the lines, less leaves breaks inside words.)
constexpr int kNextColumnCost = kColumnCost / 2;
constexpr int kNextLineTenths = 7;
// A kinsoku point of this badness or less (a word space, or a boundary the
// model finds next to no hiragana) stands without a look at the line
// after: it is the commonest kind, and nearly always the best.
constexpr int kFirmBadness = 2;

// Scores of the model above which a boundary is firm and sure.
constexpr int kFirmScore = 2000;
constexpr int kSureScore = 6000;
// Below its threshold the model's score still tells a little: just below
// it a split falls inside a word or phrase about half of the time.
constexpr int kNearScore = -2000;

int score_badness(int score) { return score >= kNearScore ? 60 : 160; }

// A few characters in a row, zero-padded.
using Seq = std::array<uint16_t, 3>;

bool starts_with(std::span<const uint16_t> text, size_t j, const Seq& seq) {
  for (size_t k = 0; k < seq.size() && seq[k] != 0; ++k)
    if (j + k >= text.size() || text[j + k] != seq[k]) return false;
  return true;
}

template <size_t N>
bool starts_with_any(std::span<const uint16_t> text, size_t j, const Seq (&seqs)[N]) {
  return std::any_of(std::begin(seqs), std::end(seqs),
                     [&](const Seq& q) { return starts_with(text, j, q); });
}

// Nouns that only follow a verb or a modifier, and the phrase before them
// keeps them: こと ため もの とき うち ところ よう はず わけ.
constexpr Seq kFormalNouns[] = {
    {0x82B1, 0x82C6}, {0x82BD, 0x82DF}, {0x82E0, 0x82CC}, {0x82C6, 0x82AB}, {0x82A4, 0x82BF},
    {0x82C6, 0x82B1, 0x82EB}, {0x82E6, 0x82A4}, {0x82CD, 0x82B8}, {0x82ED, 0x82AF},
};
// Particles of several characters that start with に or と, as the rest
// after it: に よっ よる より 対し 対す つい おい おけ 関し 関す とっ わた;
// と して いう いっ 共に とも.
constexpr uint16_t kNi = 0x82C9, kTo = 0x82C6;
constexpr Seq kAfterNi[] = {
    {0x82E6, 0x82C1}, {0x82E6, 0x82E9}, {0x82E6, 0x82E8}, {0x91CE, 0x82B5}, {0x91CE, 0x82B7},
    {0x82C2, 0x82A2}, {0x82A8, 0x82A2}, {0x82A8, 0x82AF}, {0x8AD6, 0x82B5}, {0x8AD6, 0x82B7},
    {0x82C6, 0x82C1}, {0x82ED, 0x82BD},
};
constexpr Seq kAfterTo[] = {
    {0x82B5, 0x82C4}, {0x82A2, 0x82A4}, {0x82A2, 0x82C1}, {0x8BA4, 0x82C9}, {0x82C6, 0x82E0},
};
// The verb する (and できる) after a noun of two kanji or katakana: する
// され させ して した しま しな し、 でき.
constexpr Seq kSuru[] = {
    {0x82B7, 0x82E9}, {0x82B3, 0x82EA}, {0x82B3, 0x82B9}, {0x82B5, 0x82C4}, {0x82B5, 0x82BD},
    {0x82B5, 0x82DC}, {0x82B5, 0x82C8}, {0x82B5, 0x8141}, {0x82C5, 0x82AB},
};
// できる after a particle (ことが|できる): a verb of its own.
constexpr Seq kDekiru = {0x82C5, 0x82AB};
// Endings that start a word of their own in a chain of hiragana, though one
// that leans on the word before: ます まし ませ てい ない いる ある られ であ.
constexpr Seq kEndings[] = {
    {0x82DC, 0x82B7}, {0x82DC, 0x82B5}, {0x82DC, 0x82B9}, {0x82C4, 0x82A2}, {0x82C8, 0x82A2},
    {0x82A2, 0x82E9}, {0x82A0, 0x82E9}, {0x82E7, 0x82EA}, {0x82C5, 0x82A0},
};
// Kanji that end a word in katakana as a suffix rather than start a new one:
// 名上中内値時数以版用間化群付先等毎側後引.
constexpr uint16_t kKanjiSuffixes[] = {
    0x96BC, 0x8FE3, 0x9286, 0x93E0, 0x926C, 0x8E9E, 0x9094, 0x88C8, 0x94C5, 0x9770,
    0x8AD4, 0x89BB, 0x8C51, 0x9574, 0x90E6, 0x9399, 0x9688, 0x91A4, 0x8CE3, 0x88F8,
};

// A boundary the model finds.  Between two hiragana it may still split a
// phrase (a verb from its endings, a noun from the phrase it ends); next
// to any other kind of character it nearly never does.  Before a formal
// noun, and inside a particle of several characters, it always does.  (The
// badness of each kind is about its share of bad splits in technical prose.)
int model_boundary_badness(std::span<const uint16_t> text, size_t j, int score) {
  const CharKind before = kind_of(text[j - 1]), after = kind_of(text[j]);
  // (Formal nouns begin with hiragana.)
  if (after == CharKind::kHiragana && starts_with_any(text, j, kFormalNouns)) return kSplitInPhrase;
  if (text[j - 1] == kNi && starts_with_any(text, j, kAfterNi)) return kSplitInWord;
  if (text[j - 1] == kTo && starts_with_any(text, j, kAfterTo)) return kSplitInWord;
  if (before == CharKind::kHiragana && after == CharKind::kHiragana)
    return score >= kSureScore ? 15 : score >= kFirmScore ? 50 : 70;
  if (before == CharKind::kHiragana && after == CharKind::kKanji)
    return score >= kFirmScore ? 5 : 30;
  return 2;
}

// A split inside a run of kanji: words of two kanji make most compounds,
// so a run of four parts in the middle, and one of five after its second.
int kanji_run_badness(std::span<const uint16_t> text, size_t j) {
  auto kanji = [&](size_t k) { return kind_of(text[k]) == CharKind::kKanji; };
  if (j < 2 || j + 2 >= text.size() || !kanji(j - 2) || !kanji(j + 1)) return kSplitInWord;
  const bool two_left = j == 2 || !kanji(j - 3);
  if (!two_left) return kSplitInWord;
  if (!kanji(j + 2)) return kSplitLikelyEdge;
  return j + 3 < text.size() && !kanji(j + 3) ? 50 : kSplitInWord;
}

// Word edges that the model (which looks for phrases) scores below its
// threshold, found from the kinds of the characters around them.  Never
// inside a run of katakana or of Western letters.
int edge_badness(std::span<const uint16_t> text, size_t j) {
  const CharKind before = kind_of(text[j - 1]), after = kind_of(text[j]);
  // Whether the two characters before the split are of the same kind: a
  // word of two kanji or katakana, not the stem of a verb.
  const bool word_before = j >= 2 && kind_of(text[j - 2]) == before;
  switch (after) {
    case CharKind::kOpening:
      return before == CharKind::kOpening ? kSplitInWord : kSplitWordEdge;
    case CharKind::kKatakana:
      return before == CharKind::kKatakana ? kSplitInWord
             : before == CharKind::kOther  ? kSplitInWord
                                           : kSplitWordEdge;
    case CharKind::kLatin:
      return before == CharKind::kHiragana || before == CharKind::kKatakana ||
                     before == CharKind::kKanji
                 ? kSplitWordEdge
                 : kSplitInWord;
    case CharKind::kKanji:
      if (before == CharKind::kKanji) return kanji_run_badness(text, j);
      if (before == CharKind::kKatakana &&
          std::find(std::begin(kKanjiSuffixes), std::end(kKanjiSuffixes), text[j]) ==
              std::end(kKanjiSuffixes))
        return kSplitLikelyEdge;
      return before == CharKind::kClosing ? kSplitLikelyEdge : kSplitInWord;
    case CharKind::kHiragana:
      if ((before == CharKind::kKanji || before == CharKind::kKatakana) && word_before)
        return starts_with_any(text, j, kSuru) ? kSplitWordEdge : kSplitInPhrase;
      if (before == CharKind::kHiragana) {
        if (starts_with(text, j, kDekiru)) return kSplitWordEdge;
        if (starts_with_any(text, j, kEndings)) return kSplitInPhrase;
      }
      return before == CharKind::kLatin ? kSplitInPhrase : kSplitInWord;
    default:
      return kSplitInWord;
  }
}

// A split at a word space between Japanese and Western text: clean, unless
// what follows the blanks is hiragana, the particle or ending of the word
// before them.
int blank_badness(std::span<const uint16_t> text, size_t j) {
  size_t k = j;
  while (k < text.size() && sj_is_blank(static_cast<SjCode>(text[k]))) ++k;
  return k < text.size() && kind_of(text[k]) == CharKind::kHiragana ? kSplitInPhrase
                                                                    : kSplitClean;
}

// The small ヵ and ヶ of counters (三ヶ月, 5ヵ所): no katakana, but part of
// the word on each side, whatever the model scores.
bool is_counter_kana(uint16_t c) { return c == 0x8395 || c == 0x8396; }

// How bad a split before text[j] is.
int split_badness(std::span<const uint16_t> text, size_t j) {
  if (sj_is_blank(static_cast<SjCode>(text[j]))) return blank_badness(text, j);
  if (is_counter_kana(text[j - 1]) || is_counter_kana(text[j])) return kSplitInWord;
  const int score = phrase_score(text, j);
  if (score == kNoPhraseBoundary) return kSplitInWord + kSplitInPhrase;
  if (score > 0) return model_boundary_badness(text, j, score);
  return std::min(score_badness(score), edge_badness(text, j));
}

}  // namespace

int phrase_reach(const FormatState& f) {
  if (f.kwvalue > 0) return f.kwvalue;
  return std::min(f.width * kAutoReachTenths / 10, kMaxAutoReach);
}

namespace {

// Whether a split between two codes of the line after may be allowed: the
// kinsoku rules of the characters alone (no blanks, no opening mark before,
// no closing mark after, no Western word split, no half-width pair unless
// kh), close enough to rank the candidates of this line.
bool next_split_allowed(const Context& cx, uint16_t before, uint16_t after) {
  const FormatState& f = cx.fmt;
  const bool blank_after = sj_is_blank(static_cast<SjCode>(after));
  if (f.kzflag && !blank_after) return false;
  if (sj_is_blank(static_cast<SjCode>(before))) return false;
  if (!f.khflag && is_half_width(before) && is_half_width(after) && !blank_after) return false;
  if ((char_lists(cx, before) & kSetKm) || (char_lists(cx, after) & (kSetKt | kSetKd)))
    return false;
  if (is_word_char(f, before) && is_word_char(f, after)) return false;
  if (f.kjflag && is_half_width(before) && !is_half_width(after)) return false;
  return true;
}

// Whether a character that overflows the line after hangs past the margin
// instead of splitting it: a blank or a closing mark.
bool next_hangs(const Context& cx, uint16_t c) {
  if (cx.fmt.koflag || cx.fmt.kxflag) return false;
  return sj_is_blank(static_cast<SjCode>(c)) || c == 9 ||
         (char_lists(cx, c) & (kSetKt | kSetKd)) == kSetKt;
}

}  // namespace

int phrase_break(Context& cx, int b, SplitAllowed allowed) {
  const OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  const int reach = phrase_reach(f);
  // The window: from the context left of the farthest candidate to the end
  // of the line, then what the input has next.
  int start = b;
  while (start > L.bindent && start > b - reach - kLeftContextCols) start = prev_column(cx, start);
  std::array<uint16_t, kColumnCount + kMaxPeek> text;  // filled up to n
  std::array<int16_t, kColumnCount + kMaxPeek> column;  // beyond the line, as if it went on
  size_t n = 0, ib = 0;
  for (int c = start; c < L.xpos; c = next_column(cx, c)) {
    if (c == b) ib = n;
    column[n] = static_cast<int16_t>(c);
    text[n++] = search_code(char_at_column(cx, c));
  }
  if (ib == 0) return b;
  const size_t in_line = n;
  // The line after holds what follows the split, up to the width: read as
  // much as it takes beyond this line, a character that may hang, and the
  // context after it.
  const int room = f.width - L.bindent;
  const int want = std::max(0, room - (L.xpos - b)) + 2 + kLeftContextCols;
  n += peek_input(cx, text.data() + n, kMaxPeek, want);
  for (size_t i = in_line; i < n; ++i) {
    const int prev = i == in_line ? L.xpos : column[i - 1] + code_columns(text[i - 1]);
    column[i] = static_cast<int16_t>(std::min(prev, 0x7FFF));
  }
  const std::span<const uint16_t> window(text.data(), n);
  // A split before j separates Western text when neither the character
  // before it nor the first one after the blanks that follow is Japanese:
  // a word space, or a split the Western rules chose.
  auto western = [&](size_t j) {
    size_t k = j;
    while (k < n && sj_is_blank(static_cast<SjCode>(text[k]))) ++k;
    return !is_japanese(text[j - 1]) && (k == n || !is_japanese(text[k]));
  };
  if (western(ib)) return b;
  // The badness of a split before each code, and whether the line after
  // may split there, found once.
  std::array<int16_t, kColumnCount + kMaxPeek> badness_at;
  std::array<int8_t, kColumnCount + kMaxPeek> next_allowed_at;
  std::fill_n(badness_at.begin(), n, int16_t{-1});
  std::fill_n(next_allowed_at.begin(), n, int8_t{-1});
  auto badness = [&](size_t j) {
    if (badness_at[j] < 0)
      badness_at[j] = static_cast<int16_t>(western(j) ? kSplitClean : split_badness(window, j));
    return long{badness_at[j]};
  };
  auto next_allowed = [&](size_t j) {
    if (next_allowed_at[j] < 0) next_allowed_at[j] = next_split_allowed(cx, text[j - 1], text[j]);
    return next_allowed_at[j] != 0;
  };
  // The least cost of the split of the line after when this one splits
  // before j, or `bound` when it is no less: where that line overflows
  // (the first code from o on that ends beyond the room), the split the
  // rules would choose there, and the best candidate within reach of it.
  // 0 when the window ends before the line after overflows or it has no
  // split.
  size_t o = n;
  auto next_cost = [&](size_t j, long bound) -> long {
    while (o > j && column[o - 1] + code_columns(text[o - 1]) - column[j] > room) --o;
    size_t e = o;
    if (e < n && next_hangs(cx, text[e])) ++e;
    if (e + kPhraseContext >= n) return 0;
    size_t nb = e;
    while (nb > j + 1 && !next_allowed(nb)) --nb;
    if (nb <= j + 1 || western(nb)) return 0;
    long least = bound;
    for (size_t k = nb; k > j + 1; --k) {
      const long cols = long{kNextColumnCost} * (column[nb] - column[k]);
      if (column[nb] - column[k] > reach || cols >= least) break;
      if (k != nb && !next_allowed(k)) continue;
      least = std::min(least, badness(k) * f.width + cols);
    }
    return least;
  };
  // The candidate of least cost: its badness against the columns it gives
  // up, both scaled to the width, and the least cost of the line after
  // (in tenths).
  const bool look_ahead = badness(ib) > kFirmBadness;
  int best = b;
  long best_cost = 0;
  for (size_t j = ib; j >= 1 && column[j] > L.bindent && b - column[j] <= reach; --j) {
    // No candidate farther left can cost less than the columns alone.
    if (j != ib && 10L * kColumnCost * (b - column[j]) >= best_cost) break;
    if (j != ib && !allowed(cx, column[j - 1], column[j])) continue;
    const long cost = 10L * (badness(j) * f.width + long{kColumnCost} * (b - column[j]));
    if (j != ib && cost >= best_cost) continue;
    const long no_better = j == ib ? std::numeric_limits<long>::max() / 16
                                   : (best_cost - cost + kNextLineTenths - 1) / kNextLineTenths;
    const long total = cost + (look_ahead ? kNextLineTenths * next_cost(j, no_better) : 0);
    if (j == ib || total < best_cost) {
      best = column[j];
      best_cost = total;
    }
  }
  return best;
}
