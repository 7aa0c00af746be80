#include "expr/evaluator.h"

#include "driver/context.h"

size_t eval_expression(Context& cx, int, std::string_view, std::string& out, size_t* end, size_t) {
  out.clear();
  cx.eval.last = 0;
  if (end) *end = 0;
  return 0;
}
std::string eval_alloc(Context& cx, int mode, std::string_view text, size_t* end) {
  std::string out;
  eval_expression(cx, mode, text, out, end);
  return out;
}
double eval_number(Context& cx, int mode, std::string_view text, size_t* end) {
  eval_alloc(cx, mode, text, end);
  return cx.eval.last;
}
size_t scan_expression(Context&, std::string_view, int, int) { return 0; }
std::string eval_comma_list(Context& cx, std::string_view text) { return eval_alloc(cx, 0, text); }
double eval_primary(Context&) { return 0; }
bool can_start_expression(unsigned char, unsigned char) { return false; }
bool is_arg_opener(unsigned char) { return false; }
