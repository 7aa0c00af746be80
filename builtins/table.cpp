// The built-in function table.  Entries without a handler yet answer with
// the empty text.
#include "builtins/table.h"

#include <array>
#include <cmath>
#include <vector>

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

using enum Signature;

const Builtin kBuiltins[] = {
    // one number, a text result
    {"arg", kNumber, bi_arg}, {"$", kNumber, bi_arg}, {"argtyp", kNumber, bi_argtyp},
    {"get", kNumber, bi_get}, {"read", kNumber, bi_read}, {"srand", kNumber, bi_srand},
    {"inkey", kNumber, bi_inkey}, {"exit", kNumber, bi_exit}, {"time", kNumber, bi_time},
    {"valtime", kNumber, bi_valtime}, {"setind", kNumber, bi_setind}, {"setaj", kNumber, bi_setaj},
    {"cutsp", kNumber, bi_cutsp}, {"int86x", kNumber, bi_int86x}, {"segread", kNumber, bi_segread},
    // two numbers, a text result
    {"chr", kTwoNumbers, bi_chr}, {"poke", kTwoNumbers, bi_poke}, {"pokeb", kTwoNumbers, bi_pokeb},
    {"peekstr", kTwoNumbers, bi_peekstr},
    // one number, a number result
    {"int", kNumberToNumber, bi_int}, {"abs", kNumberToNumber, bi_abs},
    {"rand", kNumberToNumber, bi_rand}, {"sval", kNumberToNumber, bi_sval},
    {"peek", kNumberToNumber, bi_peek}, {"peekb", kNumberToNumber, bi_peekb},
    {"acos", kNumberToNumber, bi_acos}, {"asin", kNumberToNumber, bi_asin},
    {"atan", kNumberToNumber, bi_atan}, {"ceil", kNumberToNumber, bi_ceil},
    {"cos", kNumberToNumber, bi_cos}, {"exp", kNumberToNumber, bi_exp},
    {"floor", kNumberToNumber, bi_floor}, {"log", kNumberToNumber, bi_log},
    {"log10", kNumberToNumber, bi_log10}, {"sin", kNumberToNumber, bi_sin},
    {"sqrt", kNumberToNumber, bi_sqrt}, {"tan", kNumberToNumber, bi_tan},
    {"trunc", kNumberToNumber, bi_trunc}, {"round", kNumberToNumber, bi_round},
    // two numbers, a number result
    {"ioport", kTwoNumbersToNumber, bi_ioport}, {"ioportb", kTwoNumbersToNumber, bi_ioportb},
    {"atan2", kTwoNumbersToNumber, bi_atan2},
    // one text
    {"upr", kText, bi_upr}, {"lwr", kText, bi_lwr}, {"cap", kText, bi_cap},
    {"cap1", kText, bi_cap1}, {"zen", kText, bi_zen}, {"zen2", kText, bi_zen2},
    {"zen3", kText, bi_zen3}, {"han", kText, bi_han}, {"han2", kText, bi_han2},
    {"han3", kText, bi_han3}, {"jis", kText, bi_jis}, {"eval", kText, bi_eval},
    {"env", kText, bi_env}, {"num", kText, bi_num}, {"cmd", kText, bi_cmd},
    {"_", kText, bi_command}, {"fp", kText, bi_fp}, {"fb", kText, bi_fb},
    {"exist", kText, bi_exist}, {"input", kText, bi_input}, {"eof", kText, bi_eof},
    {"close", kText, bi_close}, {"msg", kText, bi_msg}, {"error", kText, bi_error},
    {"ferror", kText, bi_ferror}, {"settime", kText, bi_settime}, {"timeval", kText, bi_timeval},
    {"strz", kText, bi_strz}, {"defined", kText, bi_defined},
    // one text, whose length counts
    {"len", kText, bi_len}, {"jlen", kText, bi_jlen}, {"quo", kText, bi_quo},
    {"quo2", kText, bi_quo2}, {"unq", kText, bi_unq}, {"evalf", kText, bi_evalf},
    {"kan", kText, bi_kan}, {"write", kText, bi_write}, {"writeln", kText, bi_writeln},
    {"cwrite", kText, bi_cwrite}, {"put", kText, bi_put}, {"cput", kText, bi_cput},
    {"unget", kText, bi_unget}, {"text", kText, bi_text}, {"mtext", kText, bi_mtext},
    {"identity", kText, bi_identity},
    // a text and a number
    {"rep", kTextNumber, bi_rep}, {"fil", kTextNumber, bi_fil}, {"btom", kTextNumber, bi_btom},
    {"mtob", kTextNumber, bi_mtob}, {"expr", kTextNumber, bi_expr}, {"rpl", kTextNumber, bi_rpl},
    {"val", kTextNumber, bi_val}, {"hex", kTextNumber, bi_hex}, {"varadr", kTextNumber, bi_varadr},
    // a text and two numbers
    {"code", kTextTwoNumbers, bi_code}, {"substr", kTextTwoNumbers, bi_substr},
    {"bsubstr", kTextTwoNumbers, bi_bsubstr}, {"jsubstr", kTextTwoNumbers, bi_jsubstr},
    {"rsubstr", kTextTwoNumbers, bi_rsubstr}, {"brsubstr", kTextTwoNumbers, bi_brsubstr},
    {"jrsubstr", kTextTwoNumbers, bi_jrsubstr},
    // two texts
    {"index", kTwoTexts, bi_index}, {"bindex", kTwoTexts, bi_bindex},
    {"jindex", kTwoTexts, bi_jindex}, {"cvt", kTwoTexts, bi_cvt}, {"strspn", kTwoTexts, bi_strspn},
    {"strcspn", kTwoTexts, bi_strcspn}, {"strrspn", kTwoTexts, bi_strrspn},
    {"strrcspn", kTwoTexts, bi_strrcspn}, {"jstrspn", kTwoTexts, bi_jstrspn},
    {"jstrcspn", kTwoTexts, bi_jstrcspn}, {"jstrrspn", kTwoTexts, bi_jstrrspn},
    {"jstrrcspn", kTwoTexts, bi_jstrrcspn}, {"ltrim", kTwoTexts, bi_ltrim},
    {"rtrim", kTwoTexts, bi_rtrim}, {"trim", kTwoTexts, bi_trim}, {"fn", kTwoTexts, bi_fn},
    {"fe", kTwoTexts, bi_fe}, {"pokestr", kTwoTexts, bi_pokestr},
    // two texts and a number
    {"comma", kTwoTextsNumber, bi_comma},
};

// Computed from the array, so a new row needs no change here. It has to stand after the
// definition, where the size of the array is known.
const int kBuiltinCount = static_cast<int>(sizeof kBuiltins / sizeof kBuiltins[0]);

namespace {

// The entries by the first byte of their names, each list in table order:
// the search runs for every name an expression calls (%p of a page header
// too), and most names share their first byte with few entries.  Built at
// the first search from the constant table.
const std::array<std::vector<const Builtin*>, 256>& by_first_byte() {
  static const auto lists = [] {
    std::array<std::vector<const Builtin*>, 256> t;
    for (const Builtin& b : kBuiltins) t[static_cast<unsigned char>(b.name[0])].push_back(&b);
    return t;
  }();
  return lists;
}

}  // namespace

const Builtin* find_builtin(std::string_view name) {
  const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  for (const Builtin* b : by_first_byte()[first]) {
    if (name == b->name) return b;
  }
  return nullptr;
}
