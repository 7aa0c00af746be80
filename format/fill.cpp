#include "format/fill.h"

#include <algorithm>
#include <array>

#include "core/context.h"
#include "format/composer.h"
#include "format/justify.h"
#include "format/kinsoku.h"
#include "input/line_loop.h"
#include "input/reader.h"
#include "output/writer.h"
#include "replace/decor.h"
#include "sjis/sjis.h"

namespace {

bool is_half_blank(unsigned c) { return c == 0x20 || c == 0x8640; }

bool in_marks(const Context& cx, CharList list, unsigned c) {
  return is_full_width_mark(c) && in_char_list(cx, list, c);
}

unsigned ank(unsigned c) { return to_ank(static_cast<uint16_t>(c)); }

// The range test has to come before the cast: 0x8241 cut down to one byte would be 0x41, the
// letter A.
bool is_ascii_letter(unsigned c) {
  return c < 0x80 && is_alpha_byte(static_cast<unsigned char>(c));
}
bool is_ascii_upper(unsigned c) { return c < 0x80 && is_upper_byte(static_cast<unsigned char>(c)); }
bool is_ascii_lower(unsigned c) { return c < 0x80 && is_lower_byte(static_cast<unsigned char>(c)); }

// Leading blanks of a line that are dropped before any text.
bool leading_blank_ignored(const Context& cx) {
  const FormatState& f = cx.fmt;
  const OutputLine& L = cx.line;
  // Once the first text has cleared prefix, blanks are no longer leading ones and are kept.
  if (!L.prefix || L.marks_present) return false;
  if (f.iiflag) return true;
  if (!f.snflag && (f.acflag || f.arflag || f.abflag)) return true;
  return f.ipflag && !f.aiflag;
}

// Drops the half-width blank that ends the line, when no control bytes
// follow it; prevc becomes the character before it.
void remove_trailing_blank(Context& cx) {
  OutputLine& L = cx.line;
  if (L.xpos <= 0) return;
  const int p = prev_column(cx, L.xpos);
  if (!is_half_blank(char_at_column(cx, p)) || has_control_after(cx, p)) return;
  L.xpos = p;
  set_previous(cx.loop, p > 0 ? static_cast<int>(char_at_column(cx, prev_column(cx, p))) : 0);
}

// Start column of the character before the trailing blank, or -1.
int column_before_blank(const Context& cx) {
  const int p = prev_column(cx, cx.line.xpos);
  // Covers an empty line and a blank at column 0. The -1 then fails the callers' comparison with
  // bindent.
  if (p <= 0) return -1;
  return prev_column(cx, p);
}

// The paragraph-end trim of end_paragraph and emit_empty_line.
void paragraph_end_trim(Context& cx) {
  if (cx.fmt.bflag) return;
  // With snflag set, a line that has text keeps its trailing blanks; only a blank line is trimmed.
  if (!cx.fmt.snflag || line_is_blank(cx)) trim_blanks(cx);
}

// Puts one blank between joined lines; it becomes curc.
void put_join_blank(Context& cx, unsigned blank) {
  take_as_current(cx.loop, static_cast<int>(blank));
  if (!put_fitting_byte(cx, blank)) put_char(cx, blank);
}

// Bullet rule of the leading-blank phase; false when the phase ends.
bool bullet_keeps_phase(Context& cx, unsigned c) {
  const FormatState& f = cx.fmt;
  OutputLine& L = cx.line;
  const unsigned prev = static_cast<unsigned>(cx.loop.prevc);
  if (L.indsetflag || !f.aiflag || !in_char_list(cx, kSetKi, c)) return false;
  if (!(is_space_code(prev) || in_char_list(cx, kSetKi, prev))) return false;
  if (f.width - 2 <= L.xpos) return false;
  if (is_half_width(cx, c) && is_space_code(prev)) return true;  // the blank that follows decides
  L.aindent = std::max(L.aindent, L.xpos);
  return true;
}

}  // namespace

// A line feed is not a fill blank, so a run of these blanks ends with its input line.
bool is_fill_blank(unsigned c) { return c == 0x20 || c == 0x8640 || c == 9 || c == 0x8140; }

// In Shift-JIS these ranges are the kana, the kanji, and the repeat marks with the long vowel
// mark.
bool is_japanese(unsigned c) {
  return (c >= 0x829F && c <= 0x839E) || (c >= 0x889F && c <= 0xEAFC) ||
         (c >= 0x8152 && c <= 0x815B);
}

