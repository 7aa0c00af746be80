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
// after pos; nothing while noeval is set.  Texts on the way to a result may
// pass the buffer size (the left side of a comparison lies before the
// right one); only a buffer beyond any sane size is "Eval buffer over".
void put_text(Context& cx, size_t pos, std::string_view bytes);

// Fatal "Eval buffer over" when the current buffer would hold more than
// that sane size.
void check_room(Context& cx, size_t bytes);

// Fatal "Eval buffer over" for a result of len bytes that does not fit a
// buffer of limit bytes with its NUL.
void check_result(Context& cx, size_t len, size_t limit_bytes);

// The current value's text: a number without text yet is printed now.
// Returns the text length.
size_t finish_text(Context& cx, double v);

// The text of a computed number: "0" for 0, none otherwise (printed later).
void numeric_result(Context& cx, double v);

// eval_expression writing its result at out[base..]; the limit applies to
// the whole buffer.
size_t eval_into(Context& cx, EvalMode mode, std::string_view text, std::string& out, size_t base,
                 size_t limit_bytes, size_t* end);

// expand_text writing its result at out[base..].
size_t expand_into(Context& cx, bool brace, std::string_view text, std::string& out, size_t base,
                   size_t* end);
