#include "output/page.h"

#include "driver/context.h"

void end_body_line(Context&) {}
void page_break(Context&) {}
void page_start_check(Context&) {}
bool page_matches(Context&, std::string_view) { return false; }
void page_command_p(Context&) {}
void page_command_n(Context&, int) {}
void page_command_ln(Context&, int) {}
void complete_last_page(Context&) {}
