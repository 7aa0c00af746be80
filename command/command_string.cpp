#include "command/command_string.h"

#include <cmath>

#include "command/external.h"
#include "command/commands.h"
#include "core/context.h"
#include "core/scoped.h"
#include "files/include.h"
#include "command/parameters.h"
#include "expr/evaluator.h"
#include "expr/text_conv.h"
#include "format/composer.h"
#include "format/fill.h"
#include "output/writer.h"
#include "replace/definitions.h"
#include "replace/matcher.h"
#include "expr/escapes.h"
#include "sjis/sjis.h"
#include "stmt/stmt.h"
#include "system/console.h"
#include "system/error.h"
#include "system/interrupt.h"

namespace {

// What the word "-" switches off; "--" also runs kReplaceOff.
constexpr std::string_view kResetString =
    "w- f- a- sj- aj- ac- ar- ab- ai- af- as- ss- al- h- ip- ii- il-";
constexpr std::string_view kReplaceOff = "r-";

unsigned char byte_at(std::string_view s, size_t p) {
  return p < s.size() ? static_cast<unsigned char>(s[p]) : 0;
}

// A "$" count read as decimal digits; the tag is a 16-bit number.
int read_count(std::string_view s, size_t& p) {
  long n = 0;
  while (p < s.size() && is_digit_byte(static_cast<unsigned char>(s[p]))) {
    if (n < 32767) n = n * 10 + (s[p] - '0');
    ++p;
  }
  return n > 32767 ? 32767 : static_cast<int>(n);
}

int truncate_tag(double d) {
  if (std::isnan(d)) return 0;
  if (d > 32767) return 32767;
  if (d < -32768) return -32768;
  return static_cast<int>(d);
}

// Reads a backslash-escaped text into the code buffer and writes it raw.
void write_raw_codes(Context& cx, std::string_view text) {
  std::string codes;
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] == '\\') {
      p = decode_escape(cx, text, p + 1, codes);
    } else {
      // A double-byte character is copied whole: its trail byte may be 0x5C.
      size_t len = sj_char_at(text, p, cx.fmt.nkflag != 0).len;
      codes.append(text.substr(p, len));
      p += len;
    }
  }
  clear_code_buffer(cx);
  append_code_bytes(cx, codes);
  write_code_bytes(cx, cx.decor.code);
}

}  // namespace

void eval_into_ret(Context& cx, EvalMode mode, std::string_view text) {
  cx.eval.ret = eval_alloc(cx, mode, text);
}

size_t word_end(Context& cx, std::string_view text, size_t pos) {
  const bool nk = cx.fmt.nkflag != 0;
  size_t p = pos;
  while (p < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[p]);
    if (is_space_byte(c)) break;
    if (c == '{' || c == '"' || c == '(') {
      size_t len =
          scan_expression(cx, text.substr(p), EvalMode::kPrimary, ScanErrors::kSilentOneChar);
      p += len == 0 ? 1 : len;
    } else if (c == '/' || c == '\\') {
      // A string stretch: quotes toggle, a backslash takes the next
      // character, and it ends at unquoted white space.
      bool quoted = false;
      while (p < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[p]);
        if (b == '"') {
          quoted = !quoted;
          ++p;
        } else if (b == '\\') {
          ++p;
          if (p < text.size()) p += sj_char_at(text, p, nk).len;
        } else if (!quoted && is_space_byte(b)) {
          break;
        } else {
          p += sj_char_at(text, p, nk).len;
        }
      }
    } else {
      p += sj_char_at(text, p, nk).len;
    }
  }
  return p > text.size() ? text.size() : p;
}

