#include "expr/text_conv.h"

#include "driver/context.h"

size_t expand_text(Context&, bool, std::string_view text, std::string& out, size_t* end, size_t) {
  out.assign(text);
  if (end) *end = text.size();
  return out.size();
}
size_t expand_percent(Context&, std::string_view, std::string& out, size_t* end) {
  out += '%';
  *end = 0;
  return 1;
}
std::string expand_alloc(Context& cx, bool brace, std::string_view text, size_t* end) {
  std::string out;
  expand_text(cx, brace, text, out, end);
  return out;
}
std::string expand_percent_alloc(Context& cx, std::string_view text, size_t* end) {
  std::string out;
  expand_percent(cx, text, out, end);
  return out;
}
std::string evalf_alloc(Context&, std::string_view text) { return std::string(text); }
std::string unquote_alloc(Context&, std::string_view text, int, size_t* end) {
  *end = text.size();
  return std::string(text);
}
