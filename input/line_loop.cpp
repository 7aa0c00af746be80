// The line loop and the processing of one input.

#include "input/line_loop.h"

#include <string_view>

#include "core/context.h"
#include "core/scoped.h"
#include "format/composer.h"
#include "format/fill.h"
#include "input/reader.h"
#include "input/width_step.h"
#include "output/writer.h"
#include "platform/platform.h"
#include "replace/definitions.h"
#include "replace/matcher.h"
#include "sjis/sjis.h"
#include "sjis/width.h"
#include "system/interrupt.h"

namespace {

// Hands the character to the handler of its class.
inline void dispatch(Context& cx, int c) {
  switch (c) {
    case '\n':
      handle_line_feed(cx);
      break;
    case '\t':
      handle_tab(cx);
      break;
    case 0x20:
    case 0x8640:
      handle_half_blank(cx);
      break;
    case 0x8140:
      handle_full_blank(cx);
      break;
    case 0x0B:
    case 0x0C:
    case 0x0D:
      handle_page_control(cx);
      break;
    default:
      handle_other(cx);
      break;
  }
}

// A replacement or an embedded symbol consumed the character.
void after_consumed(Context& cx) {
  LoopState& s = cx.loop;
  // An embedded symbol that ended the input behaves as a page break for the
  // characters that look back at it.
  if (s.curc == -1) s.curc = 12;
  if (s.curc != 0 && !is_space_code(static_cast<unsigned>(s.curc))) end_leading_blanks(cx);
  if (cx.fmt.ilflag >= 2 && s.solflag) skip_blank_lines(cx);
}

// The end of every character: the literal-next flag keeps the replacements
// off for exactly one character, and the character moves on to prevc.
inline void end_of_char(Context& cx) {
  InputState& in = cx.in;
  LoopState& s = cx.loop;
  if (in.literal_next) {
    if (cx.fmt.rflag) {
      cx.fmt.rflag = 0;
    } else {
      cx.fmt.rflag = 1;
      in.literal_next = false;
    }
  }
  if (s.curc != 0) {
    s.prev2c = s.prevc;
    s.prevc = s.curc;
  }
}

// The end of an input: a last line without a line feed is written without a
// line end, unless `nn` asks for one.
void finish_input(Context& cx) {
  if (!cx.fmt.bflag && !cx.fmt.snflag) trim_blanks(cx);
  if (line_is_blank(cx)) return;
  if (cx.fmt.nnflag) {
    emit_empty_line(cx);
    return;
  }
  const OutputLine& line = cx.line;
  std::string_view bytes(reinterpret_cast<const char*>(line.buf.data()), line.colpos[line.xpos]);
  write_line_part(cx, bytes, line.continuation);
  reset_line(cx);
}

// Errors reported while the last line is written before the input is given up.
constexpr int kFinishTries = 2;

// --- The run layer. ---
// Runs of ordinary characters go from the input's buffer (the pending
// pushed-back text, or the stream's buffer) straight into the output line.  The character path stays the definition: a run is taken only
// while every character of it would go through read_char, past the
// replacement hook untouched, to the other-character handler and put_char
// without anything happening but its placing and the end-of-character
// bookkeeping; the first character that asks for more is left unread.

// The byte classes: controls, blanks and control-Z end a run, and so does
// the first byte of a replacement key while the replacements are on; lead
// bytes of the user-defined area too (their columns are the platform's), and
// 0x85 and 0x86, whose pairs are half-width characters or blanks (the
// character path takes them, so that a run's characters all take as many
// columns as bytes).
const RunClasses& run_classes(Context& cx) {
  RunTable& t = cx.in.run_table;
  const bool r = cx.fmt.rflag != 0;
  const DefList& defs = cx.repl.main;
  const uint64_t key = run_table_key(r, defs.generation);
  if (t.key == key) return t.classes;
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    RunByte k = RunByte::kSingle;
    if (b <= 0x20) {
      k = RunByte::kStop;
    } else if (is_lead(byte)) {
      // 0x81 pairs with the full-width blank too.
      if (is_private_code(b << 8 | 0x40) || b == 0x85 || b == 0x86)
        k = RunByte::kStop;
      else if (b == 0x81)
        k = RunByte::kWideUnlessBlank;
      else
        k = RunByte::kWide;
    }
    // The replacement hook looks a character up by its folded first byte.
    if (r && defs.by_key[ascii_upper(byte)] != nullptr) k = RunByte::kStop;
    t.classes[b] = k;
  }
  t.key = key;
  return t.classes;
}

// The code of the character the buffer begins with, as put_run reads it (a
// lead byte without its trail is no pair: put_run takes no such character).
unsigned first_code(std::string_view buf) {
  const auto b0 = static_cast<unsigned char>(buf[0]);
  if (buf.size() < 2 || !is_lead(b0)) return b0;
  const auto b1 = static_cast<unsigned char>(buf[1]);
  return is_trail(b1) ? static_cast<unsigned>(b0) << 8 | b1 : b0;
}

