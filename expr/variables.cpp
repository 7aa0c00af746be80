#include "expr/variables.h"

#include "driver/context.h"

std::string_view get_user_var(Context&, std::string_view) { return {}; }
void set_user_var(Context&, std::string_view, std::string_view) {}
SysVar find_sys_var(Context&, std::string_view) { return {}; }
size_t read_var(Context&, std::string_view, std::string&, double* number) {
  *number = 0;
  return 0;
}
double read_var_number(Context&, std::string_view) { return 0; }
void assign_var(Context&, std::string_view, std::string_view) {}
bool find_percent_var(Context&, std::string_view) { return false; }
std::tm time_fields(Context&, int) { return std::tm{}; }
void fix_clock(Context&) {}