// Overlaps is_japanese at 0x8152 to 0x815B and from 0xEA9F on, so a character can belong to both
// classes.
bool is_full_width_mark(unsigned c) { return (c >= 0x8141 && c <= 0x824E) || c > 0xEA9E; }

void set_indent(Context& cx) {
  const FormatState& f = cx.fmt;
  OutputLine& L = cx.line;
  if (L.indsetflag || L.linebreak > 0 || f.width - 2 <= L.xpos) return;
  if (f.hflag && L.prefix) {
    L.aindent = L.xpos + f.hvalue;
  } else if (f.ipflag) {
    L.aindent = std::max(L.xpos - f.ipvalue, L.aindent);
  } else {
    L.aindent = L.xpos;
  }
  cx.fill.leading_blanks = true;
  if (L.indent_fill == 0) {
    const unsigned c = static_cast<unsigned>(cx.loop.curc);
    L.indent_fill = static_cast<uint16_t>(c == 0x8140 && f.shflag ? 0x20 : c);
  }
}

void handle_tab(Context& cx) {
  leave_line_start(cx.loop);
  if (!leading_blank_ignored(cx)) put_control(cx, 9);
  if (cx.fill.leading_blanks || cx.fmt.aiflag >= 2) set_indent(cx);
}

void handle_half_blank(Context& cx) {
  const FillState& st = cx.fill;
  const LoopState& lp = cx.loop;
  const FormatState& f = cx.fmt;
  leave_line_start(cx.loop);
  const unsigned prev = static_cast<unsigned>(lp.prevc);
  if (!leading_blank_ignored(cx)) {
    const bool drop =
        f.sjflag && !st.leading_blanks && (is_fill_blank(prev) || in_marks(cx, kSetKs, prev));
    const unsigned c = static_cast<unsigned>(lp.curc);
    if (!drop && !put_fitting_byte(cx, c)) put_char(cx, c);
  }
  if (st.leading_blanks) {
    set_indent(cx);
  } else if (!f.sjflag && f.aiflag >= 3 && is_fill_blank(prev) &&
             (prev == 0x8140 || f.aiflag >= 4 || is_fill_blank(static_cast<unsigned>(lp.prev2c)))) {
    set_indent(cx);
  }
}

void handle_full_blank(Context& cx) {
  const FillState& st = cx.fill;
  const FormatState& f = cx.fmt;
  leave_line_start(cx.loop);
  const bool ignored = leading_blank_ignored(cx);
  auto put_it = [&cx, &f] {
    if (f.shflag) {
      put_char(cx, 0x20);
      put_char(cx, 0x20);
    } else {
      put_char(cx, 0x8140);
    }
  };
  const bool early = f.hflag || f.ipflag;
  if (!ignored && early) put_it();
  if (st.leading_blanks || (f.aiflag >= 3 && is_space_code(static_cast<unsigned>(cx.loop.prevc))))
    set_indent(cx);
  if (!ignored && !early) put_it();
}

void handle_other(Context& cx) {
  FillState& st = cx.fill;
  const LoopState& lp = cx.loop;
  const FormatState& f = cx.fmt;
  OutputLine& L = cx.line;
  const unsigned c = static_cast<unsigned>(lp.curc);
  // 1. The input line has text; a pending prefix begins the output text.
  text_on_input_line(cx.loop);
  if (L.prefix) begin_text(cx);
  const unsigned prev = static_cast<unsigned>(lp.prevc);
  if (is_half_blank(prev) && !st.leading_blanks) {
    // 2. A half-width blank before this character.
    bool done = false;
    if (f.sjflag) {
      if (in_marks(cx, kSetKp, c)) {
        if (column_before_blank(cx) >= L.bindent) remove_trailing_blank(cx);
        done = true;
      } else if (f.keflag && is_sentence_end(cx, c)) {
        put_char(cx, 0x20);
        done = true;
      }
    }
    if (!done && f.ssflag) {
      const int q = column_before_blank(cx);
      if (q >= L.bindent) {
        const unsigned before = char_at_column(cx, q);
        if (!is_space_code(before) && ((is_japanese(before) && is_half_width(cx, c)) ||
                                       (is_half_width(cx, before) && is_japanese(c))))
          remove_trailing_blank(cx);
      }
    }
  } else if (!is_half_blank(prev) && f.asflag && !st.leading_blanks) {
    // 3. A blank between Japanese and Western text.
    const bool needed = (is_half_width(cx, prev) && !is_space_code(prev) &&
                         !in_char_list(cx, kSetKm, prev) && is_japanese(c)) ||
                        (is_japanese(prev) && is_half_width(cx, c) && !in_char_list(cx, kSetKt, c));
    if (needed) {
      if (!f.ssflag) put_char(cx, 0x20);
      set_previous(cx.loop, 0x20);
    }
  }
  // 4. Justification gap.
  if (!st.leading_blanks && (f.aflag || f.abflag || st.justify_before))
    add_justify_gap(cx, static_cast<unsigned>(lp.prevc), c);
  st.justify_before = f.aflag || f.abflag;
  // 5. The character goes onto the output line.
  put_char(cx, c);
  // 6. The leading-blank phase ends, unless a bullet keeps it.
  if (st.leading_blanks && !bullet_keeps_phase(cx, c)) st.leading_blanks = false;
}

