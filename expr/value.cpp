#include "expr/value.h"

#include <cstdio>

double parse_number(std::string_view, size_t* end) {
  if (end) *end = 0;
  return 0;
}
size_t format_number(double d, char* buf) {
  return static_cast<size_t>(std::snprintf(buf, 32, "%.15g", d));
}
std::string format_number(double d) {
  char buf[32];
  return std::string(buf, format_number(d, buf));
}
double add_snapped(double a, double b) { return a + b; }
int32_t to_int32(double d) { return static_cast<int32_t>(d); }
int int16_arg(double d) { return d > -32768 && d < 32768 ? static_cast<int>(d) : 0; }
