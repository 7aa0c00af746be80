// The built-in function table: one static array of name, signature and
// handler, searched in order by exact name.
#pragma once

#include <string>
#include <string_view>

struct Context;

// Arguments as the signature delivers them.  text1/text2 are the
// argument texts (their sizes are len1/len2); int1/int2 the 16-bit forms
// of num1/num2 (truncated when within -32767..32767, else 0); nargs the
// count of arguments given.
struct BuiltinArgs {
  std::string_view text1, text2;
  double num1 = 0, num2 = 0;
  int int1 = 0, int2 = 0;
  int nargs = 0;
};

// What a built-in takes and gives: how many texts and how many numbers its
// arguments are read as (texts first), and whether it returns a number.
enum class Signature {
  kNumber,              // (num1), a text result
  kTwoNumbers,          // (num1, num2), a text result
  kNumberToNumber,      // (num1), a number result
  kTwoNumbersToNumber,  // (num1, num2), a number result
  kText,                // (text1), a text result
  kTextNumber,          // (text1, int1), a text result
  kTextTwoNumbers,      // (text1, int1, int2), a text result
  kTwoTexts,            // (text1, text2), a text result
  kTwoTextsNumber,      // (text1, text2, int1), a text result
};

// Texts the signature reads before its numbers: 0, 1 or 2.
constexpr int text_count(Signature s) {
  switch (s) {
    case Signature::kText:
    case Signature::kTextNumber:
    case Signature::kTextTwoNumbers: return 1;
    case Signature::kTwoTexts:
    case Signature::kTwoTextsNumber: return 2;
    default: return 0;
  }
}

// Numbers the signature reads after its texts: 0, 1 or 2.
constexpr int number_count(Signature s) {
  switch (s) {
    case Signature::kText:
    case Signature::kTwoTexts: return 0;
    case Signature::kNumber:
    case Signature::kNumberToNumber:
    case Signature::kTextNumber:
    case Signature::kTwoTextsNumber: return 1;
    default: return 2;
  }
}

// Does the built-in return a number rather than a text?
constexpr bool returns_number(Signature s) {
  return s == Signature::kNumberToNumber || s == Signature::kTwoNumbersToNumber;
}

// Every handler has this shape.  A text handler appends its result to out
// and returns 0; a number handler returns its result and leaves out alone.
using BuiltinHandler = double (*)(Context& cx, const BuiltinArgs& args, std::string& out);

struct Builtin {
  const char* name;
  Signature signature;
  BuiltinHandler handler;  // null: not available yet, gives the empty text
};

// The entry named name, or null.
const Builtin* find_builtin(std::string_view name);

// The whole table, in search order.
extern const Builtin kBuiltins[];
extern const int kBuiltinCount;
