// Values of the expression language: every value is a double and a text
// at once.  These are the pure conversions between the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads a number from text.  With `end` (literal mode) stores the byte index
// after the number, or 0 when nothing was converted.  Without it (value
// mode) a text that holds no number gives its first byte * 256 + its second.
double parse_number(std::string_view text, size_t* end = nullptr);

// Formats a number with "%.15g", the exponent always signed and three
// digits long (1e+020).  Writes at most 31 bytes plus NUL into buf; returns
// the length.
size_t format_number(double d, char* buf);
std::string format_number(double d);

// Sum of a and b, snapped to 0 when the two cancel out up to their
// printed precision (0.1 + 0.2 - 0.3 is exactly 0).
double add_snapped(double a, double b);

// A number truncated toward zero to a signed 32-bit integer, wrapping
// like a 32-bit register.
int32_t to_int32(double d);

// The 16-bit integer form of a numeric argument: truncated when it lies in
// -32767..32767, else 0.
int int16_arg(double d);
