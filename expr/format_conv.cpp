#include "expr/format_conv.h"

#include "driver/context.h"

size_t format_value(Context&, std::string_view, std::string_view text, std::string& out) {
  out += text;
  return text.size();
}
size_t format_string(std::string_view, char, std::string_view text, bool, std::string& out) {
  out += text;
  return text.size();
}
std::string comma_group(std::string_view text) { return std::string(text); }
