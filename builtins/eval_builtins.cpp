#include "builtins/eval_builtins.h"

#include "driver/context.h"

double bi_len(Context&, const BuiltinArgs& a, std::string& out) {
  out += std::to_string(a.text1.size());
  return 0;
}
double bi_eval(Context&, const BuiltinArgs&, std::string&) { return 0; }
double bi_evalf(Context&, const BuiltinArgs&, std::string&) { return 0; }
double bi_env(Context&, const BuiltinArgs&, std::string&) { return 0; }
double bi_cvt(Context&, const BuiltinArgs&, std::string&) { return 0; }
