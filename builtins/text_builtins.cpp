// Text, input and control built-in functions.
#include "builtins/text_builtins.h"

#include <algorithm>
#include <cmath>

#include "command/command_string.h"
#include "core/context.h"
#include "core/scoped.h"
#include "expr/value.h"
#include "format/composer.h"
#include "input/reader.h"
#include "output/writer.h"
#include "replace/matcher.h"
#include "sjis/sjis.h"
#include "system/error.h"
#include "platform/platform.h"

namespace {

// A result of n more bytes must fit the evaluation buffer.
void check_room(Context& cx, const std::string& out, size_t n) {
  const size_t limit = cx.eval.limit_bytes ? cx.eval.limit_bytes : size_t{1} << 16;
  if (n >= limit || out.size() + n >= limit) fatal_error(cx, "Eval buffer over");
}

// A column argument, kept within the column table.
int column_arg(double d) {
  if (std::isnan(d)) return 0;
  const double limit = kColumnCount - 1;
  return static_cast<int>(std::clamp(std::trunc(d), -limit, limit));
}

// Reads characters for get and read: k of them, or (k < 0) up to and
// including a line feed; the end of input stops early.
void read_chars(Context& cx, int k, std::string& out) {
  const bool to_line_end = k < 0;
  int last = 0;
  for (;;) {
    if (to_line_end) {
      if (last == '\n') break;
    } else {
      if (k <= 0) break;
      --k;
    }
    int c = read_char(cx);
    if (c < 0) break;
    check_room(cx, out, 2);
    if (c >= 0x100) out += static_cast<char>(c >> 8);
    out += static_cast<char>(c);
    last = c;
  }
}

// The count of get and read: -1 (to the line end) when omitted.
int count_arg(const BuiltinArgs& a) {
  if (a.nargs == 0) return -1;
  const int32_t k = to_int32(a.num1);
  return k < 0 ? 0 : k;
}

// Runs a command string and keeps its messages apart from the caller's text.
void run_commands(Context& cx, std::string_view text) {
  std::string s(text);  // the commands may change what the argument came from
  run_command_string(cx, s);
}

}  // namespace

// --- output ---------------------------------------------------------------------

double bi_write(Context& cx, const BuiltinArgs& a, std::string&) {
  write_text_lines(cx, a.text1);
  return 0;
}

double bi_writeln(Context& cx, const BuiltinArgs& a, std::string&) {
  write_text_lines(cx, a.text1);
  write_text_lines(cx, "\n");
  return 0;
}

double bi_cwrite(Context& cx, const BuiltinArgs& a, std::string&) {
  write_code_bytes(cx, a.text1);  // sends the start-of-run codes first; nothing with pn
  return 0;
}

double bi_put(Context& cx, const BuiltinArgs& a, std::string&) {
  std::string text(a.text1);  // composing may run code that reuses the argument's buffer
  put_text_bytes(cx, text);
  return 0;
}

double bi_cput(Context& cx, const BuiltinArgs& a, std::string&) {
  if (!cx.fmt.pnflag) put_codes(cx, a.text1);
  return 0;
}

// --- input --------------------------------------------------------------------

double bi_get(Context& cx, const BuiltinArgs& a, std::string& out) {
  read_chars(cx, count_arg(a), out);
  return 0;
}

double bi_read(Context& cx, const BuiltinArgs& a, std::string& out) {
  const int k = count_arg(a);
  if (!cx.in.limited) {
    read_chars(cx, k, out);
    return 0;
  }
  // A text is being run as input: read from the file beneath it.
  FileInput file(cx.in);
  read_chars(cx, k, out);
  return 0;
}

double bi_unget(Context& cx, const BuiltinArgs& a, std::string&) {
  unread_text(cx, a.text1);
  return 0;
}

double bi_text(Context& cx, const BuiltinArgs& a, std::string&) {
  ScopedValue keep(cx.fmt.rflag, int16_t{0});
  std::string text(a.text1);
  run_text(cx, text);
  return 0;
}

