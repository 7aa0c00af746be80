// Paragraph filling: the character handlers the line loop dispatches to by
// class, the blank and spacing rules, auto-indentation, and the paragraph
// operations that end a line or a paragraph.
#pragma once

#include "format/kinsoku.h"

struct Context;

// Paragraph state of filling, owned by this module.  The character state
// the handlers work on (curc, prevc, the start-of-line flags) is the line
// loop's, cx.loop (input/line_loop.h).
struct FillState {
  bool leading_blanks = false;  // leading-blank phase of the paragraph
  bool justify_before = false;  // `a` or `ab` was on for the previous character
  CharSets char_sets;           // the kinsoku lists as sets (format/kinsoku.h)
};

// Character handlers; each works on cx.loop.curc.
void handle_tab(Context& cx);
void handle_half_blank(Context& cx);  // 0x20, 0x8640
void handle_full_blank(Context& cx);  // 0x8140
void handle_line_feed(Context& cx);
void handle_other(Context& cx);  // any character that is no blank or control
// The run layer placed ordinary characters as the other-character handler
// places them (outside the leading-blank phase): what the handler keeps of
// them, the justify-before flag, follows `a` and `ab`.
void after_ordinary_run(Context& cx);
// Whether the other-character handler, outside the leading-blank phase and
// without `as`, does no more for c after a half-width blank than for c
// after any other ordinary character: none of the `sj` and `ss` rules takes
// it.  The run layer asks it before it begins a run after a blank.
bool blank_rules_pass(const Context& cx, unsigned c);
// Vertical tab, form feed, carriage return: start-of-line flags, then put_control.
void handle_page_control(Context& cx);

// Paragraph operations.
// Text reached the line another way than through the handlers (a
// replacement or an embedded symbol): the leading-blank phase ends.
void end_leading_blanks(Context& cx);
void end_paragraph(Context& cx);
void emit_empty_line(Context& cx);
void flush_line(Context& cx);
void paragraph_start(Context& cx);
bool next_line_blank(Context& cx);
void skip_blank_lines(Context& cx);
bool paragraph_ends(Context& cx);
void join_lines(Context& cx);
// Sets the following lines' indentation from the blank just put.
void set_indent(Context& cx);
// Whether the output line so far ends in a sentence end for the following character c.
bool is_sentence_end(const Context& cx, unsigned c);

// Character classes of filling.
bool is_fill_blank(unsigned c);       // 0x20, 0x8640, tab, 0x8140
bool is_japanese(unsigned c);         // kana, kanji and the iteration marks
bool is_full_width_mark(unsigned c);  // 0x8141-0x824E or above 0xEA9E
