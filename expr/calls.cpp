#include "expr/calls.h"

#include "driver/context.h"

size_t call_function(Context&, std::string_view, std::string_view, std::string&, size_t,
                     double* number, size_t* end) {
  if (number) *number = 0;
  *end = 0;
  return 0;
}
bool is_statement_keyword(std::string_view name) {
  return name == "if" || name == "while" || name == "for" || name == "break" ||
         name == "continue" || name == "return";
}
