// Conversions in text: percent items and brace templates expanded into
// computed texts, and the allocating entries with the evaluation-buffer
// limit ("Eval buffer over", fatal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// Expands the percent items of text into out (replacing its contents);
// returns the length.  In brace mode the walk stops at the closing brace
// that matches an implied opening one ("'}' expected: {%s" at the end).
// *end: index in text where the walk stopped (after the brace).
size_t expand_text(Context& cx, bool brace, std::string_view text, std::string& out,
                   size_t* end = nullptr, size_t limit_bytes = 0);

// Expands one item; text starts after the percent sign.  Appends to out,
// returns the bytes appended, *end is the index after the item.
size_t expand_percent(Context& cx, std::string_view text, std::string& out, size_t* end);

// Finds the end of the item after a percent sign (text starts after it)
// without evaluating it and without reporting anything; returns the index
// after the item.
size_t scan_percent_item(Context& cx, std::string_view text);

// Allocating forms, each limited to besize - 1 bytes.
std::string expand_alloc(Context& cx, bool brace, std::string_view text, size_t* end = nullptr);
std::string expand_percent_alloc(Context& cx, std::string_view text, size_t* end);

// Expands exactly the first length bytes of text; an item reaching beyond
// them (into the rest of text) makes the whole result "".
std::string evalf_alloc(Context& cx, std::string_view text, size_t length);
inline std::string evalf_alloc(Context& cx, std::string_view text) {
  return evalf_alloc(cx, text, text.size());
}

// Reads text as a string: escapes decoded, double quotes toggle a quoted
// stretch; outside one it ends at terminator (0: white space, -1: only at
// the end).  *end: index where it stopped.
std::string unquote_alloc(Context& cx, std::string_view text, int terminator, size_t* end);
