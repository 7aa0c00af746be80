// Numerals of the percent variables and format conversions: Roman numerals,
// English ordinals and kanji digits.
#pragma once

#include <string>
#include <string_view>

#include "sjis/width.h"

// Roman numeral for 1..3999 (lower case unless upper); other numbers in
// decimal.
std::string roman(long n, bool upper);

// The number with its English ordinal suffix: 1st 2nd 3rd 4th 11th 21st.
std::string ordinal(long n);

// Digits (half- or full-width) become kanji digits, commas "、" and periods
// "・"; every other character is copied (kan).
std::string kanji_digits(const WidthState& w, std::string_view text, bool nkflag);
