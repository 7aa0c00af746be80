#include "format/phrase_break.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/context.h"
#include "format/composer.h"
#include "input/reader.h"
#include "output/writer.h"
#include "phrase/phrase.h"
#include "sjis/sjis.h"

namespace {

// Codes read ahead: three model characters, each of them possibly a
// half-width kana with its voiced mark.
constexpr size_t kLookAhead = 2 * kPhraseContext;
// Columns of context kept left of the farthest candidate: three characters
// of up to two columns each.
constexpr int kLeftContextCols = 2 * static_cast<int>(kPhraseContext);
// The automatic reach: three tenths of the width, at most 12 columns.  On
// the corpus of technical prose this keeps nineteen of twenty breaks out of
// words at 40 columns while the lines stay nine tenths full.
constexpr int kAutoReachTenths = 3;
constexpr int kMaxAutoReach = 12;

uint16_t search_code(unsigned c) { return to_ank(static_cast<uint16_t>(c)); }

// Japanese text: full-width characters other than the blank, and
// half-width katakana with their punctuation.
bool is_japanese(uint16_t c) {
  if (c >= 0xA1 && c <= 0xDF) return true;
  return !is_half_width(c) && !sj_is_blank(static_cast<SjCode>(c));
}

// The characters the input has next, given back at once; stops after a
// control character (a line end ends the context as the end of the text
// does), which is not handed out.
size_t peek_input(Context& cx, uint16_t* out, size_t n) {
  std::array<int, kLookAhead> got{};
  size_t k = 0;
  while (k < n && k < got.size()) {
    const int c = read_char(cx);
    if (c < 0) break;
    got[k++] = c;
    if (c < 0x20) break;
  }
  size_t m = 0;
  while (m < k && got[m] >= 0x20) {
    out[m] = search_code(static_cast<unsigned>(got[m]));
    ++m;
  }
  for (size_t i = k; i-- > 0;) unread_char(cx, got[i]);
  return m;
}

}  // namespace

int phrase_reach(const FormatState& f) {
  if (f.kwvalue > 0) return f.kwvalue;
  return std::min(f.width * kAutoReachTenths / 10, kMaxAutoReach);
}

int phrase_break(Context& cx, int b, SplitAllowed allowed) {
  const OutputLine& L = cx.line;
  const int reach = phrase_reach(cx.fmt);
  // The window: from the context left of the farthest candidate to the end
  // of the line, then what the input has next.
  int start = b;
  while (start > L.bindent && start > b - reach - kLeftContextCols) start = prev_column(cx, start);
  std::array<uint16_t, kColumnCount + kLookAhead> text{};
  std::array<int16_t, kColumnCount> column{};
  size_t n = 0, ib = 0;
  for (int c = start; c < L.xpos; c = next_column(cx, c)) {
    if (c == b) ib = n;
    column[n] = static_cast<int16_t>(c);
    text[n++] = search_code(char_at_column(cx, c));
  }
  if (ib == 0) return b;
  if (ib + kPhraseContext >= n) n += peek_input(cx, text.data() + n, kLookAhead);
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
  // The nearest allowed boundary at or left of b.
  for (size_t j = ib; j >= 1 && column[j] > L.bindent && b - column[j] <= reach; --j) {
    if (j != ib && !allowed(cx, column[j - 1], column[j])) continue;
    if (western(j) || is_phrase_boundary(window, j)) return column[j];
  }
  return b;
}