// The settings and the state of the loop under which a character the run
// layer takes would change nothing but what put_run and take_run do (put_run
// asks the composer's own).
bool loop_takes_runs(const Context& cx, std::string_view buf) {
  const auto first = static_cast<unsigned char>(buf[0]);
  const FormatState& f = cx.fmt;
  const FillState& fl = cx.fill;
  const LoopState& lp = cx.loop;
  const InputState& in = cx.in;
  if (in.literal_next) return false;
  if (cx.files.input_terminal || f.nkflag) return false;
  // The spacing rules and the justification gaps look at each character.
  if (fl.leading_blanks || f.asflag) return false;
  if ((f.sjflag || f.ssflag) && (lp.prevc == 0x20 || lp.prevc == 0x8640) &&
      !blank_rules_pass(cx, first_code(buf)))
    return false;
  if (f.rflag) {
    if (f.czvalue != 0 || cx.repl.main.by_key[0] != nullptr) return false;
    if (lp.solflag && f.mcmddot != 255 && !f.bflag && first == f.mcmddot) return false;
  }
  return true;
}

// What take_run did.
enum class RunTaken : uint8_t {
  kNone,       // no run: the next character is the character path's
  kToEnd,      // a run up to the end of the buffered bytes: another may follow
  kToStopper,  // a run up to a character it does not cover, left unread
};

// Takes a run of ordinary characters.  A run ends only at a character the
// run layer cannot take in the state the run leaves (every bound and class
// it tests stays the same, and the run leaves no blank as the previous
// character nor the start of an input line), so after kToStopper the next
// character goes to the character path without another try.
// The interrupt key and the step budget are polled once per run by the loop.
RunTaken take_run(Context& cx) {
  const std::string_view buf = buffered_input(cx);
  if (buf.empty()) return RunTaken::kNone;
  // Most characters that end a run (blanks, line feeds) are known by their
  // first byte: the character path takes them at once.
  const RunClasses& classes = run_classes(cx);
  const auto first = static_cast<unsigned char>(buf[0]);
  if (classes[first] == RunByte::kStop || !loop_takes_runs(cx, buf)) return RunTaken::kNone;
  LoopState& lp = cx.loop;
  const bool justifying = cx.fmt.aflag || cx.fmt.abflag;
  const RunPlaced r = put_run(cx, buf, classes, justifying || cx.fill.justify_before,
                              static_cast<unsigned>(lp.prevc));
  if (r.last == 0) return RunTaken::kNone;
  take_buffered_input(cx, r.bytes);
  // What the other-character handler and the end of each character would
  // have left.
  text_on_input_line(lp);
  after_ordinary_run(cx);
  lp.prev2c = r.before_last != 0 ? static_cast<int>(r.before_last) : lp.prevc;
  lp.prevc = lp.curc = static_cast<int>(r.last);
  // The end of pending pushed-back text is no stopper: the stream's bytes
  // come next.
  return r.bytes < buf.size() ? RunTaken::kToStopper : RunTaken::kToEnd;
}

}  // namespace

void assign_loop_variable(LoopState& s, LoopVariable v, long value) {
  switch (v) {
    case LoopVariable::kSolflag: s.solflag = static_cast<int>(value); break;
    case LoopVariable::kSol2flag: s.sol2flag = static_cast<int>(value); break;
    case LoopVariable::kCurc: s.curc = static_cast<int>(value); break;
    case LoopVariable::kPrevc: s.prevc = static_cast<int>(value); break;
  }
}

void line_loop(Context& cx) {
  LoopState& f = cx.loop;
  const bool fast = fast_layers(cx);
  for (;;) {
    poll_break(cx);
    if (fast) {
      const RunTaken t = take_run(cx);
      if (t == RunTaken::kToEnd) continue;
      if (t == RunTaken::kToStopper) poll_break(cx);
    }
    f.curc = read_char(cx);
    if (f.curc == -1) return;
    if (cx.fmt.rflag) {
      if (apply_replacements(cx)) {
        after_consumed(cx);
        end_of_char(cx);
        continue;
      }
      if (cx.fmt.czvalue != 0) f.curc = convert_width(cx, f.curc);
    }
    dispatch(cx, f.curc);
    end_of_char(cx);
  }
}

void process_input(Context& cx) {
  InputState& in = cx.in;
  LoopState& f = cx.loop;
  in.ilineno = 1;
  in.lfcount = 0;
  // An include file read to its end leaves the including stream as it was.
  ScopedValue keep_ended(in.ended_stream, nullptr);
  // A file included in the middle of an output line goes on with that line;
  // starting afresh would lose the text already on it.
  if (line_is_blank(cx)) {
    reset_line(cx);
    paragraph_start(cx);
  }
  f.prevc = f.curc = 12;  // the input begins as if after a page break
  cx.eval.noeval = false;

  bool finishing = false;
  int finish_errors = 0;
  for (;;) {
    try {
      begin_input_line(f);
      line_loop(cx);
      finishing = true;
      finish_input(cx);
      return;
    } catch (ReportedError&) {
      cx.eval.noeval = false;
      update_input_line(cx);
      // An error while the last line is written: once more through the loop
      // (it reads what is still pending) and the end, then give up.
      if (finishing && ++finish_errors >= kFinishTries) return;
      finishing = false;
    }
  }
}

void run_nested_loop(Context& cx) {
  line_loop(cx);
  if (cx.loop.curc == -1) cx.loop.curc = cx.loop.prevc;
}

void run_text_at_line_start(Context& cx, std::string_view text) {
  LoopState& s = cx.loop;
  const bool sol = s.solflag, sol2 = s.sol2flag;
  begin_input_line(s);
  run_text(cx, text);
  s.solflag = sol;
  s.sol2flag = sol2;
}
