// The argument list of the current user-function call, and the built-ins
// that read it.
#pragma once

#include <string>
#include <string_view>

#include "builtins/table.h"

struct Context;

// Text of argument n of the current call (0: the whole argument text; a
// negative n counts from the end); empty outside a function or beyond argc.
std::string_view function_argument(const Context& cx, long n);

// Kind of argument n (1..6), or 0.
int function_argument_kind(const Context& cx, long n);

// arg(n) and $(n): argument n.  argtyp(n): its kind in decimal.
double bi_arg(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_argtyp(Context& cx, const BuiltinArgs& a, std::string& out);
