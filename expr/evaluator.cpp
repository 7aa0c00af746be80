// The expression evaluator: recursive descent over the expression text, one
// function per precedence level, computing values as it goes.  A value is
// the number a level returns together with the text at the output position
// (cx.eval.opos, cx.eval.tlen bytes); a number whose text is still empty is
// printed only when a text is needed (finish_text).
#include "expr/evaluator.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "core/context.h"
#include "core/scoped.h"
#include "expr/calls.h"
#include "expr/internal.h"
#include "expr/text_conv.h"
#include "expr/value.h"
#include "expr/variables.h"
#include "expr/escapes.h"
#include "sjis/sjis.h"

namespace {

using Ev = EvalState;

// The parser relies on reading 0 at the end of the text: the loops below test the byte under the
// cursor, not the length, and stop there.
unsigned char at(const Ev& e, size_t i) { return sj_byte(e.text, i); }
unsigned char cur(const Ev& e) { return at(e, e.cur); }
unsigned char next(const Ev& e) { return at(e, e.cur + 1); }
void skip_ws(Ev& e) { e.cur = skip_blanks(e.text, e.cur); }
bool nowarn(const Context& cx) { return cx.fmt.nowarn != 0; }

// Byte count of the character at i (a pair counts whole), 0 at the end.
size_t char_len(const Context& cx, const Ev& e, size_t i) {
  if (at(e, i) == 0) return 0;
  return sj_char_at(e.text, i, cx.fmt.nkflag).len;
}

// Text from `from` through the character at the cursor, for messages.
int through_cursor(const Context& cx, const Ev& e, size_t from) {
  return static_cast<int>(e.cur + char_len(cx, e, e.cur) - from);
}

// The pointer runs on to the end of the whole text with no terminator of its own, so messages pair
// it with an explicit length through %.*s.
const char* text_at(const Ev& e, size_t from) { return e.text.data() + from; }

// Is the cursor at a name that can be assigned: a user variable name, or a
// period and a system variable name?  Returns the end of the name, or 0.
size_t target_end(const Context& cx, const Ev& e, size_t p) {
  unsigned char c = at(e, p);
  if (is_alpha_byte(c) || c == '_' || c == '$' || c >= 0x80)
    return scan_jname(e.text, p, cx.fmt.nkflag);
  // The name is scanned from behind the period, but callers cut the target out from p, so a system
  // variable reaches assign_var with its period.
  if (c == '.') {
    unsigned char d = at(e, p + 1);
    if (is_alpha_byte(d) || d == '_' || d == '$') return scan_name(e.text, p + 1);
  }
  return 0;
}

// The assignment operator at p: its length (0 none) and its kind ('=' for
// plain assignment, else the operator character; 'L' <<=, 'R' >>=, 'P' **=).
size_t assign_op(const Ev& e, size_t p, char* kind) {
  // *kind is written only when a length is returned, so callers must test the length first. "=="
  // yields 0 and is left to comparison. The test of c before strchr is needed because strchr also
  // finds the terminating zero. For "<<=" the first two tests fail and the third byte decides:
  // 'L', length 3.
  unsigned char c = at(e, p), d = at(e, p + 1);
  if (c == '=' && d != '=') return *kind = '=', 1;
  if (c && std::strchr("*%/+-&^|", c) && d == '=') return *kind = static_cast<char>(c), 2;
  if (at(e, p + 2) == '=') {
    if (c == '<' && d == '<') return *kind = 'L', 3;
    if (c == '>' && d == '>') return *kind = 'R', 3;
    if (c == '*' && d == '*') return *kind = 'P', 3;
  }
  return 0;
}

// Keeps the evaluator's nesting bounded: deep nesting ends the run with the
// evaluation-buffer message instead of exhausting the stack.
struct Depth : DepthGuard {
  explicit Depth(Context& cx)
      : DepthGuard(cx.eval.depth, kMaxEvalDepth, [&] { fatal_error(cx, "Eval buffer over"); }) {
    if (cx.eval.depth > cx.eval.depth_peak) cx.eval.depth_peak = cx.eval.depth;
  }
};

// Sets noeval for a part that is parsed and skipped; restores it after.
struct SkipPart {
  Ev& e;
  bool saved_noeval;
  size_t saved_tlen;
  // With skip false noeval stays as it was, so a part inside an already skipped one remains
  // skipped. The destructor does not touch tlen; the short-circuit levels put saved_tlen back
  // themselves.
  SkipPart(Ev& ev, bool skip) : e(ev), saved_noeval(ev.noeval), saved_tlen(ev.tlen) {
    if (skip) e.noeval = true;
  }
  ~SkipPart() { e.noeval = saved_noeval; }
  SkipPart(const SkipPart&) = delete;
  SkipPart& operator=(const SkipPart&) = delete;
};

double comma_list(Context& cx);
double assignment(Context& cx);
double conditional(Context& cx);
double primary(Context& cx);

// Gives a computed number its text: "0" for 0, otherwise none yet.
double numeric(Context& cx, double v) {
  numeric_result(cx, v);
  return v;
}

double shift(double a, double count, bool left) {
  // A negative count shifts the other way. Only the low 8 bits of the count matter: 257 shifts by
  // 1, while 32 to 255 give 0, which also avoids a C++ shift by the full width. The right shift
  // works on unsigned bits, so -1 >> 28 is 15.
  if (count < 0) {
    left = !left;
    count = -count;
  }
  uint32_t n = static_cast<uint32_t>(to_int32(count)) & 0xFF;
  uint32_t bits = static_cast<uint32_t>(to_int32(a));
  if (n >= 32) return 0;
  bits = left ? bits << n : bits >> n;
  return static_cast<int32_t>(bits);
}

double power(double a, double b) {
  // The order of the tests settles the corner cases: 0 ** 0 is 1 because the exponent is tested
  // first, and 0 ** -1 is 0 where std::pow would give infinity.
  if (b == 0) return 1;
  if (a == 1) return 1;
  if (a == 0) return 0;
  return std::pow(a, b);
}

// The truncated remainder: it has the sign of the dividend.
double remainder_of(double a, double b) { return a - b * std::trunc(a / b); }

// The new number of a compound assignment.
double compound(Context& cx, char kind, double old, double r, size_t from) {
  Ev& e = cx.eval;
  // After the message a zero divisor counts as 1, so the run continues: x /= 0 keeps x, and x %= 0
  // leaves its fractional part.
  if ((kind == '/' || kind == '%') && r == 0) {
    if (!nowarn(cx))
      report_error(cx, "Can't divide by 0: %.*s", static_cast<int>(e.cur - from), text_at(e, from));
    r = 1;
  }
  switch (kind) {
    case '*': return old * r;
    case '/': return old / r;
    case '%': return remainder_of(old, r);
    case '+': return add_snapped(old, r);
    case '-': return add_snapped(old, -r);
    case '&': return to_int32(old) & to_int32(r);
    case '^': return to_int32(old) ^ to_int32(r);
    case '|': return to_int32(old) | to_int32(r);
    case 'L': return shift(old, r, true);
    case 'R': return shift(old, r, false);
    default: return power(old, r);
  }
}

// Writes a number's full text ("%.15g", 0 too) as the current value.
void set_number_text(Context& cx, double v) {
  // Unlike numeric, this prints nonzero values at once, because the callers hand the text straight
  // to assign_var. put_text writes nothing while skipping, hence the length 0 in that case.
  char buf[48];
  size_t n = format_number(v, buf);
  put_text(cx, cx.eval.opos, std::string_view(buf, n));
  cx.eval.tlen = cx.eval.noeval ? 0 : n;
}

// comma_list: assignment { "," assignment }
double comma_list(Context& cx) {
  Ev& e = cx.eval;
  // Each item is built at the same output position, so a later one replaces the text of the one
  // before and the last item's number and text remain.
  double v = assignment(cx);
  for (;;) {
    skip_ws(e);
    if (cur(e) != ',') return v;
    ++e.cur;
    v = assignment(cx);
  }
}

// assignment: target assign-op assignment | conditional
double assignment(Context& cx) {
  Depth depth(cx);
  Ev& e = cx.eval;
  skip_ws(e);
  size_t from = e.cur;
  // This is a lookahead only: the cursor moves past the name when an assignment operator follows
  // it; otherwise conditional parses the same name again as an operand. The recursion for the
  // right side makes a = b = 3 group from the right.
  size_t name_end = target_end(cx, e, from);
  if (name_end) {
    size_t p = skip_blanks(e.text, name_end);
    char kind;
    size_t n = assign_op(e, p, &kind);
    if (n) {
      std::string_view target = e.text.substr(from, name_end - from);
      e.cur = p + n;
      if (e.noeval) return assignment(cx);
      if (kind == '=') {
        double v = assignment(cx);
        // A nonzero computed number may still have no text, and storing an empty text deletes the
        // variable. For a = 2+3 the sum arrives as 5 with tlen 0, and finish_text writes "5"
        // before it is stored. The view into the buffer is taken afterwards, since evaluating may
        // reallocate it.
        finish_text(cx, v);
        assign_var(cx, target, std::string_view(e.out->data() + e.opos, e.tlen));
        return v;
      }
      // The old value is read before the right side runs, so side effects there do not change it:
      // with a at 1, a += (a = 5) stores 1 + 5 = 6.
      double old = read_var_number(cx, target);
      double r = assignment(cx);
      double v = compound(cx, kind, old, r, from);
      set_number_text(cx, v);
      assign_var(cx, target, std::string_view(e.out->data() + e.opos, e.tlen));
      return v;
    }
  }
  double v = conditional(cx);
  // An assignment operator still standing here follows something that is not a target, as in 3 =
  // 4. It is reported and stepped over, while the text behind it is left to the caller.
  skip_ws(e);
  char kind;
  size_t n = assign_op(e, e.cur, &kind);
  if (n) {
    if (!nowarn(cx))
      report_error(cx, "Illegal assignment: %.*s", static_cast<int>(e.cur + n - from),
                   text_at(e, from));
    e.cur += n;
  }
  return v;
}

double logical_or(Context& cx);

// conditional: logical_or [ "?" comma_list ":" conditional ]
double conditional(Context& cx) {
  Depth depth(cx);
  Ev& e = cx.eval;
  skip_ws(e);
  size_t from = e.cur;
  double c = logical_or(cx);
  skip_ws(e);
  if (cur(e) != '?') return c;
  ++e.cur;
  double v = 0;
  size_t tlen = 0;
  {
    // Both branches must be parsed to move the cursor, but the one not chosen runs under noeval
    // and leaves the output alone. The chosen length is kept aside because parsing the other
    // branch may change e.tlen: 1 ? "ab" : "xyz" ends with "ab" in the buffer and length 2.
    SkipPart part(e, c == 0);
    double m = comma_list(cx);
    if (c != 0) v = m, tlen = e.tlen;
  }
  skip_ws(e);
  if (cur(e) == ':') {
    ++e.cur;
  } else if (!nowarn(cx)) {
    report_error(cx, "Invalid expression: %.*s", through_cursor(cx, e, from), text_at(e, from));
  }
  {
    SkipPart part(e, c != 0);
    double l = conditional(cx);
    if (c == 0) v = l, tlen = e.tlen;
  }
  e.tlen = tlen;
  return v;
}

// Both short-circuit levels: the result is the deciding operand's value.
double logical_and(Context& cx);
double bit_or(Context& cx);

bool at_pair(const Ev& e, char c) { return cur(e) == c && next(e) == c; }

// logical_or: logical_and { "||" logical_and }
double logical_or(Context& cx) {
  Ev& e = cx.eval;
  double v = logical_and(cx);
  for (;;) {
    skip_ws(e);
    if (!at_pair(e, '|')) return v;
    e.cur += 2;
    // A nonzero left side decides, so 3 || 0 yields 3, not 1, and the right side is only parsed.
    // Its parse may disturb tlen, which is put back so that the left text stays the value. A zero
    // left side is replaced, so 0 || 7 yields 7.
    if (v != 0) {
      SkipPart part(e, true);
      logical_and(cx);
      e.tlen = part.saved_tlen;
    } else {
      v = logical_and(cx);
    }
  }
}

// logical_and: bit_or { "&&" bit_or }
double logical_and(Context& cx) {
  Ev& e = cx.eval;
  double v = bit_or(cx);
  for (;;) {
    skip_ws(e);
    if (!at_pair(e, '&')) return v;
    e.cur += 2;
    // Here zero decides and keeps its own text; otherwise the right operand becomes the value, so
    // 2 && 5 yields 5.
    if (v == 0) {
      SkipPart part(e, true);
      bit_or(cx);
      e.tlen = part.saved_tlen;
    } else {
      v = bit_or(cx);
    }
  }
}

double bit_xor(Context& cx);
double bit_and(Context& cx);
double comparison(Context& cx);

// An operator character that the text does not continue into another
// operator ("|" but not "||" or "|=").
bool single_op(const Ev& e, char c, const char* not_followed) {
  // strchr would also match a zero next byte against the end of the set, making an operator at the
  // end of the text look continued. The 1 stands in because it occurs in none of the sets.
  return cur(e) == c && !std::strchr(not_followed, next(e) ? next(e) : 1);
}

// One level of the bit operators: operand { op operand }.
template <double (*Operand)(Context&)>
double bit_level(Context& cx, char op, const char* not_followed) {
  Ev& e = cx.eval;
  double v = Operand(cx);
  for (;;) {
    skip_ws(e);
    if (!single_op(e, op, not_followed)) return v;
    ++e.cur;
    // The right operand may overwrite the left one's text, since only the numbers are combined.
    // The levels that compare or join texts must move opos first.
    double r = Operand(cx);
    if (e.noeval) continue;
    int32_t a = to_int32(v), b = to_int32(r);
    v = numeric(cx, op == '|' ? a | b : op == '^' ? a ^ b : a & b);
  }
}

// bit_or: bit_xor { "|" bit_xor }
double bit_or(Context& cx) { return bit_level<bit_xor>(cx, '|', "|="); }
// bit_xor: bit_and { "^" bit_and }
double bit_xor(Context& cx) { return bit_level<bit_and>(cx, '^', "="); }
// bit_and: comparison { "&" comparison }
double bit_and(Context& cx) { return bit_level<comparison>(cx, '&', "&="); }

double juxtaposition(Context& cx);

// The comparison operator at the cursor: its length, 0 none.
size_t comparison_op(const Ev& e, char* kind) {
  // The two-byte forms are tested first, so "<=" is not taken for "<". The last test rejects a
  // doubled character, which leaves "<<" and ">>" to shift_level and their "=" forms to
  // assignment. 'l' and 'g' stand for "<=" and ">=".
  unsigned char c = cur(e), d = next(e);
  if ((c == '=' || c == '!') && d == '=') return *kind = static_cast<char>(c), 2;
  if ((c == '<' || c == '>') && d == '=') return *kind = c == '<' ? 'l' : 'g', 2;
  if ((c == '<' || c == '>') && d != c) return *kind = static_cast<char>(c), 1;
  return 0;
}

// comparison: juxtaposition { ("==" | "!=" | "<" | "<=" | ">" | ">=") juxtaposition }
double comparison(Context& cx) {
  Ev& e = cx.eval;
  double v = juxtaposition(cx);
  for (;;) {
    skip_ws(e);
    char kind;
    size_t n = comparison_op(e, &kind);
    if (!n) return v;
    e.cur += n;
    // The left text stays in the output while the right one is built after it.
    size_t left_len = finish_text(cx, v);
    size_t left_pos = e.opos;
    // The right text starts one byte past the left one: with "10" at position 0 it goes to
    // position 3. Writing at opos cuts the buffer only from there on, so the left text survives.
    // opos must be back at left_pos before the result is written or the loop goes on.
    e.opos = left_pos + left_len + 1;
    double r = juxtaposition(cx);
    size_t right_len = finish_text(cx, r);
    size_t right_pos = e.opos;
    e.opos = left_pos;
    if (e.noeval) continue;
    // Ordering compares numbers only, but equality needs equal numbers and identical texts. So
    // "1.0" == 1 is false, its texts being 1.0 and 1, while 1.0 == 1 is true because both are
    // numbers printed as 1.
    double d = add_snapped(v, -r);
    bool result;
    if (kind == '=' || kind == '!') {
      bool equal = d == 0 && left_len == right_len &&
                   std::memcmp(e.out->data() + left_pos, e.out->data() + right_pos, left_len) == 0;
      result = kind == '=' ? equal : !equal;
    } else {
      result = kind == '<' ? d < 0 : kind == 'l' ? d <= 0 : kind == '>' ? d > 0 : d >= 0;
    }
    e.tlen = 0;
    v = numeric(cx, result ? 1 : 0);
  }
}

double shift_level(Context& cx);

// juxtaposition: shift_level { shift_level }  -- the texts concatenated
double juxtaposition(Context& cx) {
  Ev& e = cx.eval;
  double v = shift_level(cx);
  skip_ws(e);
  // A single operand returns here with its number and text untouched; only a real concatenation
  // pays for printing and parsing again.
  if (!cur(e) || !can_start_expression(cur(e), next(e))) return v;
  size_t first = e.opos;
  while (cur(e) && can_start_expression(cur(e), next(e))) {
    size_t before = e.cur;
    // Each finished text is left in place and opos moves behind it, so the next operand is
    // appended. For 1 (2+3) the buffer gets "1", then "5", and the number is parsed from the
    // joined "15".
    e.opos += finish_text(cx, v);
    v = shift_level(cx);
    skip_ws(e);
    // An operand can return without consuming anything, as number_literal does when it finds no
    // number; without this test the loop would not end.
    if (e.cur == before) break;
  }
  size_t total = e.opos + finish_text(cx, v) - first;
  // The position goes back before the noeval return as well, because finish_text can report a
  // leftover length while skipping and so move opos.
  e.opos = first;
  if (e.noeval) return 0;
  e.tlen = total;
  return parse_number(std::string_view(e.out->data() + first, total));
}

double additive(Context& cx);

// shift_level: additive { ("<<" | ">>") additive }
double shift_level(Context& cx) {
  Ev& e = cx.eval;
  double v = additive(cx);
  for (;;) {
    skip_ws(e);
    unsigned char c = cur(e);
    // The third byte is checked so that "<<=" and ">>=" are not split into a shift and an equals
    // sign.
    if (!((c == '<' || c == '>') && next(e) == c && at(e, e.cur + 2) != '=')) return v;
    e.cur += 2;
    double r = additive(cx);
    if (e.noeval) continue;
    v = numeric(cx, shift(v, r, c == '<'));
  }
}

double multiplicative(Context& cx);

// additive: multiplicative { ("+" | "-") multiplicative }
double additive(Context& cx) {
  Ev& e = cx.eval;
  double v = multiplicative(cx);
  for (;;) {
    skip_ws(e);
    bool plus = single_op(e, '+', "+=");
    if (!plus && !single_op(e, '-', "-=")) return v;
    ++e.cur;
    double r = multiplicative(cx);
    if (e.noeval) continue;
    v = numeric(cx, add_snapped(v, plus ? r : -r));
  }
}

double prefix(Context& cx);

// multiplicative: prefix { ("*" | "/" | "%") prefix }
double multiplicative(Context& cx) {
  Ev& e = cx.eval;
  skip_ws(e);
  size_t from = e.cur;
  double v = prefix(cx);
  for (;;) {
    skip_ws(e);
    char op = static_cast<char>(cur(e));
    // "**" is left to power_level and "*=" to assignment, as are "/=" and "%=".
    if (!(op == '*' || op == '/' || op == '%') || next(e) == '*' || next(e) == '=') return v;
    ++e.cur;
    double r = prefix(cx);
    // Skipped operands return placeholder zeros, so this must come before the zero test or an
    // unevaluated division would be reported. In evaluated code a zero divisor becomes 1: 7 / 0
    // gives 7 and 7 % 0 gives 0.
    if (e.noeval) continue;
    if (op != '*' && r == 0) {
      if (!nowarn(cx))
        report_error(cx, "Can't divide by 0: %.*s", static_cast<int>(e.cur - from),
                     text_at(e, from));
      r = 1;
    }
    v = numeric(cx, op == '*' ? v * r : op == '/' ? v / r : remainder_of(v, r));
  }
}

double power_level(Context& cx);

// prefix: ("!" | "~" | "-" | "+") prefix | power_level
double prefix(Context& cx) {
  Depth depth(cx);
  Ev& e = cx.eval;
  skip_ws(e);
  unsigned char c = cur(e), d = next(e);
  // "++" and "--" are excluded so that incdec gets them. The operand includes any "**" chain, so
  // -2 ** 2 is -(2 ** 2) = -4.
  bool is_prefix = (c == '!' && d != '=') || (c == '~') ||
                   ((c == '-' || c == '+') && d != c && d != '=');
  if (!is_prefix) return power_level(cx);
  ++e.cur;
  double v = prefix(cx);
  if (e.noeval) return 0;
  switch (c) {
    case '!': return numeric(cx, v == 0 ? 1 : 0);
    case '~': return numeric(cx, ~to_int32(v));
    case '-': return numeric(cx, -v);
    // Unary plus returns the operand with its text unchanged, so +"007" is still the text 007.
    default: return v;
  }
}

double incdec(Context& cx);

// power_level: incdec { "**" incdec }
double power_level(Context& cx) {
  Ev& e = cx.eval;
  double v = incdec(cx);
  // The loop groups from the left: 2 ** 3 ** 2 is 8 ** 2 = 64.
  for (;;) {
    skip_ws(e);
    if (!(at_pair(e, '*') && at(e, e.cur + 2) != '=')) return v;
    e.cur += 2;
    double r = incdec(cx);
    v = numeric(cx, e.noeval ? 0 : power(v, r));
  }
}

// Stores old +/- 1 into the variable named by the operand's source text.
double step_var(Context& cx, size_t operand, size_t operand_end, double old, bool up) {
  Ev& e = cx.eval;
  double v = old + (up ? 1 : -1);
  // The new number is formatted at the output position and stored from there, so it replaces
  // whatever text the operand had. incdec has to save that text first for the postfix form.
  set_number_text(cx, v);
  assign_var(cx, e.text.substr(operand, operand_end - operand),
             std::string_view(e.out->data() + e.opos, e.tlen));
  return v;
}

// incdec: ("++" | "--") primary | primary [ "++" | "--" ]
double incdec(Context& cx) {
  Ev& e = cx.eval;
  skip_ws(e);
  size_t op_start = e.cur;
  unsigned char c = cur(e);
  if ((c == '+' || c == '-') && next(e) == c) {
    e.cur += 2;
    skip_ws(e);
    // The operand's place in the source is remembered because primary returns only a value;
    // step_var needs the name to store the result.
    size_t operand = e.cur;
    double v = primary(cx);
    if (!target_end(cx, e, operand)) {
      if (!nowarn(cx))
        report_error(cx, "Illegal assignment: %.*s", static_cast<int>(e.cur - op_start),
                     text_at(e, op_start));
      return v;
    }
    if (e.noeval) return v;
    return step_var(cx, operand, e.cur, v, c == '+');
  }
  size_t operand = e.cur;
  double v = primary(cx);
  // The end is taken before blanks and the operator are passed, so that the name given to step_var
  // contains neither.
  size_t operand_end = e.cur;
  size_t p = skip_blanks(e.text, e.cur);
  c = at(e, p);
  if (!((c == '+' || c == '-') && at(e, p + 1) == c)) return v;
  e.cur = p + 2;
  if (!target_end(cx, e, operand)) {
    if (!nowarn(cx))
      report_error(cx, "Illegal assignment: %.*s", static_cast<int>(e.cur - operand),
                   text_at(e, operand));
    return v;
  }
  if (e.noeval) return v;
  // The postfix form yields the old value with its text.
  size_t old_len = finish_text(cx, v);
  // This must be a copy, since step_var writes the new number over the same bytes. With x holding
  // 007, x++ stores 8 but yields 007.
  std::string old_text(e.out->data() + e.opos, old_len);
  step_var(cx, operand, operand_end, v, c == '+');
  put_text(cx, e.opos, old_text);
  e.tlen = old_len;
  return v;
}

// ---- primaries ----

// The value of a text written at the output position.
double text_value(Context& cx) {
  Ev& e = cx.eval;
  if (e.noeval) return 0;
  return parse_number(std::string_view(e.out->data() + e.opos, e.tlen));
}

// Copies the bytes of a quoted literal up to the closing quote, decoding
// escapes.  Returns false when the text ended first.
bool read_literal(Context& cx, char quote, std::string& out) {
  Ev& e = cx.eval;
  for (;;) {
    unsigned char c = cur(e);
    if (c == 0) return false;
    if (c == static_cast<unsigned char>(quote)) {
      ++e.cur;
      return true;
    }
    if (c == '\\') {
      e.cur = decode_escape(cx, e.text, e.cur + 1, out);
      continue;
    }
    // A two-byte character is taken whole, because in Shift-JIS its second byte can equal a
    // backslash and would otherwise start an escape.
    size_t n = char_len(cx, e, e.cur);
    if (!e.noeval) out.append(e.text.data() + e.cur, n);
    e.cur += n;
  }
}

double group(Context& cx) {
  Ev& e = cx.eval;
  size_t opener = e.cur;
  unsigned char close = cur(e) == '(' ? ')' : ']';
  ++e.cur;
  skip_ws(e);
  double v = 0;
  // An empty group leaves the number 0 with an empty text, since primary has cleared tlen and
  // finish_text does not print a zero.
  if (cur(e) != ')' && cur(e) != ']') v = comma_list(cx);
  skip_ws(e);
  if (cur(e) == close) {
    ++e.cur;
    e.unterminated = false;
    return v;
  }
  if (!nowarn(cx))
    report_error(cx, "'%c' expected: %.*s", close, static_cast<int>(e.cur - opener),
                 text_at(e, opener));
  // Recovery after a missing or wrong closer: the rest is parsed up to the next closer of either
  // kind, which is then consumed. For (1] the loop is not entered, the "]" is passed and the value
  // is 1. The check at the end of each round forces at least one character of progress.
  while (cur(e) != ')' && cur(e) != ']' && cur(e) != 0) {
    size_t before = e.cur;
    if (!can_start_expression(cur(e), next(e))) e.cur += char_len(cx, e, e.cur);
    if (cur(e) != ')' && cur(e) != ']' && cur(e) != 0) v = comma_list(cx);
    skip_ws(e);
    if (e.cur == before) e.cur += char_len(cx, e, e.cur);
  }
  if (cur(e) == 0) {
    e.unterminated = true;
  } else {
    ++e.cur;
    e.unterminated = false;
  }
  return v;
}

double template_text(Context& cx) {
  Ev& e = cx.eval;
  size_t end = 0;
  // The expander gets the text behind the brace and reports an index relative to that, so the
  // brace itself is added when the cursor moves.
  size_t n = expand_into(cx, true, e.text.substr(e.cur + 1), *e.out, e.opos, &end);
  e.cur += 1 + end;
  e.tlen = e.noeval ? 0 : n;
  return text_value(cx);
}

double string_literal(Context& cx) {
  Ev& e = cx.eval;
  size_t opener = e.cur;
  std::string& out = *e.out;
  // read_literal appends to the end of the buffer, so anything left behind opos must be cut off
  // first.
  if (!e.noeval) out.resize(e.opos);
  for (;;) {
    ++e.cur;
    if (!read_literal(cx, '"', out)) {
      e.unterminated = true;
      if (!nowarn(cx)) {
        // The message takes the text with a plain %s, which needs a terminated copy; a string_view
        // gives no terminator.
        std::string rest(e.text.substr(opener));
        report_error(cx, "'\"' expected: %s", rest.c_str());
      }
      break;
    }
    // Back-to-back literals form one.
    if (cur(e) != '"') {
      e.unterminated = false;
      break;
    }
  }
  if (e.noeval) return 0;
  check_room(cx, out.size());
  e.tlen = out.size() - e.opos;
  return text_value(cx);
}

double char_literal(Context& cx) {
  Ev& e = cx.eval;
  size_t opener = e.cur;
  std::string& out = *e.out;
  if (!e.noeval) out.resize(e.opos);
  ++e.cur;
  if (!read_literal(cx, '\'', out)) {
    e.unterminated = true;
    if (!nowarn(cx)) {
      std::string rest(e.text.substr(opener));
      report_error(cx, "\"'\" expected: %s", rest.c_str());
    }
  } else {
    e.unterminated = false;
  }
  if (e.noeval) return 0;
  double v = 0;
  // The bytes are collected in the output and then read as base-256 digits: 'AB' is 65 * 256 + 66
  // = 16706. Clearing tlen discards them as text, so the value prints as its number.
  for (size_t i = e.opos; i < out.size(); ++i) v = v * 256 + static_cast<unsigned char>(out[i]);
  e.tlen = 0;
  return numeric(cx, v);
}

double quoted_source(Context& cx) {
  Ev& e = cx.eval;
  ++e.cur;
  std::string_view rest = e.text.substr(e.cur);
  size_t from = skip_blanks(rest, 0);
  size_t end = scan_expression(cx, rest, EvalMode::kPrimary, ScanErrors::kSilentNone);
  e.cur += end;
  if (end < from) end = from;
  put_text(cx, e.opos, rest.substr(from, end - from));
  e.tlen = e.noeval ? 0 : end - from;
  return text_value(cx);
}

double name_primary(Context& cx) {
  Ev& e = cx.eval;
  size_t from = e.cur;
  size_t end = scan_jname(e.text, from, cx.fmt.nkflag);
  std::string_view name = e.text.substr(from, end - from);
  e.cur = end;
  // The opener must follow the name directly. With a blank between, the name is read as a variable
  // and juxtaposition joins the two values.
  if (is_arg_opener(cur(e))) {
    double number = 0;
    size_t after = 0;
    size_t n = call_function(cx, name, e.text.substr(end), *e.out, e.opos, &number, &after);
    // The cursor moves before the noeval return, since a skipped call must still be passed over. A
    // numeric result comes back with an empty text, so number is used when n is 0; otherwise the
    // value is parsed from the text.
    e.cur = end + after;
    if (e.noeval) return 0;
    e.tlen = n;
    return n == 0 && number != 0 ? number : text_value(cx);
  }
  if (e.noeval) return 0;
  std::string& out = *e.out;
  out.resize(e.opos);
  double number = 0;
  e.tlen = read_var(cx, name, out, &number);
  check_room(cx, out.size());
  e.unterminated = false;
  return number;
}

double system_primary(Context& cx) {
  Ev& e = cx.eval;
  size_t from = e.cur;
  ++e.cur;
  unsigned char c = cur(e);
  // A period without a name is consumed and counts as 0 with an empty text.
  if (!(is_alpha_byte(c) || c == '_' || c == '$')) return 0;
  e.cur = scan_name(e.text, e.cur);
  e.unterminated = false;
  if (e.noeval) return 0;
  double v = read_var_number(cx, e.text.substr(from, e.cur - from));
  return numeric(cx, v);
}

double number_literal(Context& cx, size_t primary_start) {
  Ev& e = cx.eval;
  size_t len = 0;
  double v = parse_number(e.text.substr(e.cur), &len);
  // Nothing is consumed here, so the loops that call down to this point need their own progress
  // checks.
  if (len == 0) {
    if (!nowarn(cx))
      report_error(cx, "Invalid expression: %.*s", through_cursor(cx, e, e.start),
                   text_at(e, e.start));
    return 0;
  }
  e.cur += len;
  unsigned char c = cur(e);
  // Letters, digits or a second period right behind a number spoil it: 12ab is passed as a whole,
  // reported and counted as 0.
  if (c == '.' || is_alnum_byte(c)) {
    ++e.cur;
    while (is_alnum_byte(cur(e))) ++e.cur;
    if (!nowarn(cx))
      report_error(cx, "Illegal number: %.*s", static_cast<int>(e.cur - primary_start),
                   text_at(e, primary_start));
    return 0;
  }
  e.unterminated = false;
  if (e.noeval) return 0;
  return numeric(cx, v);
}

// primary: group | template | literal | quoted source | name | call |
//          system variable | number
double primary(Context& cx) {
  Ev& e = cx.eval;
  skip_ws(e);
  while (cur(e) == '@') {
    ++e.cur;
    skip_ws(e);
  }
  size_t from = e.cur;
  // The length left by an earlier operand must not pass for this one's text; several primaries
  // return without setting tlen.
  if (!e.noeval) e.tlen = 0;
  unsigned char c = cur(e);
  switch (c) {
    case '(':
    case '[': return group(cx);
    case '{': return template_text(cx);
    case '"': return string_literal(cx);
    case '\'': return char_literal(cx);
    case '`': return quoted_source(cx);
    default: break;
  }
  if (is_alpha_byte(c) || c == '_' || c == '$' || c >= 0x80) return name_primary(cx);
  if (c == '.' && !is_digit_byte(next(e))) return system_primary(cx);
  return number_literal(cx, from);
}

// Saves the saved fields of the evaluation state and puts them back.
struct SaveEval {
  // The destructor also runs when an exception passes, so text and out do not stay pointed at a
  // nested evaluation's buffers. last, unterminated and depth are left out; the first two carry
  // results to the caller.
  Ev& e;
  std::string_view text;
  size_t cur, start, opos, tlen, limit_bytes;
  std::string* out;
  bool noeval;
  explicit SaveEval(Ev& ev)
      : e(ev), text(ev.text), cur(ev.cur), start(ev.start), opos(ev.opos), tlen(ev.tlen),
        limit_bytes(ev.limit_bytes), out(ev.out), noeval(ev.noeval) {}
  ~SaveEval() {
    e.text = text;
    e.cur = cur;
    e.start = start;
    e.opos = opos;
    e.tlen = tlen;
    e.limit_bytes = limit_bytes;
    e.out = out;
    e.noeval = noeval;
  }
  SaveEval(const SaveEval&) = delete;
  SaveEval& operator=(const SaveEval&) = delete;
};

}  // namespace