void run_command_string(Context& cx, std::string_view text) {
  spend_steps(cx, text.size());
  // The on and off strings, "-" and the "&" expansions can run command
  // strings that run command strings.
  DepthGuard depth(cx.cmd.depth, kCommandDepthLimit, [&] { fatal_error(cx, "Memory over"); });
  std::string s(text);   // the commands may replace the text this came from
  int pending_pops = 0;  // temporary "$" modes to restore at the end
  int expansions = 0;    // "&" forms met in this string
  size_t p = skip_blanks(s, 0);

  while (p < s.size()) {
    unsigned char c = byte_at(s, p);
    unsigned char next = byte_at(s, p + 1);

    if (c == '[') {
      push_mode(cx, -1);
      cx.eval.ret.clear();
      p = skip_blanks(s, p + 1);
      continue;
    }
    if (c == ']') {
      pop_mode(cx, -1);
      cx.eval.ret.clear();
      p = skip_blanks(s, p + 1);
      continue;
    }
    if (is_digit_byte(c) || ((c == '$' || c == '+') && is_digit_byte(next))) {
      if (!is_digit_byte(c)) ++p;
      int n = read_count(s, p);
      push_mode(cx, n);
      cx.eval.ret.clear();
      p = skip_blanks(s, p);
      continue;
    }
    if ((c == '$' || c == '+') && next == '(') {
      size_t end = 0;
      int n = truncate_tag(
          eval_number(cx, EvalMode::kPrimary, std::string_view(s).substr(p + 1), &end));
      push_mode(cx, n);
      cx.eval.ret.clear();
      p = skip_blanks(s, p + 1 + end);
      continue;
    }
    if ((c == '$' || c == '+') && next == ']') {
      pop_mode(cx, -2);
      p = skip_blanks(s, p + 2);
      continue;
    }
    if (c == '$' || c == '+') {
      // The rest of the string runs in a temporary mode.
      push_mode(cx, -1);
      ++pending_pops;
      p = skip_blanks(s, p + 1);
      continue;
    }
    if (c == '-') {
      run_command_string(cx, kResetString);
      if (next == '-') run_command_string(cx, kReplaceOff);
      while (p < s.size() && s[p] == '-') ++p;
      p = skip_blanks(s, p);
      continue;
    }
    if (c == '.') {
      p = skip_blanks(s, p + 1);
      continue;
    }
    if (c == '/') {
      if (!cx.drv.processing && cx.files.include_depth == 0) {
        // Before the text (the KOB string): the word that switches the
        // progress line off, as on the command line; there is no line to
        // break yet.
        cx.fmt.noprogress = 255;
      } else {
        flush_line(cx);
      }
      cx.eval.ret.clear();
      p = skip_blanks(s, p + 1);
      continue;
    }

    std::string_view rest = std::string_view(s).substr(p);
    if (c == '!') {
      run_external(cx, rest.substr(1));
      break;
    }
    if (c == '#' && next == '#') {
      define_function(cx, rest.substr(2));
      cx.eval.ret.clear();
      break;
    }
    if (c == '#') {
      eval_into_ret(cx, EvalMode::kCommaList, rest.substr(1));
      break;
    }
    if (c == '?') {
      eval_into_ret(cx, EvalMode::kCommaList, rest.substr(1));
      message(cx, "%s\n", cx.eval.ret.c_str());
      break;
    }
    if (c == '&') {
      if (++expansions > kCommandDepthLimit) fatal_error(cx, "Memory over");
      std::string expanded = expand_alloc(cx, false, rest.substr(1));
      s = std::move(expanded);
      p = skip_blanks(s, 0);
      continue;
    }
    if (c == '*' || c == ';') break;
    if (run_command_word(cx, rest)) break;

    size_t end = word_end(cx, s, p);
    if (end == p) end = p + 1;
    std::string word = s.substr(p, end - p);
    execute_word(cx, word);
    p = skip_blanks(s, end);
  }

  while (pending_pops-- > 0) pop_mode(cx, -1);
}

void execute_word(Context& cx, std::string_view word) {
  // The messages name this word, also after an expression in its parameter
  // has run commands of its own.
  // The word named by "Unknown command" and "Invalid parameter" while it runs.
  ScopedValue current(cx.cmd.word, std::string(word));
  if (word.empty()) return;
  const bool nk = cx.fmt.nkflag != 0;
  unsigned char c = static_cast<unsigned char>(word[0]);

  if (c >= 0x80 || is_alpha_byte(c) || c == '_' || c == '$') {
    if (dispatch_command(cx, word)) {
      cx.drv.command_line = false;
      return;
    }
    size_t name_end = scan_jname(word, 0, nk);
    if (name_end < word.size() && is_arg_opener(static_cast<unsigned char>(word[name_end]))) {
      cx.drv.command_line = false;
      eval_into_ret(cx, EvalMode::kPrimary, word);
      return;
    }
  }

  cx.drv.command_line = false;
  std::string_view rest = word.substr(1);
  switch (c) {
    case '{':
    case '"':
    case '(': eval_into_ret(cx, EvalMode::kPrimary, word); return;
    case '/':
      if (!cx.drv.processing && cx.files.include_depth == 0)
        flag_parameter(cx, rest, cx.fmt.noprogress);
      return;
    case ':': {
      size_t end = 0;
      std::string name = unquote_alloc(cx, rest, -1, &end);
      if (!lookup_symbol(cx, name, SymbolUse::kDecorateAndRun)) {
        std::string shown(rest);
        report_error(cx, "Undefined symbol: %s", shown.c_str());
      }
      write_code_bytes(cx, cx.decor.code);
      return;
    }
    case '=':
      write_raw_codes(cx, rest);
      return;
    case '@':
      if (!rest.empty() && rest[0] == '=') {
        include_file(cx, rest.substr(1), true);
      } else {
        include_file(cx, rest, false);
      }
      return;
    default:
      report_error(cx, "Unknown command: %s", cx.cmd.word.c_str());
  }
}

void push_mode(Context& cx, int tag) {
  cx.cmd.modes.push_back(ModeRecord{save_mode_block(cx.fmt), static_cast<int16_t>(tag)});
}

void pop_mode(Context& cx, int tag) {
  auto& modes = cx.cmd.modes;
  if (modes.empty()) return;
  if (tag < 0) {
    while (modes.back().tag != tag && modes.size() > 1) modes.pop_back();
  }
  // The record leaves the stack before the on or off string runs, so that
  // a string that saves or restores modes itself finds the stack in order.
  ModeRecord rec = modes.back();
  modes.pop_back();

  const bool e_on = rec.block.eflag != 0;
  if ((cx.fmt.eflag != 0) != e_on) run_embedded_string(cx, e_on);

  const bool w_on = rec.block.wflag != 0;
  const int width = rec.block.width;
  if ((cx.fmt.wflag != 0) != w_on) switch_wrapping(cx, w_on, width);
  restore_mode_block(cx.fmt, rec.block);
}

void count_mode_line(Context& cx) {
  auto& modes = cx.cmd.modes;
  if (modes.empty() || modes.back().tag == -1) return;
  int16_t& tag = modes.back().tag;
  tag = static_cast<int16_t>(tag - 1);
  if (tag == 0) pop_mode(cx, 0);
}
