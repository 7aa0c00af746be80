// The built-in function table: one static array of name, signature class
// and handler, searched in order by exact name.
#pragma once

#include <string>
#include <string_view>

struct Context;

// Arguments as the signature class delivers them.  text1/text2 are the
// argument texts (their sizes are len1/len2); int1/int2 the 16-bit forms
// of num1/num2 (truncated when within -32767..32767, else 0).  The count
// of arguments given is cx.eval.nargs.
struct BuiltinArgs {
  std::string_view text1, text2;
  double num1 = 0, num2 = 0;
  int int1 = 0, int2 = 0;
};

// Every handler has this shape.  A text handler (classes 1-3 and 6-12)
// appends its result to out and returns 0; a number handler (classes 4
// and 5) returns its result and leaves out alone.
using BuiltinHandler = double (*)(Context& cx, const BuiltinArgs& args, std::string& out);

struct Builtin {
  const char* name;
  int sigclass;            // 1..12
  BuiltinHandler handler;  // null: not available yet, gives the empty text
};

// The entry named name, or null.
const Builtin* find_builtin(std::string_view name);

// Does the class return a number (4 and 5) rather than a text?
inline bool is_number_class(int sigclass) { return sigclass == 4 || sigclass == 5; }

// The whole table, in search order.
extern const Builtin kBuiltins[];
extern const int kBuiltinCount;
