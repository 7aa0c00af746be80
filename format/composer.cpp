#include "format/composer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/context.h"
#include "core/scoped.h"
#include "expr/text_conv.h"
#include "format/fill.h"
#include "format/justify.h"
#include "format/kinsoku.h"
#include "input/reader.h"
#include "output/headers.h"
#include "output/page.h"
#include "output/writer.h"
#include "replace/decor.h"
#include "sjis/sjis.h"
#include "sjis/width.h"

namespace {

// Bytes kept free at the end of the buffer so that one more character with
// its padding always fits.
constexpr int kCharReserveBytes = 4;
// Columns kept free at the end of the column table for the same reason.
constexpr int kCharReserveCols = 5;

bool is_line_blank_char(unsigned c) { return c == 0x20 || c == 0x8640 || c == 9 || c == 0x8140; }

// Blanks skipped at the front of a carried part: ASCII white space, 0x8140, 0x8640.
bool is_carry_blank(unsigned c) { return sj_is_blank(static_cast<SjCode>(c)); }

void set_expansion_flags(Context& cx);

// put_decoration_starts, which with no decoration in force only clears the
// expansion flags.
inline void enter_decorations(Context& cx) {
  if (line_decorations_in_force(cx)) {
    put_decoration_starts(cx);
    return;
  }
  cx.line.vexpflag = cx.line.wexpflag = false;
}

void set_expansion_flags(Context& cx) {
  if (!line_decorations_in_force(cx)) {
    cx.line.vexpflag = cx.line.wexpflag = false;
    return;
  }
  cx.line.vexpflag = decoration_in_force(cx, kDecorV) || decoration_in_force(cx, kDecorQ);
  cx.line.wexpflag = decoration_in_force(cx, kDecorW) || decoration_in_force(cx, kDecorQ) ||
                     decoration_in_force(cx, kDecorH);
}

// The shift cost of one change between one-byte and two-byte characters.
int shift_cost(const Context& cx) {
  if (cx.fmt.wkflag) return cx.fmt.wkvalue;
  const CodeList& k = type_list(cx, kListk);
  return k ? static_cast<int>(k->code.repl.size()) : 0;
}

// `pw` 1: before a line with widened characters is written, a half-width
// character with its padding blank becomes its full-width form, and a
// full-width one with two padding blanks becomes blank, character, blank.
void rewrite_padded(Context& cx) {
  OutputLine& L = cx.line;
  for (int c = 0; c < L.xpos; c = next_column(cx, c)) {
    int len = 0;
    const unsigned code = char_at_column(cx, c, &len);
    const int p = L.colpos[c];
    const int extra = L.colpos[next_column(cx, c)] - p - len;
    if (len == 1 && extra >= 1 && L.buf[p + 1] == 0x20) {
      const SjCode z = zen_char(cx.width, static_cast<SjCode>(code));
      if (z >= 0x100) {
        L.buf[p] = static_cast<unsigned char>(z >> 8);
        L.buf[p + 1] = static_cast<unsigned char>(z);
      }
    } else if (len == 2 && extra >= 2 && L.buf[p + 2] == 0x20 && L.buf[p + 3] == 0x20) {
      L.buf[p + 2] = L.buf[p + 1];
      L.buf[p + 1] = L.buf[p];
      L.buf[p] = 0x20;
    }
  }
}

// Writes the quote prefix at the start of a line.
void write_quote_prefix(Context& cx) {
  OutputLine& L = cx.line;
  if (L.writing_prefix) return;
  ScopedValue writing(L.writing_prefix, true);
  const int lineno = page_lineno(cx);
  if (!L.quote_valid || L.quote_lineno != lineno || L.quote_source != cx.fmt.qtext) {
    PageAhead ahead(cx);  // page numbers as on the next page when this one is full
    // Text that the expansion itself formats is split as usual.
    ScopedValue keep(L.starting, false);
    L.quote_cache = expand_alloc(cx, false, cx.fmt.qtext);
    L.quote_source = cx.fmt.qtext;
    L.quote_lineno = lineno;
    L.quote_valid = true;
    reset_line(cx);
  }
  put_text(cx, L.quote_cache);
}

// Writes the further indentation e with the indent fill character.
void write_indent_fill(Context& cx, int e) {
  OutputLine& L = cx.line;
  const unsigned f = L.indent_fill;
  if (f == 0) {
    put_repeat(cx, 0x20, e);
  } else if (f == 9) {
    if (cx.fmt.tflag) {
      put_repeat(cx, 0x20, e);
    } else {
      const int tv = std::max<int>(cx.fmt.tvalue, 1);
      const int s = L.aindent - (L.xpos / tv) * tv;
      if (s > 0) {
        put_repeat(cx, 9, s / tv);
        put_repeat(cx, 0x20, s % tv);
      }
    }
  } else if (f >= 0x100 && !is_half_width(cx, f)) {
    put_repeat(cx, f, e / 2);
    if (e % 2) put_char(cx, 0x20);
  } else {
    put_repeat(cx, f, e);
  }
}

// Copies the carried part of a split line back behind the new line's
// indentation: `n` bytes from the scratch area with the given column offsets.
void restore_carried(Context& cx, int n, int cols, const uint16_t* rel) {
  OutputLine& L = cx.line;
  const int room_bytes = kLineBufferBytes - kCharReserveBytes - L.colpos[L.xpos];
  if (cols > kColumnCount - kCharReserveCols - 1 - L.xpos || n > room_bytes) {
    // The indentation leaves no room for the carried text: drop it.
    reset_line(cx);
    L.bindent = L.aindent = 0;
    L.text_start = 0;
  }
  const int base = L.colpos[L.xpos];
  std::copy_n(L.scratch.begin() + (kLineBufferBytes - n), n, L.buf.begin() + base);
  for (int i = 1; i <= cols; ++i) L.colpos[L.xpos + i] = static_cast<uint16_t>(base + rel[i]);
  L.xpos += cols;
  if (cx.fmt.nkflag) return;
  std::string_view bytes(reinterpret_cast<const char*>(L.buf.data()) + base, n);
  for (size_t p = 0; p < bytes.size();) {
    SjChar ch = sj_char_at(bytes, p, false);
    const bool dbl = ch.code >= 0x100;
    if (dbl != L.double_run) {
      ++L.run_count;
      L.double_run = dbl;
    }
    p += ch.len;
  }
}

// Writes one character's bytes at the write position and fills its columns.
void place_char(OutputLine& L, unsigned c, int width) {
  const int s = L.xpos;
  const uint16_t pos = L.colpos[s];
  for (int i = 1; i < width; ++i) L.colpos[s + i] = pos;
  int nbytes = 1;
  if (c >= 0x100) {
    L.buf[pos] = static_cast<unsigned char>(c >> 8);
    L.buf[pos + 1] = static_cast<unsigned char>(c);
    nbytes = 2;
  } else {
    L.buf[pos] = static_cast<unsigned char>(c);
  }
  L.colpos[s + width] = static_cast<uint16_t>(pos + nbytes);
  L.xpos = s + width;
}

// A kind-4 mark at column x, as add_mark makes it.
inline void add_gap_at(OutputLine& L, int x) {
  if (L.mark_count < kMaxStretchMarks) L.marks[L.mark_count++] = {static_cast<int16_t>(x), kMarkGap};
}

// Cuts an unwrapped line: the piece so far goes out without a line end.
void cut_unwrapped(Context& cx) {
  cx.line.suppress_line_end = true;
  emit_line(cx);
  cx.line.continuation = true;
}

// The column walks of the composer, inline for its own loops.
// The code at column c (0 at or beyond xpos) and its byte count.
inline unsigned code_at_column(const OutputLine& L, bool nk, int c, int* bytes) {
  if (c < 0 || c >= L.xpos) {
    *bytes = 0;
    return 0;
  }
  const int p = L.colpos[c];
  const unsigned char b0 = L.buf[p];
  const unsigned char b1 = p + 1 < L.colpos[L.xpos] ? L.buf[p + 1] : 0;
  SjChar ch = sj_char_at(b0, b1, nk);
  *bytes = static_cast<int>(ch.len);
  return ch.code;
}

inline int column_before(const OutputLine& L, int c) {
  if (c <= 0) return c;
  int p = std::min(c, kColumnCount - 1) - 1;
  while (p > 0 && L.colpos[p - 1] == L.colpos[p]) --p;
  return p;
}

inline int column_after(const OutputLine& L, int c) {
  if (c >= L.xpos) return L.xpos;
  int n = c + 1;
  while (n < L.xpos && L.colpos[n] == L.colpos[c]) ++n;
  return n;
}

// has_control_after for a column c < xpos whose character takes len bytes.
inline bool codes_follow(const OutputLine& L, int c, int len) {
  return L.colpos[column_after(L, c)] > L.colpos[c] + len;
}

}  // namespace

