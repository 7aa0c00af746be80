// Backslash escapes, the string reader shared by the command parser and the
// expression language, quoting and unquoting of texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// Decodes the escape whose backslash lies just before pos: appends its bytes
// to out (nothing while noeval is set) and returns the position after it.
// A backslash at the end of the text consumes nothing.  Reports "Invalid
// kanji code: \x%.*s" for a four-digit code that is neither Shift_JIS nor
// JIS (with nowarn set, two zero bytes are written instead).
size_t decode_escape(Context& cx, std::string_view s, size_t pos, std::string& out);

// Terminators of read_string besides a byte value.
inline constexpr int kStopAtBlank = 0;  // stop at white space
inline constexpr int kNoStop = -1;      // stop only at the end of the text

// Reads a string from s[pos]: a double quote toggles a quoted stretch and is
// dropped (unless the terminator is the single quote), inside which the
// terminator does not stop; backslashes start escapes; double-byte
// characters are copied whole; NUL ends the text.  Appends the string to out
// (nothing while noeval is set) and returns the position of the byte that
// stopped it.
size_t read_string(Context& cx, int term, std::string_view s, size_t pos, std::string& out);

// The text as a quoted literal that reads back as the same bytes; with
// punct, spaces and ASCII punctuation are escaped too (quo2).
std::string quote_text(std::string_view text, bool punct, bool nkflag);

// Drops every double quote, decodes the escapes and copies the rest (unq).
// Appends to out.
void unquote_text(Context& cx, std::string_view text, std::string& out);
