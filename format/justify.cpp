#include "format/justify.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/context.h"
#include "format/composer.h"
#include "format/kinsoku.h"
#include "output/writer.h"
#include "sjis/sjis.h"

namespace {

bool is_mark_char(unsigned c) { return justify_mark_code(c); }

bool is_ascii_white(unsigned c) { return c < 0x80 && is_space_byte(static_cast<unsigned char>(c)); }

bool in_marks(const Context& cx, CharList list, unsigned c) {
  return is_mark_char(c) && in_char_list(cx, list, c);
}

// Columns the character `code` at c takes, against its natural width.
int widening(const Context& cx, int c, unsigned code) {
  const int natural = is_half_width(cx, code) ? 1 : 2;
  const int cols = next_column(cx, c) - c;
  return cols > natural ? 1 : cols < natural ? -1 : 0;
}

// The text pieces and the fill of a justified line, gathered for one write:
// write_bytes puts pieces written one after the other as it puts them
// joined, and put_code_repeat its fill as write_bytes puts the codes (a fast
// layer; the reference run writes each piece as it comes).
class GatheredLine {
 public:
  explicit GatheredLine(Context& cx) : cx_(cx), on_(fast_layers(cx)) {}
  GatheredLine(const GatheredLine&) = delete;
  GatheredLine& operator=(const GatheredLine&) = delete;

  // The bytes of the line buffer from `from` to `to`.
  void text(int from, int to) {
    if (to <= from) return;
    const auto* b = reinterpret_cast<const char*>(cx_.line.buf.data());
    const std::string_view bytes(b + from, static_cast<size_t>(to - from));
    if (!on_ || bytes.size() > sizeof buf_) {
      flush();
      write_bytes(cx_, bytes);
      return;
    }
    if (bytes.size() > sizeof buf_ - used_) flush();
    std::copy(bytes.begin(), bytes.end(), buf_ + used_);
    used_ += bytes.size();
  }
  // Whether the pieces are gathered (a fast layer) or written as they come.
  bool gathers() const { return on_; }
  // n fill characters.
  void fill(uint16_t code, int n) {
    if (!on_) {
      put_code_repeat(cx_, code, n);
      return;
    }
    const bool pair = code > 0xFF;
    for (; n > 0; --n) {
      if (sizeof buf_ - used_ < 2) flush();
      if (pair) buf_[used_++] = static_cast<char>(code >> 8);
      buf_[used_++] = static_cast<char>(code & 0xFF);
    }
  }
  // Writes what is gathered; called before the line's end is written.
  void flush() {
    if (used_ == 0) return;
    const size_t n = used_;
    used_ = 0;
    write_bytes(cx_, std::string_view(buf_, n));
  }

 private:
  Context& cx_;
  const bool on_;
  size_t used_ = 0;
  char buf_[1024];
};

// Whether justification uses the mark: with marks present the fill marks
// of "~>" and "~<", otherwise the gaps right of the justification start.
bool usable_mark(const OutputLine& L, const StretchMark& m) {
  if (L.marks_present) return (m.kind == kMarkRight || m.kind == kMarkLeft) && m.column <= L.xpos;
  return m.kind == kMarkGap && m.column > L.justify_start && m.column < L.xpos;
}

}  // namespace

void set_justify_start(Context& cx) {
  OutputLine& L = cx.line;
  L.justify_start = L.linebreak <= 1 ? std::max(L.aindent, L.findent) : L.aindent;
}

bool justify_gap_by_lists(const Context& cx, unsigned prevc, unsigned c) {
  const bool prev_gap =
      prevc == 0x20 || prevc == 0x8640 || prevc == 0x8140 || in_marks(cx, kSetKs, prevc);
  return (prev_gap && !in_marks(cx, kSetKs, c)) ||
         (in_marks(cx, kSetKp, c) && !is_ascii_white(prevc) && !in_marks(cx, kSetKp, prevc));
}

uint8_t RunGaps::after(const Context& cx, unsigned c) {
  if (justify_mark_code(c)) {
    const uint8_t lists = char_lists(cx, c);
    return static_cast<uint8_t>(((lists & kSetKs) ? kAfterGapBlank : 0) |
                                ((lists & kSetKp) ? kAfterKp : 0));
  }
  if (c == 0x20 || c == 0x8140 || c == 0x8640) return kAfterGapBlank | (c == 0x20 ? kAfterWhite : 0);
  return is_ascii_white(c) ? kAfterWhite : 0;
}

uint8_t RunGaps::step_special(const Context& cx, uint8_t before, unsigned c) {
  if (!justify_mark_code(c)) {
    // White space: a gap after a blank or a kslist mark, none of the lists asked.
    const uint8_t now = after(cx, c);
    return static_cast<uint8_t>(now | ((before & kAfterGapBlank) ? kGapBefore : 0));
  }
  // A mark's own bits: kAfterGapBlank for kslist, kAfterKp for kplist.
  const uint8_t lists = char_lists(cx, c);
  const bool ks = (lists & kSetKs) != 0, kp = (lists & kSetKp) != 0;
  const bool gap = ((before & kAfterGapBlank) && !ks) || (kp && !(before & (kAfterWhite | kAfterKp)));
  return static_cast<uint8_t>((ks ? kAfterGapBlank : 0) | (kp ? kAfterKp : 0) | (gap ? kGapBefore : 0));
}

