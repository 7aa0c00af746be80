// Function calls: a called name is a user function, a statement keyword, a
// built-in function or a percent variable, in that order.
#include "expr/calls.h"

#include "builtins/table.h"
#include "core/context.h"
#include "expr/evaluator.h"
#include "expr/internal.h"
#include "expr/value.h"
#include "expr/variables.h"
#include "sjis/sjis.h"

namespace {

bool nowarn(const Context& cx) { return cx.fmt.nowarn != 0; }

// NUL-terminated copies for the messages that print texts with %s.
struct Texts {
  std::string a, b;
  Texts(std::string_view x, std::string_view y) : a(x), b(y) {}
};

// "Too many arguments: %s%s" when the character at p can start an
// expression, else "Invalid argument: %s%s".
[[noreturn]] void argument_error(Context& cx, std::string_view name, std::string_view rest,
                                 size_t p) {
  Texts t(name, rest);
  if (can_start_expression(sj_byte(rest, p), sj_byte(rest, p + 1)))
    report_error(cx, "Too many arguments: %s%s", t.a.c_str(), t.b.c_str());
  report_error(cx, "Invalid argument: %s%s", t.a.c_str(), t.b.c_str());
}

// Past white space and one comma, then white space.
size_t skip_separator(std::string_view s, size_t p) {
  p = skip_blanks(s, p);
  if (sj_byte(s, p) == ',') ++p;
  return skip_blanks(s, p);
}

// The argument text of a user function or keyword: the primary after the
// name, without its parentheses.  Returns false when the primary is
// malformed and nowarn is set (the call does not happen; the primary is
// passed over all the same).
bool primary_argument(Context& cx, std::string_view rest, std::string_view* args, size_t* end) {
  *args = {};
  *end = 0;
  if (!is_arg_opener(sj_byte(rest, 0))) return true;
  cx.eval.unterminated = false;
  size_t e = scan_expression(cx, rest, EvalMode::kPrimary, ScanErrors::kSilent);
  bool well_formed = true;
  if (cx.eval.unterminated || e == 0) {
    if (nowarn(cx))
      well_formed = false;
    else
      e = scan_expression(cx, rest, EvalMode::kPrimary, ScanErrors::kReport);
  }
  *end = e;
  size_t from = skip_blanks(rest, 0);
  std::string_view source = rest.substr(from, e > from ? e - from : 0);
  if (well_formed && sj_byte(source, 0) == '(' && source.size() >= 2)
    source = source.substr(1, source.size() - 2);
  *args = source;
  return well_formed;
}

// Writes text as the call's result at out[opos..], within the buffer limit.
size_t put_result(Context& cx, std::string& out, size_t opos, std::string_view text) {
  check_room(cx, opos + text.size());
  out.resize(opos);
  out.append(text);
  return text.size();
}

// Reads the arguments after a built-in's name by its signature and
// calls its handler.
size_t call_builtin(Context& cx, const Builtin& b, std::string_view name, std::string_view rest,
                    std::string& out, size_t opos, double* number, size_t* end) {
  const Signature sig = b.signature;
  int count = 0;
  std::string text1, text2;
  BuiltinArgs a;
  size_t p = 0;
  unsigned char first = sj_byte(rest, 0);
  auto fail = [&](size_t at) {
    if (!nowarn(cx)) argument_error(cx, name, rest, at);
    p = scan_expression(cx, rest, EvalMode::kPrimary, ScanErrors::kSilent);
  };
  auto number_arg = [&](double* num, int* i) {
    size_t e = 0;
    *num = eval_number(cx, EvalMode::kAssignment, rest.substr(p), &e);
    *i = int16_arg(*num);
    ++count;
    p = skip_separator(rest, p + e);
  };
  if (first == '(') {
    p = skip_blanks(rest, 1);
    do {
      if (text_count(sig) >= 1 && can_start_expression(sj_byte(rest, p), sj_byte(rest, p + 1))) {
        size_t e = 0;
        text1 = eval_alloc(cx, EvalMode::kAssignment, rest.substr(p), &e);
        ++count;
        p = skip_separator(rest, p + e);
        if (text_count(sig) == 2 && sj_byte(rest, p) != ')') {
          text2 = eval_alloc(cx, EvalMode::kAssignment, rest.substr(p), &e);
          ++count;
          p = skip_separator(rest, p + e);
        }
      }
      p = skip_blanks(rest, p);
      if (sj_byte(rest, p) == ')') {
        ++p;
        break;
      }
      if (number_count(sig) == 0 && !nowarn(cx)) argument_error(cx, name, rest, p);
      number_arg(&a.num1, &a.int1);
      if (sj_byte(rest, p) == ')') {
        ++p;
        break;
      }
      if (number_count(sig) == 1) {
        fail(p);
        break;
      }
      number_arg(&a.num2, &a.int2);
      if (sj_byte(rest, p) == ')') {
        ++p;
        break;
      }
      fail(p);
    } while (false);
  } else if (is_arg_opener(first)) {
    size_t e = 0;
    std::string t = eval_alloc(cx, EvalMode::kPrimary, rest, &e);
    if (text_count(sig) >= 1) {
      text1 = std::move(t);
    } else {
      a.num1 = cx.eval.last;
      a.int1 = int16_arg(a.num1);
    }
    count = 1;
    p = e;
  }
  *end = p;
  a.text1 = text1;
  a.text2 = text2;
  a.nargs = count;
  out.resize(opos);
  if (!b.handler) return 0;
  if (returns_number(sig)) {
    double r = b.handler(cx, a, out);
    if (number && r != 0) {
      *number = r;
      out.resize(opos);
      return 0;
    }
    return put_result(cx, out, opos, format_number(r));
  }
  b.handler(cx, a, out);
  check_room(cx, out.size());
  return out.size() - opos;
}

// A percent variable takes no arguments; empty parentheses are consumed.
size_t call_percent_var(Context& cx, std::string_view name, std::string_view rest,
                        std::string& out, size_t opos, bool number_context, size_t* end) {
  std::string text = cx.eval.percent_buf;
  *end = 0;
  unsigned char first = sj_byte(rest, 0);
  if (first == '(') {
    size_t p = skip_blanks(rest, 1);
    if (sj_byte(rest, p) == ')') {
      *end = p + 1;
      return put_result(cx, out, opos, text);
    }
  }
  if (is_arg_opener(first) || (number_context && first)) {
    if (!nowarn(cx)) argument_error(cx, name, rest, first == '(' ? skip_blanks(rest, 1) : 0);
    *end = scan_expression(cx, rest, EvalMode::kPrimary, ScanErrors::kSilentNone);
  }
  return put_result(cx, out, opos, text);
}

}  // namespace