void write_columns(Context& cx, int col) {
  const OutputLine& L = cx.line;
  col = std::clamp(col, 0, L.xpos);
  std::string_view bytes(reinterpret_cast<const char*>(L.buf.data()), L.colpos[col]);
  write_line_part(cx, bytes, L.continuation);
}

unsigned char_at_column(const Context& cx, int c, int* bytes) {
  int len = 0;
  const unsigned code = code_at_column(cx.line, cx.fmt.nkflag, c, &len);
  if (bytes) *bytes = len;
  return code;
}

size_t line_codes(const Context& cx, int from, int to, uint16_t* codes, int32_t* columns,
                  size_t max) {
  const OutputLine& L = cx.line;
  to = std::min(to, L.xpos);
  const int used = L.colpos[L.xpos];  // bytes of the line
  const bool nk = cx.fmt.nkflag;
  size_t n = 0;
  // The walk of column_after and the decoding of code_at_column, for
  // columns known to lie before xpos.
  for (int c = std::max(from, 0); c < to && n < max;) {
    const int p = L.colpos[c];
    const unsigned char b0 = L.buf[p];
    const unsigned char b1 = p + 1 < used ? L.buf[p + 1] : 0;
    // sj_char_at, without a branch on the bytes (the kinds of character
    // alternate as the text likes).
    const int pair = static_cast<int>(!nk) & static_cast<int>(is_lead(b0)) &
                     static_cast<int>(is_trail(b1));
    codes[n] = static_cast<uint16_t>(pair ? b0 << 8 | b1 : b0);
    columns[n++] = c;
    // The commonest character takes two columns: its second and then the
    // next character's first.
    if (c + 2 < L.xpos && L.colpos[c + 1] == p && L.colpos[c + 2] != p) {
      c += 2;
      continue;
    }
    do ++c; while (c < L.xpos && L.colpos[c] == p);
  }
  return n;
}

