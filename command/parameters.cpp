#include "command/parameters.h"

#include <cmath>
#include <cstdio>

#include "core/context.h"
#include "expr/evaluator.h"
#include "expr/text_conv.h"
#include "sjis/sjis.h"
#include "system/error.h"

namespace {

std::string_view trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && is_space_byte(static_cast<unsigned char>(s[b]))) ++b;
  size_t e = s.size();
  while (e > b && is_space_byte(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string_view trim_end(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && is_space_byte(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(0, e);
}

// Truncates toward zero into a range wide enough for every sum below.
long long truncate_number(double d) {
  if (std::isnan(d)) return 0;
  if (d > 1e9) return 1000000000;
  if (d < -1e9) return -1000000000;
  return static_cast<long long>(d);
}

// The largest value first, then the smallest, so that a range squeezed
// below its minimum (t and s on a width of 2) still keeps the minimum.
int16_t clamp(long long v, int min, int max) {
  if (v > max) v = max;
  if (v < min) v = min;
  return static_cast<int16_t>(v);
}

}  // namespace

[[noreturn]] void invalid_parameter(Context& cx) {
  report_error(cx, "Invalid parameter: %s", cx.cmd.word.c_str());
}

int numeric_parameter(Context& cx, std::string_view text, int min, int max, int16_t& sw,
                      int16_t& value) {
  std::string_view t = trim(text);

  if (!t.empty() && t[0] == '?') {
    if (t == "?") {
      query_number(cx, sw);
    } else if (t == "??") {
      query_number(cx, value);
    } else {
      invalid_parameter(cx);
    }
    return sw;
  }

  char sign = 0;  // the switch sign at the end of the parameter
  if (!t.empty() && (t.back() == '+' || t.back() == '-')) {
    sign = t.back();
    t = trim_end(t.substr(0, t.size() - 1));
  }

  char op = 0;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    op = t[0];
    t.remove_prefix(1);
  } else if (!t.empty() && t[0] == '=') {
    op = '=';
    t.remove_prefix(1);
  } else if (sign == 0) {
    sign = '+';
  }

  t = after_blanks(t);
  if (!t.empty() && op == 0) op = '=';

  if (op != 0) {
    double number = 0;
    if (!plain_number(cx, t, &number)) {
      size_t end = 0;
      number = eval_number(cx, EvalMode::kCommaList, t, &end);
      if (end < t.size()) invalid_parameter(cx);
    }
    long long n = truncate_number(number);
    long long v = op == '+' ? value + n : op == '-' ? value - n : n;
    value = clamp(v, min, max);
  }

  if (sign == '-') {
    sw = 0;
  } else if (sign == '+') {
    if (&sw == &value) {
      if (op == 0) sw = 255;
    } else if (sw == 0) {
      sw = 255;
    }
  }
  return sw;
}

int flag_parameter(Context& cx, std::string_view text, int16_t& field) {
  return numeric_parameter(cx, text, 0, 255, field, field);
}

bool switch_parameter(Context& cx, std::string_view text, int16_t& sw) {
  std::string_view t = after_blanks(text);
  if (t.empty()) {
    sw = 1;
    return false;
  }
  if ((t[0] == '+' || t[0] == '-') && trim(t.substr(1)).empty()) {
    sw = t[0] == '+' ? 1 : 0;
    return false;
  }
  if (t[0] == '?') {
    std::string_view q = trim(t);
    if (q == "?") {
      query_number(cx, sw);
      return false;
    }
    if (q == "??") {
      cx.eval.ret.clear();
      return true;
    }
    invalid_parameter(cx);
  }
  if (t[0] == '/' || t[0] == '"') sw = 1;
  return true;
}

std::string_view skip_separator(Context& cx, std::string_view text) {
  if (text.empty() || text[0] == '"') return text;
  if (text[0] == '/' || text[0] == '=') return text.substr(1);
  invalid_parameter(cx);
}

void text_parameter(Context& cx, std::string_view text, std::string_view default_text,
                    std::string& field) {
  if (text.empty()) {
    field = default_text;
    return;
  }
  if (text[0] == '?') {
    query_answer(cx, field);
    return;
  }
  std::string_view rest = skip_separator(cx, text);
  size_t end = 0;
  field = unquote_alloc(cx, rest, -1, &end);
}

void list_parameter(Context& cx, std::string_view text, std::string_view default_list,
                    std::string& list) {
  if (text.empty()) {
    list = default_list;
    return;
  }
  if (text[0] == '?') {
    query_answer(cx, list);
    return;
  }
  size_t end = 0;
  if (text[0] == '=') {
    list = unquote_alloc(cx, text.substr(1), -1, &end);
    return;
  }
  std::string_view rest = skip_separator(cx, text);
  list += unquote_alloc(cx, rest, -1, &end);
}

void query_answer(Context& cx, std::string_view text) {
  cx.eval.ret.assign(text.data(), text.size());
  if (cx.drv.command_line) {
    Stream* out = cx.files.output != nullptr ? cx.files.output : &cx.sys.std_out();
    out->write(text);
    // The line end of the output: LF alone in the UTF-8 mode's Unix text.
    out->write(cx.out.utf8 != nullptr && cx.fmt.nrflag ? "\n" : "\r\n");
    cx.drv.read_stdin = false;
  }
}

void query_number(Context& cx, long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", n);
  query_answer(cx, buf);
}
