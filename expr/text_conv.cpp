// Conversions in text: the walk over a text that expands percent items and
// stops at the end of a brace template, the item forms, and the allocating
// entries with their evaluation-buffer limit.
#include "expr/text_conv.h"

#include <algorithm>
#include <cstdlib>

#include "core/context.h"
#include "core/scoped.h"
#include "expr/calls.h"
#include "expr/evaluator.h"
#include "expr/format_conv.h"
#include "expr/internal.h"
#include "expr/variables.h"
#include "expr/escapes.h"
#include "sjis/sjis.h"
#include "stmt/functions.h"

namespace {

// Makes out the buffer that put_text and the calls write to, for the time
// of one expansion.
struct UseBuffer {
  EvalState& e;
  std::string* out;
  size_t limit_bytes;
  // The members keep the previous buffer and limit before the new ones are set, so nested
  // expansions unwind in order. Only a pointer to buf is stored, so buf must outlive the guard:
  // declare the string first.
  UseBuffer(EvalState& ev, std::string& buf, size_t limit)
      : e(ev), out(ev.out), limit_bytes(ev.limit_bytes) {
    e.out = &buf;
    e.limit_bytes = limit;
  }
  // Runs on early returns too, such as the one in evalf_alloc.
  ~UseBuffer() {
    e.out = out;
    e.limit_bytes = limit_bytes;
  }
  UseBuffer(const UseBuffer&) = delete;
  UseBuffer& operator=(const UseBuffer&) = delete;
};

// The value of environment variable name (upper-cased, at most 127 bytes).
std::string env_value(Context& cx, std::string_view name) {
  std::string upper(name.substr(0, kMaxVarName));
  for (char& c : upper) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  // An unset variable expands to nothing, just like one that is set but empty.
  return cx.sys.get_env(upper).value_or("");
}

// Appends text, within the buffer's limit.
size_t put_at(Context& cx, size_t pos, std::string_view bytes) {
  put_text(cx, pos, bytes);
  // Under noeval nothing was written, so the length is 0 and the caller's position stays where it
  // is.
  return cx.eval.noeval ? 0 : bytes.size();
}

// After the colon: flags, width, precision and the type's name characters.
size_t scan_spec(std::string_view s, size_t p) {
  // Every part is optional. For ":-8.3lf(x)" with p = 1 the flags end at 2, the width at 3, the
  // precision at 5 and the name at 7, the index of the opener.
  while (sj_byte(s, p) == '-' || sj_byte(s, p) == '+' || sj_byte(s, p) == ' ' ||
         sj_byte(s, p) == '#')
    ++p;
  p = skip_digits(s, p);
  if (sj_byte(s, p) == '.') p = skip_digits(s, p + 1);
  return scan_name(s, p);
}

// The item after a percent sign at text[0..], written at out[pos..].
size_t percent_item(Context& cx, std::string_view text, size_t pos, size_t* end) {
  EvalState& e = cx.eval;
  std::string& out = *e.out;
  unsigned char c = sj_byte(text, 0);
  if (is_arg_opener(c)) {
    return eval_into(cx, EvalMode::kPrimary, text, out, pos, e.limit_bytes, end);
  }
  size_t p = c == '-' ? 1 : 0;
  size_t q = skip_digits(text, p);
  bool digits = q > p;
  size_t name_end = scan_name(text, q);
  if (digits || name_end > q) {
    if (!digits && p == 0 && sj_byte(text, name_end) == '%') {
      *end = name_end + 1;
      if (e.noeval) return 0;
      return put_at(cx, pos, env_value(cx, text.substr(0, name_end)));
    }
    if (digits && name_end == q) {
      *end = q;
      if (e.noeval) return 0;
      long n = std::strtol(std::string(text.substr(0, q)).c_str(), nullptr, 10);
      return put_at(cx, pos, function_argument(cx, n));
    }
    std::string_view name = text.substr(q, name_end - q);
    size_t after = 0;
    if (q == 0) {
      size_t n = call_function(cx, name, text.substr(name_end), out, pos, nullptr, &after);
      *end = name_end + after;
      return e.noeval ? 0 : n;
    }
    // A width prefix formats the call's text.
    std::string value;
    {
      UseBuffer use(e, value, e.limit_bytes);
      call_function(cx, name, text.substr(name_end), value, 0, nullptr, &after);
    }
    *end = name_end + after;
    if (e.noeval) return 0;
    std::string formatted;
    format_value(cx, text.substr(0, q), value, formatted);
    return put_at(cx, pos, formatted);
  }
  switch (c) {
    case '\\': {
      if (!e.noeval) out.resize(pos);
      *end = decode_escape(cx, text, 1, out);
      if (e.noeval) return 0;
      check_room(cx, out.size());
      return out.size() - pos;
    }
    case '%': *end = 1; return put_at(cx, pos, "%");
    case '<': *end = 1; return put_at(cx, pos, "{");
    case '>': *end = 1; return put_at(cx, pos, "}");
    case ':': {
      size_t spec_end = scan_spec(text, 1);
      *end = spec_end;
      if (!is_arg_opener(sj_byte(text, spec_end))) return 0;
      size_t after = 0;
      std::string value = eval_alloc(cx, EvalMode::kPrimary, text.substr(spec_end), &after);
      *end = spec_end + after;
      if (e.noeval) return 0;
      std::string formatted;
      format_value(cx, text.substr(1, spec_end - 1), value, formatted);
      return put_at(cx, pos, formatted);
    }
    default: *end = 0; return put_at(cx, pos, "%");
  }
}

}  // namespace