int prev_column(const Context& cx, int c) { return column_before(cx.line, c); }

int next_column(const Context& cx, int c) { return column_after(cx.line, c); }

bool has_control_after(const Context& cx, int c) {
  const OutputLine& L = cx.line;
  if (c < 0 || c >= L.xpos) return false;
  int len = 0;
  code_at_column(L, cx.fmt.nkflag, c, &len);
  return codes_follow(L, c, len);
}

bool line_is_blank(const Context& cx) {
  const OutputLine& L = cx.line;
  return !L.continuation && L.colpos[L.xpos] <= L.text_start;
}

void reset_line(Context& cx) {
  OutputLine& L = cx.line;
  L.xpos = 0;
  L.colpos[0] = 0;
  L.run_count = 0;
  L.double_run = false;
  L.shift_cost = shift_cost(cx);
  compute_byte_budget(cx);
}

void compute_byte_budget(Context& cx) {
  OutputLine& L = cx.line;
  L.byte_budget = cx.fmt.wlvalue - L.colpos[L.xpos] - L.shift_cost * L.run_count;
}

void add_mark(Context& cx, int column, uint8_t kind) {
  OutputLine& L = cx.line;
  if (L.mark_count >= kMaxStretchMarks) return;
  L.marks[L.mark_count++] = {static_cast<int16_t>(column), kind};
  if (kind == kMarkRight || kind == kMarkLeft) L.marks_present = true;
}

void clear_marks(Context& cx) {
  cx.line.mark_count = 0;
  cx.line.marks_present = false;
}

void put_codes(Context& cx, std::string_view bytes) {
  OutputLine& L = cx.line;
  const int pos = L.colpos[L.xpos];
  const int room = kLineBufferBytes - kCharReserveBytes - pos;
  const int n = std::min<int>(room, static_cast<int>(bytes.size()));
  if (n <= 0) return;
  std::copy_n(bytes.begin(), n, L.buf.begin() + pos);
  L.colpos[L.xpos] = static_cast<uint16_t>(pos + n);
}

int char_columns(const Context& cx, unsigned c) {
  if (is_half_width(c)) return 1;
  if (is_private_code(c)) {
    const Platform::PrivateShape shape = cx.sys.private_shape(static_cast<uint16_t>(c));
    if (shape.known) return shape.columns;
  }
  return 2;
}

