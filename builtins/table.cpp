// The built-in function table.  Entries without a handler yet answer with
// the empty text.
#include "builtins/table.h"

#include <cmath>

#include "builtins/convert_builtins.h"
#include "builtins/eval_builtins.h"
#include "builtins/file_builtins.h"
#include "builtins/number_builtins.h"
#include "stmt/functions.h"
#include "builtins/string_builtins.h"
#include "builtins/text_builtins.h"

namespace {

// The standard math functions of one or two doubles.
double bi_acos(Context&, const BuiltinArgs& a, std::string&) { return std::acos(a.num1); }
// Outside -1 to 1 std::asin gives NaN, which is handed on unchanged; the same holds for std::acos.
double bi_asin(Context&, const BuiltinArgs& a, std::string&) { return std::asin(a.num1); }
double bi_atan(Context&, const BuiltinArgs& a, std::string&) { return std::atan(a.num1); }
// Rounds towards positive infinity, so -1.5 gives -1, where floor gives -2.
double bi_ceil(Context&, const BuiltinArgs& a, std::string&) { return std::ceil(a.num1); }
// Angles are in radians here, as in the other trigonometric entries.
double bi_cos(Context&, const BuiltinArgs& a, std::string&) { return std::cos(a.num1); }
double bi_exp(Context&, const BuiltinArgs& a, std::string&) { return std::exp(a.num1); }
double bi_floor(Context&, const BuiltinArgs& a, std::string&) { return std::floor(a.num1); }
// Natural logarithm. With IEEE doubles, 0 gives negative infinity and a negative argument gives
// NaN, without any error raised here.
double bi_log(Context&, const BuiltinArgs& a, std::string&) { return std::log(a.num1); }
double bi_log10(Context&, const BuiltinArgs& a, std::string&) { return std::log10(a.num1); }
double bi_sin(Context&, const BuiltinArgs& a, std::string&) { return std::sin(a.num1); }
double bi_sqrt(Context&, const BuiltinArgs& a, std::string&) { return std::sqrt(a.num1); }
double bi_tan(Context&, const BuiltinArgs& a, std::string&) { return std::tan(a.num1); }
// The first argument is the y coordinate and the second the x coordinate. Both signs are used to
// choose the quadrant, so 1 and -1 give three quarters of pi, which the atan of their quotient
// could not tell from minus one quarter.
double bi_atan2(Context&, const BuiltinArgs& a, std::string&) {
  return std::atan2(a.num1, a.num2);
}

}  // namespace