bool is_statement_keyword(std::string_view name) {
  return name == "if" || name == "while" || name == "for" || name == "break" ||
         name == "continue" || name == "return";
}

size_t call_function(Context& cx, std::string_view name, std::string_view rest, std::string& out,
                     size_t opos, double* number, size_t* end) {
  if (number) *number = 0;
  *end = 0;
  if (cx.eval.noeval) {
    // Nothing is looked up or called; the arguments are only passed over.
    if (is_arg_opener(sj_byte(rest, 0)))
      *end = scan_expression(cx, rest, EvalMode::kPrimary, ScanErrors::kSilent);
    return 0;
  }
  if (is_user_function(cx, name) || is_statement_keyword(name)) {
    std::string_view args;
    bool well_formed = primary_argument(cx, rest, &args, end);
    // A keyword is refused whatever nowarn says.
    if (!is_user_function(cx, name)) {
      Texts t(name, args);
      report_error(cx, "Illegal function: %s(%s)", t.a.c_str(), t.b.c_str());
    }
    if (!well_formed) return put_result(cx, out, opos, "");
    std::string result = call_user_function(cx, name, args);
    cx.eval.unterminated = false;
    return put_result(cx, out, opos, result);
  }
  fix_clock(cx);
  if (const Builtin* b = find_builtin(name)) return call_builtin(cx, *b, name, rest, out, opos, number, end);
  if (find_percent_var(cx, name))
    return call_percent_var(cx, name, rest, out, opos, number != nullptr, end);
  if (!nowarn(cx)) {
    std::string n(name);
    report_error(cx, "Unknown function: %s", n.c_str());
  }
  return put_result(cx, out, opos, "");
}