void put_char(Context& cx, unsigned c) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  // 1. One-byte characters as two-byte half-width ones.
  if (f.pjflag && !f.pnflag && c < 0x100) c = from_ank(c);
  // 2. Width and run count.
  int width = char_columns(cx, c);
  const bool dbl = c >= 0x100;
  if (dbl != L.double_run) {
    ++L.run_count;
    L.double_run = dbl;
  }
  // 3. Widening decorations.
  if (f.pwvalue != 0 && !L.prefix) {
    if (decoration_in_force(cx, kDecorW) || decoration_in_force(cx, kDecorQ)) width *= 2;
    if (decoration_in_force(cx, kDecorH) && width >= 2) width /= 2;
  }
  // The buffer or the column table is full: cut the line here, whatever
  // the settings (only reachable with tabs, long indentation or codes).
  // Prefix and indentation that do not fit are dropped instead.
  if (L.xpos + width >= kColumnCount - 1 ||
      L.colpos[L.xpos] + kCharReserveBytes > kLineBufferBytes) {
    if (L.starting) return;
    if (f.wflag && L.xpos > L.bindent) {
      break_line(cx, L.xpos);
      L.hangflag = false;
    } else {
      cut_unwrapped(cx);
    }
  }
  // 4. Place the character.
  const int s = L.xpos;
  place_char(L, c, width);
  // 5. Padding blanks of widened characters.
  if (f.pwvalue == 1 || f.pwvalue == 2) {
    int pad = width == 4 ? 2 : (width == 2 && is_half_width(cx, c)) ? 1 : 0;
    if (pad) put_codes(cx, pad == 2 ? std::string_view("  ") : std::string_view(" "));
  }
  // Prefix and indentation never split the line: what leaves no room for
  // text is dropped when the line start is complete.  A character of no
  // column (a combining mark) stays with the one before it, like the
  // codes between characters.
  if (L.starting || width == 0) return;
  // 6. The byte budget.
  if (f.wlflag) {
    compute_byte_budget(cx);
    if (L.byte_budget < 0) {
      break_line(cx, s);
      L.hangflag = false;
      return;
    }
  }
  // 7. No wrapping: cut only over-long lines.
  if (!f.wflag) {
    if (L.xpos > kUnwrappedLimitCols) cut_unwrapped(cx);
    return;
  }
  // 8. Wrapping.
  if (overflow_splits(cx, c, s)) {
    break_line(cx, s);
    L.hangflag = false;
  }
}

namespace {

// Whether put_run may stand for put_char now: the text of the line has
// begun, no prefix is being written, and none of one-byte characters as
// two-byte ones (pj), widening decorations (pw) or the byte budget (wl) is
// in force.
inline bool composer_takes_runs(const Context& cx) {
  const OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  if (L.prefix || L.starting || f.wlflag) return false;
  if (f.pjflag && !f.pnflag) return false;
  if (f.pwvalue != 0 && (decoration_in_force(cx, kDecorW) || decoration_in_force(cx, kDecorQ) ||
                         decoration_in_force(cx, kDecorH)))
    return false;
  return true;
}

// The code of the pair at p.
inline uint16_t pair_code(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The last write position at which a character still fits the buffer.
constexpr unsigned kLastRunPos = kLineBufferBytes - kCharReserveBytes;

// For each trail byte, the wide classes (RunByte bits) whose lead byte it
// completes to an ordinary full-width character: every trail byte for
// kWide, every one but 0x40 (the full-width blank 0x8140) for
// kWideUnlessBlank.
constexpr std::array<uint8_t, 256> make_run_trails() {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    if (!is_trail(static_cast<unsigned char>(b))) continue;
    t[b] = static_cast<uint8_t>(RunByte::kWide);
    if (b != 0x40) t[b] |= static_cast<uint8_t>(RunByte::kWideUnlessBlank);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kRunTrails = make_run_trails();

// The pair b0 b1 is an ordinary full-width character of two columns.
inline bool run_wide_pair(const RunByte* classes, unsigned char b0, unsigned char b1) {
  return (kRunTrails[b1] & static_cast<uint8_t>(classes[b0])) != 0;
}

// The two column entries of a full-width character written at position at:
// its second column points at the character, the next at what follows.  One
// store on a little-endian machine.
inline void put_wide_columns(uint16_t* entries, unsigned at) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint32_t both = at * 0x10001u + 0x20000u;
    std::memcpy(entries, &both, sizeof both);
  } else {
    entries[0] = static_cast<uint16_t>(at);
    entries[1] = static_cast<uint16_t>(at + 2);
  }
}

// put_run with and without the justification gaps, each a loop of its own.
// Every character of a run takes as many columns and bytes of the buffer as
// bytes of the input, so one bound on the input covers the line's limit,
// the buffer and the input, and one index i serves all three.  Stretches of
// full-width and of one-byte characters each have a loop; the run count
// and the codes of the last two characters are worked out once per
// stretch, as put_char would have left them.
template <bool kGaps>
[[gnu::noinline]] RunPlaced place_run(Context& cx, std::string_view bytes, const RunClasses& classes,
                                     unsigned prev) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  // The last column a character may reach without an overflow (wrapping) or
  // a cut (unwrapped), and without the full column table.
  const int limit = std::min<int>(f.wflag ? f.width : kUnwrappedLimitCols, kColumnCount - 2);
  const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
  const RunByte* const cls = classes.data();
  const int x0 = L.xpos;
  const unsigned pos0 = L.colpos[x0];
  // Bytes of input the run may take: up to the limit, and up to a write
  // position of kLastRunPos for a one-byte character (one less for a pair,
  // which would still fit: put_char places it then).
  const int room = std::min(limit - x0, static_cast<int>(kLastRunPos) + 1 - static_cast<int>(pos0));
  if (room <= 0 || bytes.empty()) return {};
  const size_t end = std::min(static_cast<size_t>(room), bytes.size());
  const size_t wide_end = end - 1;  // a pair begins before it
  // Local pointers to the line's buffer and columns from the run's start:
  // the byte stores could alias the fields of the line, which the compiler
  // would then reload for every character.
  unsigned char* const d = L.buf.data() + pos0;
  uint16_t* const c = L.colpos.data() + x0;
  int runs = L.run_count;
  bool dbl_run = L.double_run;
  // The gap state after the character before (RunGaps), a local kept in a
  // register.
  uint8_t gap_state = kGaps ? RunGaps::first(cx, prev) : 0;
  // The codes of the last character placed and of the one before it (0:
  // none yet; no character of a run has the code 0).
  uint16_t last = 0, before_last = 0;
  // The other-character handler's gap before the character ch at offset i,
  // when the state or the character is not plain.
  const auto gap = [&](unsigned ch, size_t i) {
    const uint8_t step = RunGaps::step(cx, gap_state, ch);
    gap_state = step & ~RunGaps::kGapBefore;
    if (step & RunGaps::kGapBefore) add_gap_at(L, x0 + static_cast<int>(i));
  };
  size_t i = 0;
  for (;;) {
    // Full-width characters.
    const size_t start = i;
    for (; i < wide_end; i += 2) {
      const unsigned char b0 = p[i], b1 = p[i + 1];
      if (!run_wide_pair(cls, b0, b1)) break;
      if constexpr (kGaps)
        if (gap_state != 0 || !RunGaps::plain_pair(b0, b1)) [[unlikely]]
          gap(static_cast<unsigned>(b0) << 8 | b1, i);
      std::memcpy(d + i, p + i, 2);
      put_wide_columns(c + i + 1, static_cast<unsigned>(pos0 + i));
    }
    if (i != start) {
      runs += !dbl_run;
      dbl_run = true;
      before_last = i - start >= 4 ? pair_code(p + i - 4) : last;
      last = pair_code(p + i - 2);
    }
    // One-byte characters.
    const size_t singles = i;
    for (; i < end; ++i) {
      const unsigned char b = p[i];
      if (cls[b] != RunByte::kSingle) break;
      if constexpr (kGaps)
        if (gap_state != 0 || !RunGaps::plain_byte(b)) [[unlikely]]
          gap(b, i);
      d[i] = b;
      c[i + 1] = static_cast<uint16_t>(pos0 + i + 1);
    }
    // A full-width character follows unless this stretch ended the run.
    if (i == singles) break;
    runs += dbl_run;
    dbl_run = false;
    before_last = i - singles >= 2 ? p[i - 2] : last;
    last = p[i - 1];
  }
  RunPlaced r;
  if (last == 0) return r;
  L.xpos = x0 + static_cast<int>(i);
  L.run_count = runs;
  L.double_run = dbl_run;
  // Every character fitted, as the overflow test says of each.
  if (f.wflag) L.hangflag = false;
  r.bytes = static_cast<uint32_t>(i);
  r.last = last;
  r.before_last = before_last;
  return r;
}

}  // namespace

