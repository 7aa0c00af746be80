// Pieces the modules of the expression language share among themselves;
// the rest of the system uses the entry operations of the other headers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// Size of an evaluation buffer: the eval buffer size setting.
size_t eval_limit(const Context& cx);

// Writes bytes at pos of the current evaluation buffer, dropping what lay
// after pos; nothing while noeval is set.  A text reaching the buffer's
// limit is the fatal "Eval buffer over".
void put_text(Context& cx, size_t pos, std::string_view bytes);

// The current value's text: a number without text yet is printed now.
// Returns the text length.
size_t finish_text(Context& cx, double v);

// The text of a computed number: "0" for 0, none otherwise (printed later).
void numeric_result(Context& cx, double v);

// eval_expression writing its result at out[base..]; the limit applies to
// the whole buffer.
size_t eval_into(Context& cx, int mode, std::string_view text, std::string& out, size_t base,
                 size_t limit_bytes, size_t* end);

// expand_text writing its result at out[base..].
size_t expand_into(Context& cx, bool brace, std::string_view text, std::string& out, size_t base,
                   size_t* end);