double bi_mtext(Context& cx, const BuiltinArgs& a, std::string&) {
  std::string text(a.text1);
  run_text(cx, text);
  return 0;
}

double bi_cmd(Context& cx, const BuiltinArgs& a, std::string& out) {
  run_commands(cx, a.text1);
  check_room(cx, out, cx.eval.ret.size());
  out += cx.eval.ret;
  return 0;
}

double bi_command(Context& cx, const BuiltinArgs& a, std::string&) {
  run_commands(cx, a.text1);
  return 0;
}

double bi_rpl(Context& cx, const BuiltinArgs& a, std::string& out) {
  // The user's mode: 0 tests, 1 decorates as a command does, 2 decorates,
  // any other fetches the code.
  const int mode = a.nargs >= 2 ? a.int1 : 3;
  const SymbolUse use = mode == 1   ? SymbolUse::kDecorateAndRun
                        : mode == 2 ? SymbolUse::kDecorate
                                    : SymbolUse::kCode;
  const bool found = lookup_symbol(cx, a.text1, use);
  if (mode == 0) {
    out += found ? '1' : '0';
  } else if (found) {
    check_room(cx, out, cx.decor.code.size());
    out += cx.decor.code;
  }
  return 0;
}

// --- line composition ---------------------------------------------------------

double bi_setind(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs == 0) {
    set_following_indent(cx, cx.line.xpos, true);
    return 0;
  }
  const int c = column_arg(a.num1);
  set_following_indent(cx, c < 0 ? -c : c, c >= 0);
  return 0;
}

double bi_setaj(Context& cx, const BuiltinArgs& a, std::string&) {
  const OutputLine& L = cx.line;
  // A column ahead of the cursor is kept: justification uses the mark once
  // the line has grown past it.
  const int c = a.nargs == 0 ? L.xpos : std::max(column_arg(a.num1), 0);
  add_mark(cx, c, kMarkGap);
  return 0;
}

double bi_cutsp(Context& cx, const BuiltinArgs& a, std::string&) {
  const int32_t n = a.nargs > 0 ? to_int32(a.num1) : 0;
  const bool no_text_yet = cx.line.linebreak == 0 && cx.fill.leading_blanks;
  if (n == 0) {
    if (!no_text_yet) return 0;
    // The line starts its text exactly at bindent.
    trim_blanks(cx);
    while (cx.line.xpos < cx.line.bindent) {
      const int before = cx.line.xpos;
      put_control(cx, 0x20);
      if (cx.line.xpos <= before) break;
    }
    return 0;
  }
  if ((n & 1) && !no_text_yet) trim_blanks(cx);
  if (n & 2) skip_input_blanks(cx);
  return 0;
}

// --- console and control ------------------------------------------------------

double bi_inkey(Context& cx, const BuiltinArgs& a, std::string& out) {
  const int32_t mode = a.nargs > 0 ? to_int32(a.num1) : 0;
  if (mode == 0 && !cx.sys.key_available()) return 0;
  flush_output_streams(cx);
  cx.sys.std_err().flush();
  const int key = cx.sys.read_key();
  if (key < 0) return 0;
  out += static_cast<char>(key);
  if (mode == 2 && is_lead(static_cast<unsigned char>(key))) {
    const int trail = cx.sys.read_key();
    if (trail >= 0) out += static_cast<char>(trail);
  }
  return 0;
}

double bi_msg(Context& cx, const BuiltinArgs& a, std::string&) {
  std::string text(a.text1);
  message(cx, "%s", text.c_str());
  return 0;
}

double bi_error(Context& cx, const BuiltinArgs& a, std::string&) {
  std::string text(a.text1);
  if (text.empty()) report_position(cx, false);
  report_error(cx, "%s", text.c_str());
}

double bi_ferror(Context& cx, const BuiltinArgs& a, std::string&) {
  std::string text(a.text1);
  if (text.empty()) report_position(cx, true);
  fatal_error(cx, "%s", text.c_str());
}

double bi_exit(Context& cx, const BuiltinArgs& a, std::string&) {
  end_run(cx, a.nargs > 0 ? to_int32(a.num1) : 0);
}