void after_ordinary_run(Context& cx) { cx.fill.justify_before = cx.fmt.aflag || cx.fmt.abflag; }

bool blank_rules_pass(const Context& cx, unsigned c) {
  const FormatState& f = cx.fmt;
  // The steps of handle_other's second stage that can act.
  if (f.ssflag) return false;
  return !f.sjflag || (!in_marks(cx, kSetKp, c) && !(f.keflag && is_sentence_end(cx, c)));
}

void handle_page_control(Context& cx) {
  begin_input_line(cx.loop);
  put_control(cx, static_cast<unsigned>(cx.loop.curc));
}

void handle_line_feed(Context& cx) {
  const FormatState& f = cx.fmt;
  OutputLine& L = cx.line;
  // 1. Blank input lines.
  if (f.ilflag == 1 && cx.loop.sol2flag) return;
  if (f.ilflag >= 2) skip_blank_lines(cx);
  // 2. A new input line begins.
  begin_input_line(cx.loop);
  update_input_line(cx);
  if (L.marks_present) {
    // 3. A line with explicit stretch marks ends here.
    L.linebreak = 0;
    L.aindent = L.bindent;
    emit_line(cx);
    paragraph_start(cx);
  } else if (f.fflag && !L.prefix) {
    // 4. Filling.
    if (paragraph_ends(cx)) {
      end_paragraph(cx);
    } else {
      join_lines(cx);
    }
  } else {
    // 5. Anything else ends the paragraph.
    end_paragraph(cx);
  }
}

void end_leading_blanks(Context& cx) { cx.fill.leading_blanks = false; }

void end_paragraph(Context& cx) {
  const FormatState& f = cx.fmt;
  paragraph_end_trim(cx);
  cx.line.linebreak = 0;
  // Settled before emit_line, which begins the line afresh. No extra line is due when the next
  // input line is blank anyway, unless ilflag is set, which treats blank input lines specially.
  const bool due = f.alflag && !line_is_blank(cx) && (f.ilflag || !next_line_blank(cx));
  emit_line(cx);
  // The line is empty by now, so this writes the additional line.
  if (due) emit_line(cx);
  paragraph_start(cx);
}

void emit_empty_line(Context& cx) {
  paragraph_end_trim(cx);
  cx.line.linebreak = 0;
  emit_line(cx);
  paragraph_start(cx);
}

void flush_line(Context& cx) {
  OutputLine& L = cx.line;
  trim_blanks(cx);
  if (line_is_blank(cx)) return;
  // The line goes out with a count of 0, like the end of a paragraph. The new one gets old + 1, so
  // it counts as a following line and set_indent leaves it alone.
  const int old = L.linebreak;
  L.linebreak = 0;
  emit_line(cx);
  L.linebreak = old + 1;
  start_line(cx);
}

void paragraph_start(Context& cx) {
  OutputLine& L = cx.line;
  cx.fill.leading_blanks = true;
  L.indsetflag = false;
  L.continuation = false;
  L.linebreak = 0;
  L.suppress_line_end = false;
  L.indent_fill = 0;
  if (cx.fmt.pmflag) clear_decorations(cx, false);
  start_line(cx);
}

// Looks ahead with record_char and gives everything back through unread_record, so the reading
// position is unchanged. The end of the input counts as a blank line.
bool next_line_blank(Context& cx) {
  bool blank = true;
  for (;;) {
    const int c = record_char(cx);
    if (c == -1 || c == 10) break;
    if (!is_fill_blank(static_cast<unsigned>(c))) {
      blank = false;
      break;
    }
  }
  unread_record(cx);
  return blank;
}

