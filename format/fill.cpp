#include "format/fill.h"

#include "driver/context.h"

void handle_tab(Context&) {}
void handle_half_blank(Context&) {}
void handle_full_blank(Context&) {}
void handle_line_feed(Context&) {}
void handle_other(Context&) {}
void handle_page_control(Context&) {}
void end_paragraph(Context&) {}
void emit_empty_line(Context&) {}
void flush_line(Context&) {}
void paragraph_start(Context&) {}
bool next_line_blank(Context&) { return true; }
void skip_blank_lines(Context&) {}
bool paragraph_ends(Context&) { return true; }
void join_lines(Context&) {}
void set_indent(Context&) {}
bool is_sentence_end(const Context&, unsigned) { return false; }
bool is_white(unsigned) { return false; }
bool is_fill_blank(unsigned) { return false; }
bool is_japanese(unsigned) { return false; }
bool is_full_width_mark(unsigned) { return false; }
