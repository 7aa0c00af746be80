// Built-in functions of Japanese text support: full-width/half-width
// conversion (zen zen2 zen3 han han2 han3 jis), quoting (quo quo2 unq) and
// kanji digits (kan).  Text handlers: they append to out and return 0.
#pragma once

#include <string>

#include "builtins/table.h"

double bi_zen(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_zen2(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_zen3(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_han(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_han2(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_han3(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jis(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_quo(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_quo2(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_unq(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_kan(Context& cx, const BuiltinArgs& a, std::string& out);
