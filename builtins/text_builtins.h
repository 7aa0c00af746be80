// Text, input and control built-in functions: output at page level, as
// printer codes, as composed text or as control bytes (write writeln cwrite
// put cput); reading and pushing back input, texts run as input and as
// commands (get read unget text mtext cmd _); named printer codes (rpl);
// the line being composed (setind setaj cutsp); the keyboard, messages,
// errors and the end of the run (inkey msg error ferror exit).
// Text handlers: they append their result (mostly empty) to out and return 0.
#pragma once

#include <string>

#include "builtins/table.h"

double bi_write(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_writeln(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cwrite(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_put(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cput(Context& cx, const BuiltinArgs& a, std::string& out);

// get and read fail with the fatal "Eval buffer over" when what they read
// does not fit the evaluation buffer; unget with "Source buffer over".
double bi_get(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_read(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_unget(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_text(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_mtext(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cmd(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_command(Context& cx, const BuiltinArgs& a, std::string& out);  // `_`
double bi_rpl(Context& cx, const BuiltinArgs& a, std::string& out);

double bi_setind(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_setaj(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cutsp(Context& cx, const BuiltinArgs& a, std::string& out);

// inkey never waits when no keyboard can be opened.  error and ferror do
// not return (ReportedError / EndRun), nor does exit (EndRun).
double bi_inkey(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_msg(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_error(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_ferror(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_exit(Context& cx, const BuiltinArgs& a, std::string& out);
