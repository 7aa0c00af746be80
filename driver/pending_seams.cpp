// Weak defaults for services the command language calls whose owners have
// not defined them yet; each owner's definition replaces its default.
#include <string>
#include <string_view>

#include "driver/context.h"
#include "stmt/stmt.h"
#include "system/console.h"
#include "system/error.h"

__attribute__((weak)) bool run_command_word(Context&, std::string_view) { return false; }

__attribute__((weak)) void define_function(Context& cx, std::string_view text) {
  std::string shown = "##" + std::string(text);
  report_error(cx, "Unknown command: %s", shown.c_str());
}

__attribute__((weak)) void run_external(Context& cx, std::string_view text) {
  std::string shown = "!" + std::string(text);
  report_error(cx, "Unknown command: %s", shown.c_str());
}
