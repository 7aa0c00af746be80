// Built-in functions over the expression machinery.
#include "builtins/eval_builtins.h"

#include <cstdio>

#include "core/context.h"
#include "expr/evaluator.h"
#include "expr/format_conv.h"
#include "expr/text_conv.h"
#include "expr/variables.h"
#include "sjis/sjis.h"

// len(text): its length in bytes.
double bi_len(Context&, const BuiltinArgs& a, std::string& out) {
  char buf[24];
  out.append(buf, std::snprintf(buf, sizeof buf, "%zu", a.text1.size()));
  return 0;
}

// eval(text): the text evaluated as a comma list that must be used up.
double bi_eval(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += eval_comma_list(cx, a.text1);
  return 0;
}

// evalf(text): the percent items of the text expanded.
double bi_evalf(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += evalf_alloc(cx, a.text1);
  return 0;
}

// env(name): the environment variable, name upper-cased (at most 127 bytes).
double bi_env(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string name(a.text1.substr(0, kMaxVarName));
  for (char& c : name) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  out += cx.sys.get_env(name).value_or("");
  return 0;
}

// cvt(spec, value): the value formatted by the conversion spec.
double bi_cvt(Context& cx, const BuiltinArgs& a, std::string& out) {
  format_value(cx, a.text1, a.text2, out);
  return 0;
}