bool put_fitting_byte(Context& cx, unsigned c) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  if (!fast_layers(cx) || c >= 0x100) return false;
  // One column: as put_run, the right limit (width when wrapping, the
  // unwrapped limit otherwise) and the full column table and buffer.
  const int limit = std::min<int>(f.wflag ? f.width : kUnwrappedLimitCols, kColumnCount - 2);
  if (L.xpos + 1 > limit || L.colpos[L.xpos] + kCharReserveBytes > kLineBufferBytes) return false;
  if (!composer_takes_runs(cx)) return false;
  if (L.double_run) {
    ++L.run_count;
    L.double_run = false;
  }
  place_char(L, c, 1);
  // The overflow test finds that the character fits.
  if (f.wflag) L.hangflag = false;
  return true;
}

RunPlaced put_run(Context& cx, std::string_view bytes, const RunClasses& classes, bool gaps,
                  unsigned prev) {
  if (!composer_takes_runs(cx)) return {};
  return gaps ? place_run<true>(cx, bytes, classes, prev) : place_run<false>(cx, bytes, classes, prev);
}

void put_control(Context& cx, unsigned c) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  const int tv = std::max<int>(f.tvalue, 1);
  switch (c) {
    case 9:
      if (f.tflag) {
        const int p = L.xpos >= L.bindent ? L.xpos - L.bindent : L.xpos;
        put_repeat(cx, f.skflag ? static_cast<unsigned>(f.skvalue) & 0xFF : 0x20, tv - p % tv);
      } else if (L.xpos < kUnwrappedLimitCols &&
                 L.colpos[L.xpos] + kCharReserveBytes < kLineBufferBytes) {
        const int s = L.xpos;
        const int to = std::min((s / tv + 1) * tv, kColumnCount - kCharReserveCols - 1);
        const uint16_t pos = L.colpos[s];
        L.buf[pos] = 9;
        for (int i = s + 1; i < to; ++i) L.colpos[i] = pos;
        L.colpos[to] = static_cast<uint16_t>(pos + 1);
        L.xpos = to;
      } else {
        put_char(cx, 9);
      }
      return;
    case 10:
      emit_line(cx);
      paragraph_start(cx);
      return;
    case 11:
    case 12:
    case 13:
      if (L.continuation || !line_is_blank(cx)) {
        L.suppress_line_end = true;
        emit_line(cx);
      }
      if (c == 12) {
        page_break(cx);
      } else if (page_output_enabled(cx)) {
        // Nothing reaches the output on a page outside the `pp` range.
        put_byte(cx, static_cast<unsigned char>(c));
      }
      paragraph_start(cx);
      return;
    default:
      put_char(cx, c);
  }
}

