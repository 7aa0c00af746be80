// Function calls: resolution of a called name (user function, statement
// keyword, built-in function, percent variable) and argument parsing by
// the built-in's signature class.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// Calls name with the text after it (rest) as its arguments.  The result
// text is written into out at opos (nothing while `noeval` is set) and its
// length returned; *end is the index in rest after the arguments.  With
// number given (expression context) a numeric result comes back there
// with an empty text; without it the number is formatted into the text.
size_t call_function(Context& cx, std::string_view name, std::string_view rest, std::string& out,
                     size_t opos, double* number, size_t* end);

// Is name a statement keyword (if while for break continue return)?
bool is_statement_keyword(std::string_view name);

// The user-defined functions, defined with the statements: is name
// defined?  And the call of one from an expression or a conversion, with
// the argument text (style 1, parentheses removed); returns its `ret`.
bool is_user_function(Context& cx, std::string_view name);
std::string call_user_function(Context& cx, std::string_view name, std::string_view args);
