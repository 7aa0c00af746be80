// Variables of the expression language: user variables (texts, local or
// global by their first character), the system variables that expose
// integer fields of the run, and the read-only percent variables.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

struct Context;

// At most this many bytes of a variable name are used.
inline constexpr size_t kMaxVarName = 127;

// Text of user variable name; empty when unset.
std::string_view get_user_var(Context& cx, std::string_view name);

// Stores a copy of text in user variable name; an empty text deletes it.
void set_user_var(Context& cx, std::string_view name, std::string_view text);

// Reads the variable named by source text (".name" a system variable).
// A user variable's text is appended to out and its length returned with
// *number = number_of it; a system variable gives *number and length 0.
// "Unknown system variable: %s" for an unknown system name.
size_t read_var(Context& cx, std::string_view source, std::string& out, double* number);

// Number of the variable named by source text (for compound assignments
// and "++"/"--").
double read_var_number(Context& cx, std::string_view source);

// Assigns text to the variable named by source text; a system variable
// stores the low 16 bits of the text's number, unchecked.
void assign_var(Context& cx, std::string_view source, std::string_view text);

// Looks up a percent variable; false when name is none of them.  The text
// is left in cx.eval.percent_buf.
bool find_percent_var(Context& cx, std::string_view name);

// Calendar fields of a time: kind 0 the fixed current time, 1 the input
// file's modification time, any other the clock now.
std::tm time_fields(Context& cx, int kind);

// Fixes the current time at its first use in the run.
void fix_clock(Context& cx);