void put_repeat(Context& cx, unsigned c, int n) {
  if (n <= 0) return;
  if (cx.fmt.szflag && (c == 0x20 || c == 0x8640)) {
    for (int i = 0; i < n / 2; ++i) put_control(cx, 0x8140);
    if (n % 2) put_control(cx, c);
    return;
  }
  for (int i = 0; i < n; ++i) put_control(cx, c);
}

void put_text(Context& cx, std::string_view text) {
  put_text_bytes(cx, text.substr(0, sj_strlen(text)));
}

void put_text_bytes(Context& cx, std::string_view bytes) {
  for (size_t p = 0; p < bytes.size();) {
    SjChar ch = sj_char_at(bytes, p, cx.fmt.nkflag);
    put_control(cx, ch.code);
    p += ch.len;
  }
}

void trim_blanks(Context& cx) {
  OutputLine& L = cx.line;
  // Most lines end in no blank, which the first bytes of the last character
  // show (a fast layer): the character covering column xpos - 1 starts at
  // that column's position, and a blank is 0x20, 0x09 or a pair 0x8140 or
  // 0x8640 (whose trail byte lies within the line).
  if (fast_layers(cx) && L.xpos > 0 && L.xpos < kColumnCount) {
    const int p = L.colpos[L.xpos - 1];
    const unsigned char b = L.buf[p];
    const bool may_be_blank =
        b == 0x20 || b == 0x09 ||
        ((b == 0x81 || b == 0x86) && p + 1 < L.colpos[L.xpos] && L.buf[p + 1] == 0x40);
    if (!may_be_blank) return;
  }
  const bool nk = cx.fmt.nkflag;
  while (L.xpos > 0) {
    const int p = column_before(L, L.xpos);
    int len = 0;
    if (!is_line_blank_char(code_at_column(L, nk, p, &len)) || codes_follow(L, p, len)) break;
    L.xpos = p;
  }
}

void start_line(Context& cx) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  // 1. A fresh line.
  prune_history(cx);
  clear_marks(cx);
  reset_line(cx);
  L.breaklimit = 0;
  // 2. Expansion flags from the decorations in force; the prefix begins.
  set_expansion_flags(cx);
  L.prefix = true;
  ScopedValue starting(L.starting, true);
  // 3. Quote prefix.
  if (f.qflag) write_quote_prefix(cx);
  // 4. Indentation target.
  const bool first = L.linebreak == 0;
  int d = std::max<int>(f.indent, L.xpos);
  if (first && !f.aiflag && f.ipflag && !f.hflag) d += f.ipvalue;
  // 5. Further indentation.
  int e;
  if (!L.indsetflag && (first || !f.aiflag)) {
    e = (!first && f.hflag) ? f.hvalue : 0;
  } else {
    e = L.aindent - d;
  }
  // 6. Indentation with blanks; the text starts here.
  if (d > L.xpos) put_repeat(cx, 0x20, d - L.xpos);
  L.bindent = L.xpos;
  L.text_start = L.colpos[L.xpos];
  if (first) L.findent = L.xpos;
  // 7. Further indentation with the fill character.
  if (e > 0) write_indent_fill(cx, e);
  // 8. The following lines' indentation.
  L.aindent = (first && f.hflag) ? L.xpos + f.hvalue : L.xpos;
  // 9. A following line gets the decorations in force at once.
  if (!first) {
    enter_decorations(cx);
    L.prefix = false;
  }
  // 10. Indentation that leaves less than two columns is dropped.
  if (L.xpos + 2 > f.width) {
    reset_line(cx);
    L.xpos = L.bindent = L.aindent = 0;
  }
  // 11. The text start position.
  L.text_start = L.colpos[L.bindent];
}