// The bytes go through put_text to the current buffer while the resizing is done on out, so out
// must be the string that cx.eval.out points to.
size_t expand_into(Context& cx, bool brace, std::string_view text, std::string& out, size_t base,
                   size_t* end) {
  EvalState& e = cx.eval;
  if (!e.noeval) out.resize(base);
  size_t pos = base;
  size_t i = 0;
  // Starts at 1 for the implied opening brace: "a{b}c}d" goes to 2, back to 1, and reaches 0 at
  // index 5, giving "a{b}c" and *end = 6.
  int depth = 1;
  bool closed = false;
  while (unsigned char c = sj_byte(text, i)) {
    if (c == '%') {
      size_t after = 0;
      pos += percent_item(cx, text.substr(i + 1), pos, &after);
      i += 1 + after;
      continue;
    }
    if (brace && c == '{') ++depth;
    if (brace && c == '}' && --depth == 0) {
      ++i;
      closed = true;
      break;
    }
    // Stepping by whole characters matters: the second byte of a two-byte character can equal a
    // brace and must not be counted as one.
    size_t n = sj_char_at(text, i, cx.fmt.nkflag).len;
    pos += put_at(cx, pos, text.substr(i, n));
    i += n;
  }
  if (brace && !closed) {
    e.unterminated = true;
    // With nowarn set only the flag tells of the missing brace, and the text so far is the result.
    if (!cx.fmt.nowarn) {
      std::string rest(text.substr(0, i));
      report_error(cx, "'}' expected: {%s", rest.c_str());
    }
  } else {
    e.unterminated = false;
  }
  if (end) *end = i;
  if (!e.noeval) out.resize(pos);
  return pos - base;
}

size_t expand_text(Context& cx, bool brace, std::string_view text, std::string& out, size_t* end,
                   size_t limit_bytes) {
  size_t limit = limit_bytes ? limit_bytes : eval_limit(cx);
  UseBuffer use(cx.eval, out, limit);
  size_t len = expand_into(cx, brace, text, out, 0, end);
  check_result(cx, len, limit);
  return len;
}

size_t expand_percent(Context& cx, std::string_view text, std::string& out, size_t* end) {
  UseBuffer use(cx.eval, out, eval_limit(cx));
  // Starting at out.size() keeps what out already holds.
  size_t len = percent_item(cx, text, out.size(), end);
  check_result(cx, len, eval_limit(cx));
  return len;
}

size_t scan_percent_item(Context& cx, std::string_view text) {
  ScopedValue quiet_eval(cx.eval.noeval, true);
  ScopedValue quiet_warn(cx.fmt.nowarn, int16_t{1});
  std::string none;
  size_t end = 0;
  expand_percent(cx, text, none, &end);
  return std::min(end, text.size());
}

std::string expand_alloc(Context& cx, bool brace, std::string_view text, size_t* end) {
  std::string out;
  expand_text(cx, brace, text, out, end);
  return out;
}

std::string expand_percent_alloc(Context& cx, std::string_view text, size_t* end) {
  std::string out;
  expand_percent(cx, text, out, end);
  return out;
}

std::string evalf_alloc(Context& cx, std::string_view text, size_t length) {
  length = std::min(length, text.size());
  std::string out;
  UseBuffer use(cx.eval, out, eval_limit(cx));
  EvalState& e = cx.eval;
  size_t pos = 0;
  size_t i = 0;
  while (i < length) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      size_t after = 0;
      pos += percent_item(cx, text.substr(i + 1), pos, &after);
      i += 1 + after;
      // percent_item sees the text beyond length, so it can overrun: "ab%NAME%" with length 5 ends
      // at 8. The item has been evaluated by then; only the text is discarded.
      if (i > length) return {};
      continue;
    }
    size_t n = sj_char_at(text, i, cx.fmt.nkflag).len;
    // Unlike expand_into, a NUL is copied as a byte here, and a two-byte character cut by length
    // gives its first byte alone.
    if (c == 0 || i + n > length) n = 1;
    pos += put_at(cx, pos, text.substr(i, n));
    i += n;
  }
  if (!e.noeval) out.resize(pos);
  check_result(cx, out.size(), eval_limit(cx));
  return out;
}

std::string unquote_alloc(Context& cx, std::string_view text, int terminator, size_t* end) {
  std::string out;
  *end = read_string(cx, terminator, text, 0, out);
  // The limit counts a closing NUL, so a text of exactly that size is already too long.
  if (out.size() >= eval_limit(cx)) fatal_error(cx, "Eval buffer over");
  return out;
}