void skip_blank_lines(Context& cx) {
  while (next_line_blank(cx)) {
    skip_input_blanks(cx);
    update_input_line(cx);
    // At the end of the input next_line_blank keeps returning true, so without this exit the loop
    // would not end.
    if (read_char(cx) == -1) break;
  }
}

namespace {

// The peek of next_line_blank, kept recorded (fast layers).  paragraph_ends
// records the same characters again at once; when that second recording
// takes at least all of them, it may go on from this one instead of giving
// them back and reading them anew, and the state is the same.  That holds
// when the peek stopped at the first or the second character (the second
// recording takes one or two more) and none of them is a lone lead byte,
// which read back from the pushback area could pair with the byte after it.
struct LinePeek {
  std::array<int, 2> codes{};
  int count = 0;  // characters kept recorded
  int taken = 0;  // of them handed on to the second recording
};

// next_line_blank with the same reads; a line with text whose peek can be
// kept stays recorded in `peek`, any other given back as next_line_blank
// gives it back.
bool peek_next_line_blank(Context& cx, LinePeek& peek) {
  const bool nk = cx.fmt.nkflag;
  bool blank = true;
  int k = 0;
  bool lone_lead = false;
  for (;;) {
    const int c = record_char(cx);
    if (c == -1 || c == 10) break;
    if (k < static_cast<int>(peek.codes.size())) peek.codes[k] = c;
    ++k;
    if (!nk && c < 0x100 && is_lead(static_cast<unsigned char>(c))) lone_lead = true;
    if (!is_fill_blank(static_cast<unsigned>(c))) {
      blank = false;
      break;
    }
  }
  if (!blank && !lone_lead && k <= static_cast<int>(peek.codes.size())) {
    peek.count = k;
    return false;
  }
  unread_record(cx);
  return blank;
}

}  // namespace

bool paragraph_ends(Context& cx) {
  const FormatState& f = cx.fmt;
  const OutputLine& L = cx.line;
  // 1. Whether the settings make every line end a paragraph end of its own.
  const bool forced =
      f.iiflag >= 2 || (f.iiflag <= 1 && !f.snflag && (f.acflag || f.arflag || f.abflag));
  // 2. A blank line follows.
  LinePeek peek;
  if (fast_layers(cx) ? peek_next_line_blank(cx, peek) : next_line_blank(cx)) return true;
  // The characters of the next line, the peek's first.
  auto next = [&cx, &peek] { return peek.taken < peek.count ? peek.codes[peek.taken++] : record_char(cx); };
  // 3. Indentation of the next line.
  const bool level3 = (f.fflag >= 5 && f.aiflag) || f.fflag == 3;
  const bool level4 = (f.fflag >= 5 && f.afflag) || f.fflag == 4;
  const bool rules34 = f.fflag == 3 || f.fflag == 4 || (f.fflag >= 5 && (f.aiflag || f.afflag));
  const int tv = std::max<int>(f.tvalue, 1);
  int n = 0;
  int c = next();
  for (;;) {
    if (c == 0x20) {
      n += 1;
    } else if (c == 0x8140) {
      n += 2;
    } else if (c == 9) {
      n = (n / tv + 1) * tv;
    } else {
      break;
    }
    c = next();
    if (!(rules34 && !forced)) break;
  }
  const int first = c;
  const int second = next();
  unread_record(cx);
  // 4. A command line.
  if (n == 0 && (first == f.mcmddot || (f.cmddot != 0 && first == f.cmddot))) return true;
  // 5. A bullet item.
  if (rules34 && first > 0 && in_char_list(cx, kSetKi, static_cast<unsigned>(first))) {
    if (first >= 0x100 || (second >= 0 && is_space_code(static_cast<unsigned>(second))) ||
        (second > 0 && in_char_list(cx, kSetKi, static_cast<unsigned>(second))))
      return true;
  }
  // 6. Plain filling (f1) and forced line ends look no further: the paragraph goes on.
  if (f.fflag == 1 || forced) return false;
  // 7., 8. The indentation of the following lines decides.
  const int following = L.aindent - L.bindent;
  if (level4) return n != following;
  if (level3) return n > following;
  // 9. Otherwise an indented next line starts a paragraph (with h, one that is not).
  return f.hflag ? n == 0 : n > 0;
}