// A size of zero or less becomes 1, and as a result must be shorter than the limit, only an empty
// one then passes.
size_t eval_limit(const Context& cx) { return cx.fmt.besize > 0 ? cx.fmt.besize : 1; }

void put_text(Context& cx, size_t pos, std::string_view bytes) {
  Ev& e = cx.eval;
  if (e.noeval) return;
  check_room(cx, pos + bytes.size());
  // Bytes before pos are kept and everything behind is dropped; this lets partial results stack up
  // in one buffer. The argument must not point into that buffer, which is cut and may move before
  // the append.
  e.out->resize(pos);
  e.out->append(bytes);
}

void check_room(Context& cx, size_t bytes) {
  // Working space may exceed the result limit, since operands are held side by side; check_result
  // applies the real limit at the end. A limit of 1000 gives 64000, raised to 1048576; 20000 gives
  // 1280000.
  size_t cap = cx.eval.limit_bytes * 64;
  if (cap < (1u << 20)) cap = 1u << 20;
  if (bytes > cap) fatal_error(cx, "Eval buffer over");
}

void check_result(Context& cx, size_t len, size_t limit_bytes) {
  if (!cx.eval.noeval && len >= limit_bytes) fatal_error(cx, "Eval buffer over");
}

size_t finish_text(Context& cx, double v) {
  Ev& e = cx.eval;
  // Zero with an empty text is left empty, because it is the value of an empty string. A computed
  // zero already got its "0" from numeric_result, so 3-3 prints 0 while "" prints nothing.
  if (e.tlen == 0 && v != 0 && !e.noeval) set_number_text(cx, v);
  return e.tlen;
}

