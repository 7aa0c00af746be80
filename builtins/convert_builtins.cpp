#include "builtins/convert_builtins.h"

#include "core/context.h"
#include "expr/escapes.h"
#include "sjis/escape.h"
#include "sjis/numerals.h"
#include "sjis/width.h"

namespace {

double convert(Context& cx, WidthConv conv, const BuiltinArgs& a, std::string& out) {
  out += convert_text(cx.width, conv, a.text1, cx.fmt.nkflag);
  return 0;
}

}  // namespace

double bi_zen(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kZen, a, out);
}
double bi_zen2(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kZen2, a, out);
}
double bi_zen3(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kZen3, a, out);
}
double bi_han(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kHan, a, out);
}
double bi_han2(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kHan2, a, out);
}
double bi_han3(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kHan3, a, out);
}
double bi_jis(Context& cx, const BuiltinArgs& a, std::string& out) {
  return convert(cx, WidthConv::kJis, a, out);
}

double bi_quo(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += quote_text(a.text1, false, cx.fmt.nkflag);
  return 0;
}
double bi_quo2(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += quote_text(a.text1, true, cx.fmt.nkflag);
  return 0;
}
// Here the callee gets out and appends to it itself, and it gets the whole cx where quote_text
// gets only nkflag.
double bi_unq(Context& cx, const BuiltinArgs& a, std::string& out) {
  unquote_text(cx, a.text1, out);
  return 0;
}
double bi_kan(Context& cx, const BuiltinArgs& a, std::string& out) {
  out += kanji_digits(cx.width, a.text1, cx.fmt.nkflag);
  return 0;
}