void begin_line_prefix(Context& cx) { cx.line.prefix = true; }

void begin_text(Context& cx) {
  OutputLine& L = cx.line;
  if (!L.prefix) return;
  enter_decorations(cx);
  L.prefix = false;
  if (L.linebreak == 0) L.findent = L.xpos;
}

void set_following_indent(Context& cx, int cols, bool fixed) {
  cx.line.aindent = cols;
  cx.line.indsetflag = fixed;
}

void note_widening(Context& cx, bool horizontal, bool vertical) {
  if (horizontal) cx.line.wexpflag = true;
  if (vertical) cx.line.vexpflag = true;
}

void switch_wrapping(Context& cx, bool wrap_on, int width_cols) {
  OutputLine& L = cx.line;
  if (L.xpos <= width_cols) L.breaklimit = wrap_on ? 0 : L.xpos;
}

void put_decoration_starts(Context& cx) {
  if (!cx.fmt.pnflag && line_decorations_in_force(cx)) {
    for (DecorKind k : {kDecorA, kDecorW, kDecorV, kDecorQ, kDecorH}) {
      if (!decoration_in_force(cx, k)) continue;
      list_codes(cx, 0, cx.decor.lists[k]);
      put_codes(cx, cx.decor.code);
    }
  }
  set_expansion_flags(cx);
}

void break_line(Context& cx, int s) {
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  // 1. Where to split.
  const int e = L.xpos;
  const int b = std::clamp(find_break(cx, s), 0, e);
  // 5. (taken first, while the whole line is in view) The carried part
  // without its leading blanks goes to the scratch area; control bytes
  // after a skipped blank stay with the carried part.
  int k = b;
  for (;;) {
    if (k >= e) break;
    int len = 0;
    if (!is_carry_blank(code_at_column(L, f.nkflag, k, &len))) break;
    const int nk = column_after(L, k);
    if (L.colpos[nk] > L.colpos[k] + len) L.colpos[nk] = static_cast<uint16_t>(L.colpos[k] + len);
    k = nk;
  }
  const int n = L.colpos[e] - L.colpos[k];
  const int cols = e - k;
  std::array<uint16_t, kColumnCount> rel;  // entries 0 .. cols are set
  for (int i = 0; i <= cols; ++i) rel[i] = static_cast<uint16_t>(L.colpos[k + i] - L.colpos[k]);
  std::copy_n(L.buf.begin() + L.colpos[k], n, L.scratch.begin() + (kLineBufferBytes - n));
  L.xpos = b;
  trim_blanks(cx);
  // 2. Decorations as they were at the split.
  state_at_break(cx);
  // 3. One more split in the paragraph.
  ++L.linebreak;
  if (L.aindent >= (L.indsetflag ? f.width : b) - 2) L.aindent = L.bindent;
  // 4. The first part goes out; the budget gets the carried bytes back.
  L.byte_budget += L.colpos[e] - L.colpos[b];
  emit_line(cx);
  // 6. A new line with the carried part.
  start_line(cx);
  if (n == 0) {
    skip_input_blanks(cx);
  } else {
    restore_carried(cx, n, cols, rel.data());
  }
  // 7. The decorations in force again.
  restore_after_break(cx);
  set_expansion_flags(cx);
}

namespace {

// The line layer (a fast layer): the line goes out as it stands and is
// ended, and nothing else is due: no continuation or suppressed line end,
// no widened characters (nothing to rewrite, no extra line), no stretch
// marks (a line without marks has none of kind 1 or 2 either, so nothing
// is justified), no centring or right alignment, no left margin, no page
// break before it, and none of the writer's codes (r before the first
// output, R before a line).
bool emits_plainly(const Context& cx) {
  const OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  return fast_layers(cx) && !L.continuation && !L.suppress_line_end && !L.vexpflag &&
         !L.wexpflag && L.mark_count == 0 && !f.acflag && !f.arflag && f.povalue == 0 &&
         !(f.pgflag && !f.pxflag && page_full(cx)) && writes_lines_plainly(cx);
}

// emit_line under emits_plainly: the same steps without those that find
// nothing to do.
void emit_plain_line(Context& cx) {
  OutputLine& L = cx.line;
  const bool blank = L.colpos[L.xpos] <= L.text_start;
  if (header_footer_changed(cx)) latch_footer(cx);
  if (!((page_top(cx) || page_linespaced(cx)) && blank && L.colpos[0] == 0)) {
    if (page_output_enabled(cx)) {
      write_plain_line(cx, std::string_view(reinterpret_cast<const char*>(L.buf.data()),
                                            L.colpos[L.xpos]));
      L.alternation = false;
    }
    end_body_line(cx);
    // A command string run by a mode block that ends with this line may
    // have widened the line's characters.
    if (L.vexpflag && cx.fmt.pvvalue == 2 && !blank && !page_top(cx)) end_body_line(cx);
    note_line_spacing(cx, blank);
  }
  reset_line(cx);
  L.suppress_line_end = false;
}

}  // namespace

