// Headers and footers: three texts each (left, centre, right), expanded at
// every use and laid out on `pwidth` columns, with the margins around them.
#pragma once

#include <string_view>

struct Context;

// `ps` and the first page break: takes `pwidth`, the padding flag and the
// page-level copies of the `k`/`K` codes and of the f decorations.
void take_page_settings(Context& cx);
// Makes the footer texts active (called while the changed flag is set).
void latch_footer(Context& cx);
// The top margin, the header text line and the header area.
void write_header(Context& cx);
// The rest of the page, the footer text line and the bottom margin when due.
void write_footer(Context& cx);
// One header or footer text line: `R` codes, `povalue` blanks, the three
// texts expanded and placed on `pwidth` columns.  No line end.
void write_hf_line(Context& cx, std::string_view left, std::string_view centre,
                   std::string_view right);
// Whether the bottom margin is written (`np`, the screen pager, `pb`).
bool bottom_margin_due(Context& cx);
