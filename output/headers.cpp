#include "output/headers.h"

#include "driver/context.h"

void take_page_settings(Context&) {}
void latch_footer(Context&) {}
void write_header(Context&) {}
void write_footer(Context&) {}
void write_hf_line(Context&, std::string_view, std::string_view, std::string_view) {}
bool bottom_margin_due(Context&) { return false; }