void emit_line(Context& cx) {
  if (emits_plainly(cx)) {
    emit_plain_line(cx);
    return;
  }
  OutputLine& L = cx.line;
  const FormatState& f = cx.fmt;
  // 1. Whether the line holds nothing but blanks, taken before anything is sent.
  const bool blank = line_is_blank(cx);
  // 2. Codes before the first output; footer texts; padded characters.
  send_first_codes(cx);
  if (header_footer_changed(cx)) latch_footer(cx);
  if (f.pwvalue == 1 && L.wexpflag) rewrite_padded(cx);
  const bool enabled = page_output_enabled(cx);
  if ((page_top(cx) || page_linespaced(cx)) && blank && L.colpos[0] == 0) {
    // 3. A blank line at the top of a page or after `sp` is not written.
  } else if (L.continuation) {
    // 4. The rest of an over-long unwrapped line.
    if (enabled) {
      write_columns(cx, L.xpos);
      if (!L.suppress_line_end) end_body_line(cx);
    }
  } else {
    // 5. Before the line.
    if (!f.pxflag && f.pgflag && page_full(cx)) {
      page_break(cx);
    } else if (L.vexpflag && !blank) {
      if (f.pvvalue == 3) {
        page_count_extra_line(cx);
      } else if (f.pvvalue == 1) {
        end_body_line(cx);
      }
    }
    // 6. The line itself.
    if (page_output_enabled(cx)) {
      write_codes(cx, kListR);
      // The left margin.
      for (int i = 0; i < f.povalue; ++i) put_byte(cx, 0x20);
      if (L.marks_present) {
        justify(cx);
      } else if (f.acflag) {
        clear_marks(cx);
        add_mark(cx, 0, kMarkLeft);
        add_mark(cx, L.xpos, kMarkRight);
        justify(cx);
      } else if (f.arflag) {
        clear_marks(cx);
        add_mark(cx, 0, kMarkLeft);
        justify(cx);
      } else if (f.abflag && L.mark_count > 0) {
        L.aindent = L.bindent;
        justify(cx);
      } else if (L.linebreak > 0 && L.mark_count > 0) {
        justify(cx);
      } else {
        write_columns(cx, L.xpos);
        L.alternation = false;
      }
    }
    // 7. The line end.
    if (!L.suppress_line_end) {
      end_body_line(cx);
      if (L.vexpflag && f.pvvalue == 2 && !blank && !page_top(cx)) end_body_line(cx);
      note_line_spacing(cx, blank);
    }
  }
  // 8. The line starts empty again.
  reset_line(cx);
  L.suppress_line_end = false;
}

namespace {
template <class Field>
void store_variable(Field& field, long value) {
  field = static_cast<decltype(+field)>(value);
}
}  // namespace

void assign_line_variable(Context& cx, LineVariable v, long value) {
  OutputLine& L = cx.line;
  switch (v) {
    case LineVariable::kXpos: store_variable(L.xpos, value); break;
    case LineVariable::kAindent: store_variable(L.aindent, value); break;
    case LineVariable::kIndsetflag: store_variable(L.indsetflag, value); break;
    case LineVariable::kBindent: store_variable(L.bindent, value); break;
    case LineVariable::kFindent: store_variable(L.findent, value); break;
    case LineVariable::kVexpflag: store_variable(L.vexpflag, value); break;
    case LineVariable::kWexpflag: store_variable(L.wexpflag, value); break;
    case LineVariable::kLinebreak: store_variable(L.linebreak, value); break;
  }
}

std::string dump_line(const Context& cx) {
  const OutputLine& L = cx.line;
  std::string out;
  char tmp[32];
  for (int c = 0; c < L.xpos; c = next_column(cx, c)) {
    int len = 0;
    const unsigned code = char_at_column(cx, c, &len);
    std::snprintf(tmp, sizeof tmp, "%d:%X", c, code);
    out += tmp;
    const int nc = next_column(cx, c);
    const int extra = L.colpos[nc] - L.colpos[c] - len;
    if (extra > 0) {
      std::snprintf(tmp, sizeof tmp, "+%d", extra);
      out += tmp;
    }
    out += ' ';
  }
  std::snprintf(tmp, sizeof tmp, "| xpos %d bindent %d", L.xpos, L.bindent);
  out += tmp;
  for (int i = 0; i < L.mark_count; ++i) {
    std::snprintf(tmp, sizeof tmp, " m%d@%d", L.marks[i].kind, L.marks[i].column);
    out += tmp;
  }
  return out;
}