void numeric_result(Context& cx, double v) {
  Ev& e = cx.eval;
  if (e.noeval) return;
  if (v == 0) {
    put_text(cx, e.opos, "0");
    e.tlen = 1;
  } else {
    e.tlen = 0;
  }
}

size_t eval_into(Context& cx, EvalMode mode, std::string_view text, std::string& out, size_t base,
                 size_t limit_bytes, size_t* end) {
  Depth depth(cx);
  Ev& e = cx.eval;
  SaveEval saved(e);
  e.text = text;
  e.cur = skip_blanks(text, 0);
  e.start = e.cur;
  e.out = &out;
  e.limit_bytes = limit_bytes;
  e.opos = base;
  e.tlen = 0;
  if (!e.noeval) out.resize(base);
  double v = 0;
  if (can_start_expression(cur(e), next(e))) {
    switch (mode) {
      case EvalMode::kCommaList: v = comma_list(cx); break;
      case EvalMode::kAssignment: v = assignment(cx); break;
      case EvalMode::kPrimary: v = primary(cx); break;
    }
  }
  e.last = v;
  size_t len = finish_text(cx, v);
  if (end) {
    *end = trim_right(text, e.start, e.cur);
  } else {
    skip_ws(e);
    if (cur(e) != 0 && cur(e) != ';' && !nowarn(cx))
      report_error(cx, "Invalid expression: %.*s", through_cursor(cx, e, 0), text.data());
  }
  check_result(cx, len, limit_bytes);
  if (!e.noeval) out.resize(base + len);
  return len;
}

