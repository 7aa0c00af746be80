// Defaults for functions whose owners have not defined them yet.
#include "driver/context.h"
#include "expr/calls.h"

__attribute__((weak)) bool is_user_function(Context&, std::string_view) { return false; }
__attribute__((weak)) std::string call_user_function(Context&, std::string_view, std::string_view) {
  return {};
}
