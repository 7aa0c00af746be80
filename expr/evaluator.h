// The expression parser and evaluator: a recursive descent over the
// expression text that computes values as it goes, and the entry
// operations the rest of the system evaluates expressions with.
//
// Errors go through report_error (which does not return) unless `nowarn`
// is set; a result that does not fit the evaluation buffer is the fatal
// "Eval buffer over".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// How much of the text one evaluation takes.
enum class EvalMode {
  kCommaList,   // expressions separated by commas; the last one is the value
  kAssignment,  // one assignment expression (a function argument)
  kPrimary,     // one primary: a group, literal, name, call or number
};

// What scan_expression does with a malformed expression.
enum class ScanErrors {
  kReport,         // reports it as the evaluation would
  kSilent,         // reports nothing and ends where the scan stopped
  kSilentNone,     // reports nothing and consumes nothing
  kSilentOneChar,  // reports nothing and consumes one character
};

// Evaluates text into out (replacing its contents) and returns the length
// of the finished result text; the number is left in cx.eval.last.  With
// `end`, stores the byte index after the expression (trailing blanks
// excluded); without it, text left over (other than ";") is reported as
// "Invalid expression: %.*s".  Writes never pass limit_bytes - 1 bytes
// (0: the eval buffer size `besize`).
size_t eval_expression(Context& cx, EvalMode mode, std::string_view text, std::string& out,
                       size_t* end = nullptr, size_t limit_bytes = 0);

// Evaluates into a new text of at most besize - 1 bytes (empty while
// `noeval` is set).
std::string eval_alloc(Context& cx, EvalMode mode, std::string_view text, size_t* end = nullptr);

// Evaluates and returns the result's number.
double eval_number(Context& cx, EvalMode mode, std::string_view text, size_t* end = nullptr);
// The short path of eval_number for a text of a few decimal digits (a
// command word's number): whether it applies, and then the value, with
// the state updates of the whole evaluation.  A fast layer.
bool plain_number(Context& cx, std::string_view text, double* v);

// Finds the end of the expression at the start of text without evaluating
// it; errors says what a malformed one does.  Returns a byte index.
size_t scan_expression(Context& cx, std::string_view text, EvalMode mode, ScanErrors errors);

// Evaluates a command-line query or the argument of `eval`: a comma list
// that must use up the whole text.  Returns the result text.
std::string eval_comma_list(Context& cx, std::string_view text);

// Can this byte (followed by next) start an expression?
bool can_start_expression(unsigned char c, unsigned char next);

// Is this byte an argument opener: ( { " ' @ ` [ ?
bool is_arg_opener(unsigned char c);