size_t eval_expression(Context& cx, EvalMode mode, std::string_view text, std::string& out,
                       size_t* end, size_t limit_bytes) {
  return eval_into(cx, mode, text, out, 0, limit_bytes ? limit_bytes : eval_limit(cx), end);
}

std::string eval_alloc(Context& cx, EvalMode mode, std::string_view text, size_t* end) {
  std::string out;
  eval_into(cx, mode, text, out, 0, eval_limit(cx), end);
  return out;
}

double eval_number(Context& cx, EvalMode mode, std::string_view text, size_t* end) {
  eval_alloc(cx, mode, text, end);
  return cx.eval.last;
}

bool plain_number(Context& cx, std::string_view text, double* v) {
  Ev& e = cx.eval;
  // The evaluation of such a text reads one number literal and keeps only
  // the last result and the end flag of its primary; its text (the digits
  // themselves, no leading zero) must fit the evaluation buffer.
  constexpr size_t kMaxDigits = 4;
  if (!fast_layers(cx) || e.noeval || e.depth != 0 || text.empty() || text.size() > kMaxDigits ||
      text.size() >= eval_limit(cx) || (text[0] == '0' && text.size() > 1))
    return false;
  int n = 0;
  for (char c : text) {
    if (!is_digit_byte(static_cast<unsigned char>(c))) return false;
    n = n * 10 + (c - '0');
  }
  e.last = n;
  e.unterminated = false;
  *v = n;
  return true;
}

