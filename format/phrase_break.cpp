#include "format/phrase_break.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "core/context.h"
#include "format/composer.h"
#include "format/kinsoku.h"
#include "input/reader.h"
#include "output/writer.h"
#include "phrase/phrase.h"
#include "sjis/sjis.h"

namespace {

// Codes read ahead at most for the lines after: up to the last one's split
// and the context after it.
constexpr size_t kMaxPeek = 320;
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

// sj_is_blank without a branch on the code (blanks and others alternate
// as the text likes).
inline bool is_blank(uint16_t c) {
  const int space = static_cast<int>(c < 0x80) &
                    static_cast<int>(ascii_has(static_cast<unsigned char>(c & 0x7F), kAsciiSpace));
  return (space | static_cast<int>(c == 0x8140) | static_cast<int>(c == 0x8640)) != 0;
}

// Whether a code is a half-width katakana or its mark.
bool is_half_kana(uint16_t c) { return c >= 0xA1 && c <= 0xDF; }

// Japanese text: full-width characters other than the blank, and
// half-width katakana with their punctuation.
bool is_japanese(uint16_t c) { return is_half_kana(c) || (!is_half_width(c) && !is_blank(c)); }

// Columns of a code in the window.
int code_columns(uint16_t c) { return is_half_width(c) ? 1 : 2; }

// Whether a paragraph that is being filled goes on across a line end
// between two codes without a blank: Japanese on both sides, neither of
// them a letter or digit of a word and the second no blank (an indented
// line may start a paragraph).  An estimate of what filling joins: the
// look-ahead only ranks candidates with it.
bool joins_across(const FormatState& f, uint16_t last, uint16_t first) {
  return f.fflag != 0 && is_japanese(last) && is_japanese(first) && !is_word_char(f, last) &&
         !is_word_char(f, first);
}

// What peek_input found: how many codes, and whether a half-width katakana
// is among them.
struct Peeked {
  size_t count = 0;
  bool half_kana = false;
};

// The characters the input has next, up to n codes or cols columns, given
// back at once, into out, with the column each starts at into columns (the
// first at column first).  A line end that filling joins without a blank
// is passed over (CR LF or LF, then a Japanese character); any other
// control character ends the context as the end of the text does, and is
// not handed out.  Read from the bytes the reader holds next where they
// suffice, as read_char would take them; else read and given back, no
// more than the pushback area can take.
Peeked peek_input(Context& cx, uint16_t* out, int32_t* columns, size_t n, int cols,
                  uint16_t last, int32_t first) {
  const FormatState& f = cx.fmt;
  // What the reader holds: the pending pushed-back text, then what the
  // stream has buffered after it (a lead byte at the end of the pending
  // text is read alone).
  const std::string_view pending = pending_text(cx.in);
  const std::string_view stream = buffered_stream_input(cx);
  const bool single = f.nkflag;
  // The codes as they come, one at a time, into out; false when the
  // context ends.  A line end waits in `held` for the code after it.
  size_t k = 0;
  int seen = 0;
  int held = 0;  // 1 after CR, 2 after LF
  bool half_kana = false;
  auto put = [&](unsigned c) {
    const uint16_t code = search_code(c);
    out[k] = code;
    columns[k++] = first + seen;
    seen += code_columns(code);
    half_kana |= is_half_kana(code);
  };
  auto take = [&](unsigned c) {
    if (c < 0x20) {
      if (c == 0x0D && held == 0) held = 1;
      else if (c == 0x0A && held <= 1) held = 2;
      else return false;
      return true;
    }
    if (held != 0) {
      if (held != 2 || !joins_across(f, k > 0 ? out[k - 1] : last, search_code(c))) return false;
      held = 0;
    }
    put(c);
    return true;
  };
  // Decodes what is held as read_char would take it; false where a
  // character is cut at the end of what the stream holds.
  auto from_held = [&]() {
    const std::string_view parts[] = {pending, stream};
    for (int part = 0; part < 2; ++part) {
      const std::string_view bytes = parts[part];
      const size_t size = bytes.size();
      const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
      for (size_t i = 0; i < size;) {
        // The commonest case first: a run of two-byte characters of two
        // columns each (no half-width form, nothing for search_code to
        // change), no line end pending.
        if (!single && held == 0) {
          while (k < n && seen < cols && i + 1 < size) {
            const unsigned char b = data[i], t = data[i + 1];
            if (!is_lead(b) || !is_trail(t) || b == 0x85 || b == 0x86) break;
            out[k] = static_cast<uint16_t>(b << 8 | t);
            columns[k++] = first + seen;
            seen += 2;
            i += 2;
          }
          if (i >= size) break;
        }
        if (k == n || seen >= cols) return true;
        // Then a character of the text, no line end pending, both bytes of
        // a pair at hand.
        const unsigned char b = data[i];
        if (held == 0 && i + 1 < size && b >= 0x20) {
          const unsigned char t = data[i + 1];
          const bool pair = !single && is_lead(b) && is_trail(t);
          put(pair ? b * 256u + t : b);
          i += pair ? 2 : 1;
          continue;
        }
        ++i;
        unsigned c = b;
        if (!single && is_lead(b)) {
          if (i < size) {
            const auto t = data[i];
            if (is_trail(t)) {
              c = b * 256u + t;
              ++i;
            }
          } else if (part == 1) {
            return false;
          }
        }
        if (!take(c)) return true;
      }
    }
    return k == n || seen >= cols;
  };
  if (from_held()) return {k, half_kana};
  std::array<int, kMaxPeek + 2> got{};
  const size_t room = cx.in.pbpos / 2;  // a code takes at most two bytes back
  size_t m = 0;
  k = 0;
  seen = 0;
  held = 0;
  half_kana = false;
  while (k < n && m < got.size() && m + 2 < room && seen < cols) {
    const int c = read_char(cx);
    if (c < 0) break;
    got[m++] = c;
    if (!take(static_cast<unsigned>(c))) break;
  }
  for (size_t i = m; i-- > 0;) unread_char(cx, got[i]);
  return {k, half_kana};
}

// What kind of character a code is, for the word edges the model misses.
enum class CharKind { kHiragana, kKatakana, kKanji, kLatin, kOpening, kClosing, kOther };

// Katakana with the long mark, full and half width; no other kind's range
// overlaps these.
constexpr bool is_katakana(uint16_t c) {
  return (static_cast<unsigned>(c - 0x8340) <= 0x8394 - 0x8340) | (c == 0x815B) |
         (static_cast<unsigned>(c - 0xA6) <= 0xDF - 0xA6);
}

constexpr CharKind kind_by_ranges(uint16_t c) {
  if (c >= 0x829F && c <= 0x82F1) return CharKind::kHiragana;
  if (is_katakana(c)) return CharKind::kKatakana;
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

// kind_by_ranges as a table, one entry a code (64 KiB, of which the rows
// of the text at hand are in the cache), made when first asked for: the
// kinds decide most splits one way or the other, and a load is taken at
// the same speed whatever the text, where the ranges are tested in turn.
// (Made at run time: every compiler's budget for constant evaluation does
// not stretch to 65,536 codes.)
const std::array<CharKind, 0x10000>& kind_table() {
  static const std::array<CharKind, 0x10000> kinds = [] {
    std::array<CharKind, 0x10000> made{};
    for (unsigned c = 0; c < made.size(); ++c) made[c] = kind_by_ranges(static_cast<uint16_t>(c));
    return made;
  }();
  return kinds;
}

inline CharKind kind_of(uint16_t c) { return kind_table()[c]; }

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
// The lines after are judged the same way, each column a line leaves
// empty of the width at the same cost, and their cost counts seven tenths:
// an estimate, read from the text ahead with rules close to the kinsoku
// ones.  (Measured on technical prose at 20 and 40 columns: more weight on
// the lines after empties the lines, less leaves breaks inside words.)
constexpr int kNextColumnCost = kColumnCost;
constexpr int kNextLineTenths = 7;
// A kinsoku point of this badness or less (a word space, or a boundary the
// model finds next to no hiragana) stands without a look at the lines
// after: it is the commonest kind, and nearly always the best.
constexpr int kFirmBadness = 2;
// The lines after this one that the choice looks at: at narrow widths,
// where a line holds few phrases and its split decides much of the next
// line's, up to three; fewer as the lines widen, and none from 40 columns
// of text on, where the reach alone holds enough candidates (at 40 columns
// the look-ahead moved the shares by half a point at most, for more than
// a third of the speed).
constexpr int kLookAheadColumns = 80;
constexpr int kColumnsPerLineAhead = 10;
constexpr int kMaxLinesAhead = 3;
static_assert(kMaxLinesAhead <= static_cast<int>(PhraseState::kPlanLines),
              "the plan holds every line the look-ahead looks at");
// A katakana word that the split would cut may move to the next line
// whole, with the particle after it, when it starts no farther back than
// twice the reach, at most 12 columns.
constexpr int kMaxWordReach = 12;

// Scores of the model above which a boundary is firm and sure.
constexpr int kFirmScore = 2000;
constexpr int kSureScore = 6000;
// Below its threshold the model's score still tells a little: just below
// it a split falls inside a word or phrase about half of the time.
constexpr int kNearScore = -2000;

int score_badness(int score) { return score >= kNearScore ? 90 : 160; }

// A few characters in a row, zero-padded.
using Seq = std::array<uint16_t, 3>;

bool starts_with(std::span<const uint16_t> text, size_t j, const Seq& seq) {
  // (Every sequence has two codes or three; a code past the end matches none.)
  const size_t n = text.size();
  // (Each test an int, and no branch among them.)
  const int first = j < n && text[j] == seq[0];
  const int second = j + 1 < n && text[j + 1] == seq[1];
  const int third = seq[2] == 0 || (j + 2 < n && text[j + 2] == seq[2]);
  return (first & second & third) != 0;
}

template <size_t N>
constexpr bool of_two_codes_or_three(const Seq (&seqs)[N]) {
  for (const Seq& q : seqs)
    if (q[0] == 0 || q[1] == 0) return false;
  return true;
}

// The low six bits of the first codes of some sequences, as a mask: a code
// whose bit is clear starts none of them (most codes, tested at once).
template <size_t N>
constexpr uint64_t first_code_mask(const Seq (&seqs)[N]) {
  uint64_t mask = 0;
  for (const Seq& q : seqs) mask |= uint64_t{1} << (q[0] & 63);
  return mask;
}

template <const auto& Seqs>
bool starts_with_any(std::span<const uint16_t> text, size_t j) {
  static constexpr uint64_t kMask = first_code_mask(Seqs);
  if (((kMask >> (text[j] & 63)) & 1) == 0) return false;
  return std::any_of(std::begin(Seqs), std::end(Seqs),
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
static_assert(of_two_codes_or_three(kFormalNouns) && of_two_codes_or_three(kAfterNi) &&
                  of_two_codes_or_three(kAfterTo) && of_two_codes_or_three(kSuru) &&
                  of_two_codes_or_three(kEndings) && kDekiru[1] != 0,
              "starts_with compares two codes or three");

// Kanji that end a word in katakana as a suffix rather than start a new one:
// 名上中内値時数以版用間化群付先等毎側後引.
constexpr uint16_t kKanjiSuffixes[] = {
    0x96BC, 0x8FE3, 0x9286, 0x93E0, 0x926C, 0x8E9E, 0x9094, 0x88C8, 0x94C5, 0x9770,
    0x8AD4, 0x89BB, 0x8C51, 0x9574, 0x90E6, 0x9399, 0x9688, 0x91A4, 0x8CE3, 0x88F8,
};

bool is_kanji_suffix(uint16_t c) {
  return std::find(std::begin(kKanjiSuffixes), std::end(kKanjiSuffixes), c) !=
         std::end(kKanjiSuffixes);
}

// A boundary the model finds.  Between two hiragana it may still split a
// phrase (a verb from its endings, a noun from the phrase it ends); next
// to any other kind of character it nearly never does.  Before a formal
// noun, and inside a particle of several characters, it always does.  (The
// badness of each kind is about its share of bad splits in technical prose.)
int model_boundary_badness(std::span<const uint16_t> text, size_t j, int score) {
  const CharKind before = kind_of(text[j - 1]), after = kind_of(text[j]);
  // (Formal nouns begin with hiragana.)
  if (after == CharKind::kHiragana && starts_with_any<kFormalNouns>(text, j)) return kSplitInPhrase;
  if (text[j - 1] == kNi && starts_with_any<kAfterNi>(text, j)) return kSplitInWord;
  if (text[j - 1] == kTo && starts_with_any<kAfterTo>(text, j)) return kSplitInWord;
  if (before == CharKind::kHiragana && after == CharKind::kHiragana)
    return score >= kSureScore ? 2 : score >= kFirmScore ? 5 : 45;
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
      if (before == CharKind::kKatakana)
        return is_kanji_suffix(text[j]) ? kSplitInPhrase : kSplitLikelyEdge;
      return before == CharKind::kClosing ? kSplitLikelyEdge : kSplitInWord;
    case CharKind::kHiragana:
      if ((before == CharKind::kKanji || before == CharKind::kKatakana) && word_before)
        return starts_with_any<kSuru>(text, j) ? kSplitWordEdge : kSplitInPhrase;
      if (before == CharKind::kHiragana) {
        if (starts_with(text, j, kDekiru)) return kSplitWordEdge;
        if (starts_with_any<kEndings>(text, j)) return kSplitInPhrase;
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
  while (k < text.size() && is_blank(text[k])) ++k;
  return k < text.size() && (kind_of(text[k]) == CharKind::kHiragana || is_kanji_suffix(text[k]))
             ? kSplitInPhrase
             : kSplitClean;
}

// The small ヵ and ヶ of counters (三ヶ月, 5ヵ所): no katakana, but part of
// the word on each side, whatever the model scores.
bool is_counter_kana(uint16_t c) { return c == 0x8395 || c == 0x8396; }

// How bad a split before text[j] is.
int split_badness(std::span<const uint16_t> text, size_t j, bool plain) {
  if (is_blank(text[j])) return blank_badness(text, j);
  if (is_counter_kana(text[j - 1]) || is_counter_kana(text[j])) return kSplitInWord;
  // (Without half-width katakana in the text, the model's characters are
  // its codes.)
  const int score = plain && j >= kPhraseContext && j + kPhraseContext < text.size()
                        ? plain_phrase_score(text.data() + j)
                        : phrase_score(text, j);
  if (score == kNoPhraseBoundary) return kSplitInWord + kSplitInPhrase;
  if (score > 0) return model_boundary_badness(text, j, score);
  return std::min(score_badness(score), edge_badness(text, j));
}

// A split before j separates Western text when neither the character
// before it nor the first one after the blanks that follow is Japanese: a
// word space, or a split the Western rules chose.
bool is_western_split(std::span<const uint16_t> text, size_t j) {
  if (is_japanese(text[j - 1])) return false;  // the commonest case, settled at once
  size_t k = j;
  while (k < text.size() && is_blank(text[k])) ++k;
  return k == text.size() || !is_japanese(text[k]);
}

// The badness of a split before text[j] of the window text[0 .. n), whose
// codes beyond its ends read as kNoCode.
int judged_badness(const uint16_t* text, size_t n, size_t j, bool plain) {
  const std::span<const uint16_t> window(text, n);
  return is_western_split(window, j) ? kSplitClean : split_badness(window, j, plain);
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
  // The commonest case first: two kana or kanji in no list, which only kz
  // rejects.
  if (!f.kzflag && is_plain_japanese(before) && is_plain_japanese(after) &&
      char_lists(cx, before) == 0 && char_lists(cx, after) == 0)
    return true;
  const bool blank_after = is_blank(after);
  if (f.kzflag && !blank_after) return false;
  if (is_blank(before)) return false;
  if (!f.khflag && is_half_width(before) && is_half_width(after) && !blank_after) return false;
  const uint8_t lists_before = char_lists(cx, before), lists_after = char_lists(cx, after);
  if ((lists_before & kSetKm) || (lists_after & (kSetKt | kSetKd))) return false;
  if (is_word_char(f, before, lists_before) && is_word_char(f, after, lists_after)) return false;
  if (f.kjflag && is_half_width(before) && !is_half_width(after)) return false;
  return true;
}

// Whether a character that overflows the line after hangs past the margin
// instead of splitting it: a blank or a closing mark.
bool next_hangs(const Context& cx, uint16_t c) {
  if (cx.fmt.koflag || cx.fmt.kxflag) return false;
  return is_blank(c) || c == 9 ||
         (char_lists(cx, c) & (kSetKt | kSetKd)) == kSetKt;
}

// The split the last look-ahead planned for this line, or -1: the line
// must start with the codes foreseen, up to the split the rules chose (b),
// which must lie where foreseen, and the rules must allow the planned
// split.  A line that does not follows no plan, nor do the lines after it.
int planned_split(Context& cx, int b, SplitAllowed allowed) {
  PhraseState& ps = cx.phrase;
  if (ps.planned_next >= ps.planned_count) return -1;
  const PhraseState::PlannedLine p = ps.planned[ps.planned_next];
  const OutputLine& L = cx.line;
  std::array<uint16_t, kColumnCount> codes;
  std::array<int32_t, kColumnCount> columns;
  const size_t want = p.rules_split - p.from;
  const size_t m =
      line_codes(cx, L.bindent, b, codes.data(), columns.data(), std::min(want + 1, codes.size()));
  bool same = m == want;
  for (size_t i = 0; same && i < m; ++i) same = search_code(codes[i]) == ps.plan_text[p.from + i];
  const size_t k = p.split - p.from;
  if (same && k >= 1 && k <= m) {
    const int split = k == m ? b : columns[k];
    if (split > L.bindent && (k == m || allowed(cx, columns[k - 1], split))) {
      ++ps.planned_next;
      return split;
    }
  }
  ps.planned_count = 0;
  return -1;
}

}  // namespace

int phrase_break(Context& cx, int b, SplitAllowed allowed) {
  const OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  const int reach = phrase_reach(f);
  const int word_reach = std::min(2 * reach, kMaxWordReach);
  const int planned = planned_split(cx, b, allowed);
  if (planned >= 0) return planned;
  // The window: from the context left of the farthest candidate to the end
  // of the line, then what the input has next.
  int start = b;
  while (start > L.bindent && start > b - reach) start = prev_column(cx, start);
  for (int k = 0; k < kBadnessContext && start > L.bindent; ++k) start = prev_column(cx, start);
  // The codes, with kNoCode beyond both ends for the context of a split.
  std::array<uint16_t, kBadnessContext + kColumnCount + kMaxPeek + kBadnessContext> padded;
  uint16_t* const text = padded.data() + kBadnessContext;  // filled up to n
  std::fill_n(padded.begin(), kBadnessContext, PhraseState::kNoCode);
  std::array<int32_t, kColumnCount + kMaxPeek> column;  // beyond the line, as if it went on
  size_t n = line_codes(cx, start, L.xpos, text, column.data(), kColumnCount), ib = 0;
  for (size_t i = 0; i < n; ++i) {
    text[i] = search_code(text[i]);
    if (column[i] == b) ib = i;
  }
  if (ib == 0) return b;
  const size_t in_line = n;
  // The lines after hold what follows the split: read as much as they take
  // beyond this line, a character that may hang, and the context after it.
  const int room = f.width - L.bindent;
  const int lines_ahead =
      std::clamp((kLookAheadColumns - 2 * room) / kColumnsPerLineAhead, 0, kMaxLinesAhead);
  const int want = std::max(0, lines_ahead * room - (L.xpos - b)) + 2 + 2 * kBadnessContext;
  std::span<const uint16_t> window;
  // Whether the window holds no half-width katakana (and so no voiced mark).
  const bool line_plain = std::none_of(text, text + in_line, is_half_kana);
  bool plain = true;
  auto read_ahead = [&](size_t codes, int cols) {
    const Peeked got = peek_input(cx, text + in_line, column.data() + in_line, codes, cols,
                                  text[in_line - 1], L.xpos);
    n = in_line + got.count;
    std::fill_n(text + n, kBadnessContext, PhraseState::kNoCode);
    window = std::span<const uint16_t>(text, n);
    plain = line_plain && !got.half_kana;
  };
  // First the context of this line's candidates; the lines after only when
  // the choice looks at them.
  read_ahead(kBadnessContext, 2 * kBadnessContext);
  auto western = [&](size_t j) { return is_western_split(window, j); };
  // Where the katakana word that ends just before the split before j
  // starts (not before lo), or j when none ends there: a split before that
  // word keeps it whole, with the particle after it.
  auto word_start = [&](size_t j, size_t lo) {
    size_t k = j;
    while (k > lo && is_katakana(text[k - 1]) && !is_counter_kana(text[k - 1]))
      --k;
    return k;
  };
  if (western(ib)) return b;
  // The badness of a split before each code, and whether a line after may
  // split there, found once.
  std::array<int16_t, kColumnCount + kMaxPeek> badness_at;
  std::array<int8_t, kColumnCount + kMaxPeek> next_allowed_at;
  std::fill_n(badness_at.begin(), n, int16_t{-1});
  std::fill_n(next_allowed_at.begin(), n, int8_t{-1});
  auto badness = [&](size_t j) {
    if (badness_at[j] < 0)
      badness_at[j] = static_cast<int16_t>(judged_badness(text, n, j, plain));
    return long{badness_at[j]};
  };
  auto next_allowed = [&](size_t j) {
    if (next_allowed_at[j] < 0) next_allowed_at[j] = next_split_allowed(cx, text[j - 1], text[j]);
    return next_allowed_at[j] != 0;
  };
  // The least cost of the lines after a split before j, `lines` of them at
  // most: where the next one overflows (the first code from j on that ends
  // beyond the room), the split the rules would choose there, and for each
  // candidate within reach of it its badness, the columns its line leaves
  // empty and the least cost of the lines after it.  0 when the window ends
  // before the line overflows (the paragraph or the text read ahead ends).
  // Only a cost below `below` matters to the caller: where none is, the
  // search stops early and gives `below` back, kept as no more than a bound.
  // Found once for each code and number of lines.
  struct LinesAfter {
    long least;
    int16_t start;          // the line's first code after the blanks
    int16_t rules, choice;  // its splits (-1 where it does not overflow)
  };
  std::array<std::array<LinesAfter, kColumnCount + kMaxPeek>, kMaxLinesAhead + 1> after;
  // For each: -1 not yet found, 0 a bound, 1 the least cost.
  std::array<std::array<int8_t, kColumnCount + kMaxPeek>, kMaxLinesAhead + 1> known;
  constexpr long kAny = std::numeric_limits<long>::max();
  auto lines_after = [&](auto& self, size_t j, int lines, long below) -> long {
    if (lines == 0) return 0;
    LinesAfter& node = after[static_cast<size_t>(lines)][j];
    int8_t& found = known[static_cast<size_t>(lines)][j];
    if (found == 1 || (found == 0 && node.least >= below)) return node.least;
    // The line starts at its first character that is no blank: the blanks
    // at a split stay behind.
    size_t s = j;
    while (s < n && is_blank(text[s])) ++s;
    node = {0, static_cast<int16_t>(s), -1, -1};
    found = 1;
    if (s + kPhraseContext >= n) return 0;  // the text read ahead ends first
    const int32_t limit = column[s] + room;
    // The first code starting beyond the limit: from where it lies when
    // the line is all full-width, a step or two either way.
    size_t o = std::min(s + static_cast<size_t>(room / 2), n);
    while (o < n && column[o] <= limit) ++o;
    while (o > s && column[o - 1] > limit) --o;
    // o: the first code starting beyond the limit; the one before it may end beyond.
    size_t e = o > s && column[o - 1] + code_columns(text[o - 1]) > limit ? o - 1 : o;
    long least = 0;
    if (e + kPhraseContext < n) {
      if (next_hangs(cx, text[e])) ++e;
      size_t nb = e;
      while (nb > s + 1 && !next_allowed(nb)) --nb;
      if (nb > s + 1) {
        least = below;
        const bool only_nb = western(nb);
        // (Inlined by force: as a call of its own, its saving and
        // restoring of registers cost more than its work.)
        auto consider = [&](size_t k) __attribute__((always_inline)) {
          const long lost = std::max<long>(0, limit - column[k]);
          const long cols = long{kNextColumnCost} * lost;
          if (cols >= least) return false;
          if (k != nb && !next_allowed(k)) return true;
          const long here = (k == nb && only_nb ? 0 : badness(k) * f.width) + cols;
          if (here >= least) return true;
          const long total = lines > 1 ? here + self(self, k, lines - 1, least - here) : here;
          if (total < least) {
            least = total;
            node.rules = static_cast<int16_t>(nb);
            node.choice = static_cast<int16_t>(k);
          }
          return true;
        };
        size_t k = nb;
        for (; k > s + 1 && column[nb] - column[k] <= reach; --k)
          if (!consider(k) || only_nb) break;
        // (k: the first candidate the walk did not reach.)
        const size_t ws = word_start(nb, s + 2);
        if (!only_nb && ws <= k && column[nb] - column[ws] <= word_reach) consider(ws);
        if (least == kAny) least = 0;
        found = least < below || below == kAny;
      }
    }
    node.least = least;
    return least;
  };
  // The candidate of least cost: its badness against the columns it gives
  // up, both scaled to the width, and the least cost of the lines after
  // (in tenths).
  const bool look_ahead = lines_ahead > 0 && badness(ib) > kFirmBadness;
  if (look_ahead) {
    const size_t short_n = n;
    read_ahead(kMaxPeek, want);
    std::fill_n(badness_at.begin() + static_cast<ptrdiff_t>(short_n), n - short_n, int16_t{-1});
    std::fill_n(next_allowed_at.begin(), n, int8_t{-1});
  }
  for (int lines = 1; lines <= lines_ahead; ++lines)
    std::fill_n(known[static_cast<size_t>(lines)].begin(), n, int8_t{-1});
  int best = b;
  size_t best_j = ib;
  long best_cost = 0;
  cx.phrase.planned_count = 0;
  // A candidate's own cost, in tenths.
  auto own_cost = [&](size_t j) {
    return 10L * (badness(j) * f.width + long{kColumnCost} * (b - column[j]));
  };
  // Without the lines after: the walk takes the first of least cost.
  auto consider = [&](size_t j) {
    // No candidate farther left can cost less than the columns alone.
    if (j != ib && 10L * kColumnCost * (b - column[j]) >= best_cost) return false;
    if (j != ib && !allowed(cx, column[j - 1], column[j])) return true;
    const long cost = own_cost(j);
    if (j == ib || cost < best_cost) {
      best = column[j];
      best_j = j;
      best_cost = cost;
    }
    return true;
  };
  size_t lo = 1;  // the first code of the window in the line after bindent
  while (lo < ib && column[lo] <= L.bindent) ++lo;
  const size_t ws = word_start(ib, lo);
  if (!look_ahead) {
    size_t j = ib;
    for (; j >= 1 && column[j] > L.bindent && b - column[j] <= reach; --j)
      if (!consider(j)) break;
    if (ws <= j && ws < ib && b - column[ws] <= word_reach) consider(ws);
  } else {
    // With the lines after, the choice is the same (the least total, the
    // first in the order above among equals), but the candidates are
    // judged in the order of their own cost: the one judged first sets the
    // bound that spares the lines after of the others, and the cheapest on
    // its own is most often the best.
    struct Candidate {
      size_t j;
      long cost;
      size_t order;
    };
    std::array<Candidate, kColumnCount + 1> cands;
    size_t count = 0;
    size_t j = ib;
    auto add = [&](size_t k) {
      if (k != ib && !allowed(cx, column[k - 1], column[k])) return;
      const long cost = own_cost(k);
      size_t at = count++;
      for (; at > 0 && cands[at - 1].cost > cost; --at) cands[at] = cands[at - 1];
      cands[at] = {k, cost, count - 1};
    };
    for (; j >= 1 && column[j] > L.bindent && b - column[j] <= reach; --j) add(j);
    if (ws <= j && ws < ib && b - column[ws] <= word_reach) add(ws);
    bool have = false;
    size_t best_order = 0;
    for (size_t i = 0; i < count; ++i) {
      const Candidate& c = cands[i];
      long below = kAny;
      if (have) {
        if (c.cost > best_cost || (c.cost == best_cost && c.order > best_order)) continue;
        below = c.order < best_order ? (best_cost - c.cost) / kNextLineTenths + 1
                                     : (best_cost - c.cost + kNextLineTenths - 1) / kNextLineTenths;
      }
      const long after_cost = lines_after(lines_after, c.j, lines_ahead, below);
      if (have && after_cost >= below) continue;
      const long total = c.cost + kNextLineTenths * after_cost;
      if (!have || total < best_cost || (total == best_cost && c.order < best_order)) {
        have = true;
        best_cost = total;
        best_order = c.order;
        best_j = c.j;
        best = column[c.j];
      }
    }
  }
  if (look_ahead) {
    // The lines after as the choice foresaw them.
    PhraseState& ps = cx.phrase;
    const size_t size = std::min(n - best_j, PhraseState::kPlanCodes);
    std::copy_n(text + best_j, size, ps.plan_text.begin());
    size_t s = best_j, count = 0;
    for (int lines = lines_ahead; lines > 0; --lines) {
      const LinesAfter& node = after[static_cast<size_t>(lines)][s];
      if (known[static_cast<size_t>(lines)][s] != 1 || node.choice < 0 ||
          static_cast<size_t>(node.choice) - best_j >= size)
        break;
      ps.planned[count++] = {static_cast<uint16_t>(node.start - best_j),
                             static_cast<uint16_t>(node.rules - best_j),
                             static_cast<uint16_t>(node.choice - best_j)};
      s = static_cast<size_t>(node.choice);
    }
    ps.planned_count = count;
    ps.planned_next = 0;
  }
  return best;
}
