// Format conversions: a printf-like specification applied to a value,
// with this system's own types (alphabetic, grouping, ordinal, Roman and
// kanji numerals) and byte widths that never split a double-byte character.
#pragma once

#include <string>
#include <string_view>

struct Context;

// Appends text formatted by spec to out; returns the bytes appended.
// Reports "Invalid Format: %s" and "Unknown format type: %c".
size_t format_value(Context& cx, std::string_view spec, std::string_view text, std::string& out);

// Formats a text as a string under a format of flags, width and precision
// (fmt without the leading percent sign); type 'S' truncates to the width.
// Pure: appends to out, returns the bytes appended.
size_t format_string(std::string_view fmt, char type, std::string_view text, bool nkflag,
                     std::string& out);

// Comma grouping: "," every three characters from the right of the first
// run of letters and digits.
std::string comma_group(std::string_view text);