// What one scan of a text found.  A scan computes nothing and changes
// nothing, so the same text scanned again within the outermost scan ends
// at the same place; remembering it keeps a scan linear where a primary
// that consumes nothing (a quoted source before a malformed primary) has
// its text scanned once more by the caller, at every level of nesting.
struct ScanMemo {
  std::string_view whole;  // the outermost scan's text; entries lie within it
  struct Found {
    size_t end;
    bool unterminated;
    double last;
    int rise;  // nesting the scan went below its own entry
  };
  std::map<std::tuple<const char*, size_t, EvalMode, int16_t>, Found> found;

  bool covers(std::string_view t) const {
    return t.data() >= whole.data() && t.data() + t.size() <= whole.data() + whole.size();
  }
};

namespace {

// Scans text (white space already skipped) with noeval and nowarn set:
// from the memo when this text was scanned before within the outermost
// scan and the nesting it needs is still free, else by the evaluator.
size_t scan_text(Context& cx, std::string_view text, EvalMode mode) {
  Ev& e = cx.eval;
  ScanMemo* memo = e.scan_memo;
  auto key = std::make_tuple(text.data(), text.size(), mode, cx.fmt.nowarn);
  if (memo && memo->covers(text)) {
    auto it = memo->found.find(key);
    if (it != memo->found.end() && e.depth + it->second.rise <= kMaxEvalDepth) {
      e.unterminated = it->second.unterminated;
      e.last = it->second.last;
      return it->second.end;
    }
  }
  int entry = e.depth;
  int saved_peak = e.depth_peak;
  e.depth_peak = entry;
  size_t end = 0;
  std::string none;
  try {
    eval_into(cx, mode, text, none, 0, eval_limit(cx), &end);
  } catch (...) {
    e.depth_peak = std::max(saved_peak, e.depth_peak);
    throw;
  }
  int rise = e.depth_peak - entry;
  e.depth_peak = std::max(saved_peak, e.depth_peak);
  if (memo && memo->covers(text)) memo->found[key] = {end, e.unterminated, e.last, rise};
  return end;
}

}  // namespace

