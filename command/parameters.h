// Parameter readers shared by the command words, and query answers.
// Every reader reports "Invalid parameter: %s" with the whole word for a
// parameter it does not accept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Context;

// Reads a numeric parameter: "?" answers the switch, "??" the value; a
// trailing "+"/"-" is the switch sign; a leading "+"/"-" is relative, "="
// absolute.  The value is clamped to min..max.  Returns the switch's new
// value.  sw and value may be the same field.
int numeric_parameter(Context& cx, std::string_view text, int min, int max, int16_t& sw,
                      int16_t& value);

// numeric_parameter with 0..255 and one field as switch and value.
int flag_parameter(Context& cx, std::string_view text, int16_t& field);

// Reads the switch part of `q`, `r` and `o`; returns true when a text
// follows (for "??": `ret` is cleared and the command answers with its text).
bool switch_parameter(Context& cx, std::string_view text, int16_t& sw);

// Skips one leading "/" or "="; an empty text or one beginning with a double
// quote stays as it is; any other first character is an invalid parameter.
std::string_view skip_separator(Context& cx, std::string_view text);

// Reads a text setting: empty restores the default, "?" answers it,
// otherwise the rest after the separator is read as a string.
void text_parameter(Context& cx, std::string_view text, std::string_view default_text,
                    std::string& field);

// Reads a character list: empty restores the default, "?" answers it, "="
// replaces it, "/" appends to it.
void list_parameter(Context& cx, std::string_view text, std::string_view default_list,
                    std::string& list);

// Stores a query answer in `ret`; while a command-line word is executed it
// is also written to the output with CR LF and standard input is not read.
void query_answer(Context& cx, std::string_view text);

// query_answer with a decimal integer.
void query_number(Context& cx, long n);

// Reports "Invalid parameter: %s" with the word being executed.
[[noreturn]] void invalid_parameter(Context& cx);