namespace {

// The next input character, left in the input: read and pushed back, or on
// the fast layers, when it is pending in the pushback area (as the peek of
// paragraph_ends leaves it), decoded there as read_char would take it, which
// leaves the same state.
int next_input_char(Context& cx) {
  const InputState& in = cx.in;
  if (fast_layers(cx) && !pushback_empty(in)) {
    const std::string_view text = pending_text(in);
    const auto b = static_cast<unsigned char>(text[0]);
    if (!cx.fmt.nkflag && is_lead(b) && text.size() > 1 &&
        is_trail(static_cast<unsigned char>(text[1])))
      return b << 8 | static_cast<unsigned char>(text[1]);
    return b;
  }
  const int c = read_char(cx);
  unread_char(cx, c);
  return c;
}

}  // namespace

void join_lines(Context& cx) {
  const FormatState& f = cx.fmt;
  OutputLine& L = cx.line;
  auto done = [&cx] { finish_control_char(cx.loop); };
  // 1. The last character on the output line, or the previous input character.
  const unsigned last =
      L.xpos > 0 ? char_at_column(cx, prev_column(cx, L.xpos)) : static_cast<unsigned>(cx.loop.prevc);
  // 2. The next input character stays in the input.
  int next = next_input_char(cx);
  if (next == -1) return done();
  if (is_fill_blank(static_cast<unsigned>(next))) {
    skip_input_blanks(cx);
    next = next_input_char(cx);
    if (next == -1) return done();
    leave_line_start(cx.loop);
  }
  const unsigned nx = static_cast<unsigned>(next);
  // 3. What goes between the two lines.
  const bool last_half = is_half_width(cx, last), next_half = is_half_width(cx, nx);
  if (f.kfflag) {
  } else if (f.kjflag) {
    if (last_half) put_join_blank(cx, 0x20);
  } else if (is_space_code(last)) {
  } else if (last_half && next_half) {
    if (!is_space_code(nx)) {
      put_join_blank(cx, 0x20);
      if (f.keflag && is_sentence_end(cx, nx)) put_join_blank(cx, 0x20);
    }
  } else if (last_half != next_half) {
    const unsigned full = last_half ? nx : last;
    if ((!f.ssflag && is_japanese(full)) || is_word_char(cx, full)) put_join_blank(cx, 0x20);
  } else if (is_word_char(cx, last) && is_word_char(cx, nx)) {
    put_join_blank(cx, f.shflag ? 0x20 : 0x8140);
  }
  done();
}

bool is_sentence_end(const Context& cx, unsigned c) {
  const OutputLine& L = cx.line;
  // 1. Only an upper-case letter can follow a sentence end.
  if (!is_ascii_upper(ank(c))) return false;
  // 2. A blank, perhaps a closing mark, then the mark itself.
  int col = prev_column(cx, L.xpos);
  // Besides the blank, something must stand before it within the text, hence the strict comparison
  // with bindent.
  if (L.xpos <= 0 || col <= L.bindent || ank(char_at_column(cx, col)) != 0x20) return false;
  col = prev_column(cx, col);
  if (col <= L.bindent) return false;
  unsigned ch = ank(char_at_column(cx, col));
  if (ch == ')' || ch == '\'' || ch == '"') {
    col = prev_column(cx, col);
    if (col <= L.bindent) return false;
    ch = ank(char_at_column(cx, col));
  }
  if (ch != '.' && ch != '!' && ch != '?') return false;
  const unsigned mark = ch;
  // 3., 4. The word before the mark.
  int pos = col;
  int letters = 0;
  unsigned right = 0;  // the letter right of the current one
  unsigned leftmost = 0;
  while (pos > 0) {
    const int p = prev_column(cx, pos);
    if (p < L.bindent) break;
    const unsigned l = ank(char_at_column(cx, p));
    if (!is_ascii_letter(l)) break;
    // Only a full stop can belong to an abbreviation; after ! or ? one letter is enough.
    if (letters == 0 && mark != '.') return true;
    ++letters;
    if (letters >= 5) return true;
    // An upper-case letter with another letter on its left means a word in capitals: "USA." ends a
    // sentence.
    if (letters >= 2 && is_ascii_upper(right)) return true;
    right = l;
    leftmost = l;
    pos = p;
  }
  // One to four letters are left. "etc." starts in lower case and ends a sentence; "Mr." starts
  // with a capital and is taken for an abbreviation.
  if (letters > 0) return is_ascii_lower(leftmost);
  // 5. No letter directly before the mark.
  if (col <= 0) return false;
  // Digits or brackets come here: "12." ends a sentence, while a mark right behind a code of 0x100
  // or more does not.
  const int p = prev_column(cx, col);
  return p >= L.bindent && ank(char_at_column(cx, p)) < 0x100;
}
