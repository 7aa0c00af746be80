// Backslash escapes, the string reader shared by the command parser and the
// expression language, quoting and unquoting of texts.  Pure routines: the
// run's flags come in as EscapeRules and a bad kanji code comes back as a
// value; expr/escapes.h gives the run's versions, which report it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The flags of the run the readers follow.
struct EscapeRules {
  bool nkflag = false;  // every byte is a character of its own
  bool noeval = false;  // read and skip, writing nothing
  bool nowarn = false;  // a bad kanji code gives two zero bytes, no error
};

// Where reading stopped.  A four-digit code that is neither Shift_JIS nor
// JIS stops the reading at once (unless nowarn is set): bad_code then holds
// its digits, a view into the text read, for the message "Invalid kanji
// code: \x%.*s".
struct EscapeResult {
  size_t pos;
  std::string_view bad_code;
};

// Decodes the escape whose backslash lies just before pos: appends its bytes
// to out (nothing while noeval is set) and returns the position after it.
// A backslash at the end of the text consumes nothing.
EscapeResult decode_escape(const EscapeRules& rules, std::string_view s, size_t pos,
                           std::string& out);

// Terminators of read_string besides a byte value.
inline constexpr int kStopAtBlank = 0;  // stop at white space
inline constexpr int kNoStop = -1;      // stop only at the end of the text

// Reads a string from s[pos]: a double quote toggles a quoted stretch and is
// dropped (unless the terminator is the single quote), inside which the
// terminator does not stop; backslashes start escapes; double-byte
// characters are copied whole; NUL ends the text.  Appends the string to out
// (nothing while noeval is set) and returns the position of the byte that
// stopped it.
EscapeResult read_string(const EscapeRules& rules, int term, std::string_view s, size_t pos,
                         std::string& out);

// The text as a quoted literal that reads back as the same bytes; with
// punct, spaces and ASCII punctuation are escaped too (quo2).
std::string quote_text(std::string_view text, bool punct, bool nkflag);

// Drops every double quote, decodes the escapes and copies the rest (unq).
// Appends to out; pos is where it stopped (the end, or after a bad code).
EscapeResult unquote_text(const EscapeRules& rules, std::string_view text, std::string& out);