size_t scan_expression(Context& cx, std::string_view text, EvalMode mode, ScanErrors errors) {
  Ev& e = cx.eval;
  bool saved_noeval = e.noeval;
  int16_t saved_nowarn = cx.fmt.nowarn;
  size_t from = skip_blanks(text, 0);
  // The outermost scan owns the memo for its length.
  ScanMemo memo;
  ScanMemo* saved_memo = e.scan_memo;
  if (!saved_memo) {
    memo.whole = text;
    e.scan_memo = &memo;
  }
  e.noeval = true;
  if (errors != ScanErrors::kReport) cx.fmt.nowarn = 1;
  e.unterminated = false;
  size_t end = 0;
  try {
    end = scan_text(cx, text.substr(from), mode);
  } catch (...) {
    e.noeval = saved_noeval;
    cx.fmt.nowarn = saved_nowarn;
    e.scan_memo = saved_memo;
    throw;
  }
  end += from;
  if (e.unterminated || end == from) {
    if (errors == ScanErrors::kSilentNone) end = 0;
    if (errors == ScanErrors::kSilentOneChar)
      end = from + (sj_byte(text, from) ? sj_char_at(text, from, cx.fmt.nkflag).len : 0);
  }
  e.noeval = saved_noeval;
  cx.fmt.nowarn = saved_nowarn;
  e.scan_memo = saved_memo;
  return end;
}

std::string eval_comma_list(Context& cx, std::string_view text) {
  return eval_alloc(cx, EvalMode::kCommaList, text);
}

bool is_arg_opener(unsigned char c) {
  return c && std::strchr("({\"'@`[", c) != nullptr;
}

bool can_start_expression(unsigned char c, unsigned char next_byte) {
  if (c >= 0x80 || is_alnum_byte(c) || c == '_' || c == '$' || is_arg_opener(c)) return true;
  // The "=" test keeps "!=", "+=" and "-=" from looking like a new operand; without it
  // juxtaposition would try to join a and != b.
  return c && std::strchr("-!~+.", c) && next_byte != '=';
}
