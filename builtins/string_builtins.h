// String built-in functions: lengths, substrings in bytes and characters,
// searches, set spans and trimming, case changes, character codes,
// repetition and filling, digit grouping and numeric readings.  Each is a
// pure function of its arguments and the non-kanji mode; text handlers
// append their result to out and return 0.
#pragma once

#include <string>

#include "builtins/table.h"

// Lengths
double bi_jlen(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_btom(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_mtob(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_num(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_expr(Context& cx, const BuiltinArgs& a, std::string& out);

// Substrings
double bi_substr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_rsubstr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_bsubstr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_brsubstr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jsubstr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jrsubstr(Context& cx, const BuiltinArgs& a, std::string& out);

// Searching
double bi_index(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_bindex(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jindex(Context& cx, const BuiltinArgs& a, std::string& out);

// Spans and trimming
double bi_strspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_strcspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_strrspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_strrcspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jstrspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jstrcspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jstrrspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_jstrrcspn(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_ltrim(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_rtrim(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_trim(Context& cx, const BuiltinArgs& a, std::string& out);

// Case and characters
double bi_upr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_lwr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cap(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_cap1(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_code(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_chr(Context& cx, const BuiltinArgs& a, std::string& out);

// Building
double bi_rep(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_fil(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_comma(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_strz(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_identity(Context& cx, const BuiltinArgs& a, std::string& out);

// Numeric readings
double bi_val(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_hex(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_sval(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_defined(Context& cx, const BuiltinArgs& a, std::string& out);