void add_justify_gap(Context& cx, unsigned prevc, unsigned c) {
  if (justify_gap_between(cx, prevc, c)) add_mark(cx, cx.line.xpos, kMarkGap);
}

void justify(Context& cx) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  // 1. Stretch marks stop the alternation; the stretch starts after the indentation.
  if (L.marks_present) L.alternation = false;
  set_justify_start(cx);
  // 2. The usable marks, taken before trailing blanks are dropped.
  // (Only the first k entries are read.)
  std::array<int, kMaxStretchMarks> usable;
  int k = 0;
  for (int j = 0; j < L.mark_count; ++j)
    if (usable_mark(L, L.marks[j])) usable[k++] = j;
  const int spare = f.width - L.xpos;
  // 3. How much each gap gets.
  int base = 0, c = 0, d = L.xpos, r = 0;
  if (spare >= 1 && k >= 1) {
    base = spare / k;
    r = spare % k;
    if (L.marks_present || f.abflag || base + (r > 0 ? 1 : 0) <= f.avalue) {
      c = L.alternation ? r : k - r;
      const int m0 = L.marks[usable[0]].column;
      d = m0 == 0 ? 0 : prev_column(cx, m0);
    } else {
      base = 0;
    }
  }
  // 4. Trailing blanks.
  if (!f.snflag) {
    trim_blanks(cx);
    d = std::min(d, L.xpos);
  }
  // 5. The line start without fill.
  int p = 0;
  GatheredLine out(cx);
  if (d > 0) {
    if (d == L.xpos) {
      write_columns(cx, d);
      return;
    }
    p = L.colpos[d];
    // Without first codes due or a leading blank to convert, write_columns
    // writes the bytes as they are: they join the gathered line.
    if (out.gathers() && writes_lines_plainly(cx) && (L.continuation || L.buf[0] != ' '))
      out.text(0, p);
    else
      write_columns(cx, d);
  }
  const int wpos = L.colpos[L.xpos];
  const unsigned blank = (f.pjflag && !f.pnflag) ? 0x8640 : 0x20;
  // 6. Text and fill, mark by mark.
  for (int u = 0; u < k; ++u) {
    const StretchMark& mk = L.marks[usable[u]];
    const int m = std::min<int>(mk.column, L.xpos);
    const int q = m == 0 ? 0 : prev_column(cx, m);
    // The character the fill and its widening refer to, asked once: the
    // one at the mark for "~>", the one before it otherwise.
    const int ref = mk.kind == kMarkRight ? m : q;
    int ref_len = 0;
    const unsigned ref_code = char_at_column(cx, ref, &ref_len);
    int end;
    if (m == 0) {
      end = p;
    } else if (mk.kind == kMarkRight) {
      end = L.colpos[m];
    } else {
      end = L.colpos[q] + ref_len;
    }
    end = std::clamp(end, p, wpos);
    // Fill character.
    unsigned fill = blank;
    if (mk.kind == kMarkRight) {
      if (m < L.xpos) fill = ref_code;
    } else if (mk.kind == kMarkLeft) {
      if (m != 0) fill = ref_code;
    }
    if (fill == 0x20 && blank != 0x20) fill = blank;
    out.text(p, end);
    int n = base + (((L.alternation && c > 0) || (!L.alternation && c == 0)) ? 1 : 0);
    int fw = is_half_width(cx, fill) ? 1 : 2;
    if (!(mk.kind == kMarkLeft && m == 0)) {
      if (ref < L.xpos) {
        const int w = widening(cx, ref, ref_code);
        if (w > 0) fw *= 2;
        if (w < 0 && fw > 1) fw /= 2;
      }
    }
    if (fw > 1) {
      const int s = n % fw;
      n /= fw;
      if (L.alternation) {
        c += s;
      } else if (c > s) {
        c -= s;
      } else if (c != 0 && u != k - 1) {
        ++n;
        c += fw - s;
      }
    }
    if (c > 0) --c;
    if (f.wlflag && n > 0) {
      const bool dbl = fill >= 0x100;
      L.byte_budget -= n * (dbl ? 2 : 1);
      const unsigned left = m == 0 ? 0 : char_at_column(cx, q);
      const unsigned right = char_at_column(cx, m);
      const bool left_dbl = left >= 0x100, right_dbl = right >= 0x100;
      if (dbl != left_dbl && dbl != right_dbl) L.byte_budget -= 2 * L.shift_cost;
      if (L.byte_budget < 0) n = 0;
    }
    if (!(end == wpos && fill == blank)) out.fill(static_cast<uint16_t>(fill), n);
    p = end;
  }
  // 7. The rest of the line.
  out.text(p, wpos);
  out.flush();
  // 8. Without marks, the next line takes its extra blanks from the other end.
  if (!L.marks_present) L.alternation = !L.alternation;
}
