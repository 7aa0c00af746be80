#include "format/composer.h"

#include "driver/context.h"

void put_char(Context&, unsigned) {}
void put_control(Context&, unsigned) {}
void put_repeat(Context&, unsigned, int) {}
void put_text(Context&, std::string_view) {}
void put_codes(Context&, std::string_view) {}
void trim_blanks(Context&) {}
int prev_column(const Context&, int c) { return c; }
int next_column(const Context& cx, int) { return cx.line.xpos; }
bool has_control_after(const Context&, int) { return false; }
unsigned char_at_column(const Context&, int, int* bytes) {
  if (bytes) *bytes = 0;
  return 0;
}
bool line_is_blank(const Context&) { return true; }
void start_line(Context&) {}
void break_line(Context&, int) {}
void emit_line(Context&) {}
void reset_line(Context&) {}
void add_mark(Context&, int, uint8_t) {}
void clear_marks(Context&) {}
void compute_byte_budget(Context&) {}
std::string dump_line(const Context&) { return {}; }