// Each row joins a name, a class number and a handler. The class states which arguments are
// supplied and whether the answer is text in out or a returned number, so it has to cover each
// field the handler reads. For example, bi_substr reads int1 and int2 and stands in class 9, while
// bi_comma needs a second text as well as int1 and has class 11 to itself. Several names may share
// a handler, as arg and $ do, but a repeated name would leave its later row out of reach.
const Builtin kBuiltins[] = {
    // class 2: output, num1
    {"arg", 2, bi_arg}, {"$", 2, bi_arg}, {"argtyp", 2, bi_argtyp}, {"get", 2, bi_get},
    {"read", 2, bi_read}, {"srand", 2, bi_srand}, {"inkey", 2, bi_inkey}, {"exit", 2, bi_exit},
    {"time", 2, bi_time}, {"valtime", 2, bi_valtime}, {"setind", 2, bi_setind},
    {"setaj", 2, bi_setaj}, {"cutsp", 2, bi_cutsp}, {"int86x", 2, bi_int86x},
    {"segread", 2, bi_segread},
    // class 3: output, num1, num2
    {"chr", 3, bi_chr}, {"poke", 3, bi_poke}, {"pokeb", 3, bi_pokeb}, {"peekstr", 3, bi_peekstr},
    // class 4: num1 -> number
    {"int", 4, bi_int}, {"abs", 4, bi_abs}, {"rand", 4, bi_rand}, {"sval", 4, bi_sval},
    {"peek", 4, bi_peek}, {"peekb", 4, bi_peekb}, {"acos", 4, bi_acos}, {"asin", 4, bi_asin},
    {"atan", 4, bi_atan}, {"ceil", 4, bi_ceil}, {"cos", 4, bi_cos}, {"exp", 4, bi_exp},
    {"floor", 4, bi_floor}, {"log", 4, bi_log}, {"log10", 4, bi_log10}, {"sin", 4, bi_sin},
    {"sqrt", 4, bi_sqrt}, {"tan", 4, bi_tan}, {"trunc", 4, bi_trunc}, {"round", 4, bi_round},
    // class 5: num1, num2 -> number
    {"ioport", 5, bi_ioport}, {"ioportb", 5, bi_ioportb}, {"atan2", 5, bi_atan2},
    // class 6: output, text1
    {"upr", 6, bi_upr}, {"lwr", 6, bi_lwr}, {"cap", 6, bi_cap}, {"cap1", 6, bi_cap1},
    {"zen", 6, bi_zen}, {"zen2", 6, bi_zen2}, {"zen3", 6, bi_zen3}, {"han", 6, bi_han},
    {"han2", 6, bi_han2}, {"han3", 6, bi_han3}, {"jis", 6, bi_jis}, {"eval", 6, bi_eval},
    {"env", 6, bi_env}, {"num", 6, bi_num}, {"cmd", 6, bi_cmd}, {"_", 6, bi_command},
    {"fp", 6, bi_fp}, {"fb", 6, bi_fb}, {"exist", 6, bi_exist}, {"input", 6, bi_input},
    {"eof", 6, bi_eof}, {"close", 6, bi_close}, {"msg", 6, bi_msg}, {"error", 6, bi_error},
    {"ferror", 6, bi_ferror}, {"settime", 6, bi_settime}, {"timeval", 6, bi_timeval},
    {"strz", 6, bi_strz}, {"defined", 6, bi_defined},
    // class 7: output, text1, len1
    {"len", 7, bi_len}, {"jlen", 7, bi_jlen}, {"quo", 7, bi_quo}, {"quo2", 7, bi_quo2},
    {"unq", 7, bi_unq}, {"evalf", 7, bi_evalf}, {"kan", 7, bi_kan}, {"write", 7, bi_write},
    {"writeln", 7, bi_writeln}, {"cwrite", 7, bi_cwrite}, {"put", 7, bi_put},
    {"cput", 7, bi_cput}, {"unget", 7, bi_unget}, {"text", 7, bi_text}, {"mtext", 7, bi_mtext},
    {"identity", 7, bi_identity},
    // class 8: output, text1, len1, int1
    {"rep", 8, bi_rep}, {"fil", 8, bi_fil}, {"btom", 8, bi_btom}, {"mtob", 8, bi_mtob},
    {"expr", 8, bi_expr}, {"rpl", 8, bi_rpl}, {"val", 8, bi_val}, {"hex", 8, bi_hex},
    {"varadr", 8, bi_varadr},
    // class 9: output, text1, len1, int1, int2
    {"code", 9, bi_code}, {"substr", 9, bi_substr}, {"bsubstr", 9, bi_bsubstr},
    {"jsubstr", 9, bi_jsubstr}, {"rsubstr", 9, bi_rsubstr}, {"brsubstr", 9, bi_brsubstr},
    {"jrsubstr", 9, bi_jrsubstr},
    // class 10: output, text1, text2, len1, len2
    {"index", 10, bi_index}, {"bindex", 10, bi_bindex}, {"jindex", 10, bi_jindex},
    {"cvt", 10, bi_cvt}, {"strspn", 10, bi_strspn}, {"strcspn", 10, bi_strcspn},
    {"strrspn", 10, bi_strrspn}, {"strrcspn", 10, bi_strrcspn}, {"jstrspn", 10, bi_jstrspn},
    {"jstrcspn", 10, bi_jstrcspn}, {"jstrrspn", 10, bi_jstrrspn}, {"jstrrcspn", 10, bi_jstrrcspn},
    {"ltrim", 10, bi_ltrim}, {"rtrim", 10, bi_rtrim}, {"trim", 10, bi_trim}, {"fn", 10, bi_fn},
    {"fe", 10, bi_fe}, {"pokestr", 10, bi_pokestr},
    // class 11: output, text1, text2, len1, len2, int1
    {"comma", 11, bi_comma},
};

// Computed from the array, so a new row needs no change here. It has to stand after the
// definition, where the size of the array is known.
const int kBuiltinCount = static_cast<int>(sizeof kBuiltins / sizeof kBuiltins[0]);

// Looks a name up by exact, case-sensitive comparison and returns the first matching row, or
// nullptr for a name that is not built in; callers must test for that. The pointer refers to the
// static table itself, so it stays valid for the whole run and must not be freed.
const Builtin* find_builtin(std::string_view name) {
  // The rows are ordered by class and not by name, so the search has to be linear; a binary search
  // would first need the table sorted.
  for (const Builtin& b : kBuiltins) {
    if (name == b.name) return &b;
  }
  return nullptr;
}
