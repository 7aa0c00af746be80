// The escape readers of sjis/escape.h with the run's flags (nkflag,
// noeval, nowarn); a bad kanji code is reported as the error "Invalid kanji
// code: \x%.*s".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sjis/escape.h"

struct Context;

// The flags of the run for the escape readers.
EscapeRules escape_rules(const Context& cx);

// decode_escape, read_string and unquote_text of sjis/escape.h for the run.
size_t decode_escape(Context& cx, std::string_view s, size_t pos, std::string& out);
size_t read_string(Context& cx, int term, std::string_view s, size_t pos, std::string& out);
void unquote_text(Context& cx, std::string_view text, std::string& out);
