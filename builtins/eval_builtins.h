// Built-in functions over the expression machinery: len, eval, evalf,
// env, cvt.
#pragma once

#include "builtins/table.h"

double bi_len(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_eval(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_evalf(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_env(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cvt(Context& cx, const BuiltinArgs& a, std::string& out);
