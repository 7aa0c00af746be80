// Number and machine-access built-in functions.
#include "builtins/number_builtins.h"

#include <cmath>

#include "core/context.h"
#include "expr/value.h"
#include "expr/variables.h"
#include "sjis/sjis.h"
#include "builtins/machine.h"

namespace {

// Addresses, ports and values pass through doubles; the low bits of the
// truncated number are what reaches the machine.
uint32_t far_arg(double d) { return far_from_bits(to_int32(d)); }
// The step through to_int32 matters, as a direct cast of a double out of range is undefined. 70000
// becomes 4464 (0x1170), and -1 becomes 0xFF in byte_arg.
uint16_t word_arg(double d) { return static_cast<uint16_t>(to_int32(d)); }
uint8_t byte_arg(double d) { return static_cast<uint8_t>(to_int32(d)); }

// A far address as the number an expression sees: signed 32 bits.
void put_address(std::string& out, uint32_t far) {
  // Addresses from segment 0x8000 up come out negative; far_arg takes such a number back by its
  // low bits.
  out += format_number(static_cast<double>(static_cast<int32_t>(far)));
}

// A result of n more bytes must fit the evaluation buffer.
void check_room(Context& cx, const std::string& out, size_t n) {
  // A limit_bytes of 0 stands for 65536.
  const size_t limit = cx.eval.limit_bytes ? cx.eval.limit_bytes : size_t{1} << 16;
  // n is compared alone first, so the sum can't wrap round. A result that would fill the buffer to
  // the last byte is refused too.
  if (n >= limit || out.size() + n >= limit) fatal_error(cx, "Eval buffer over");
}

void ensure_seeded(Context& cx) {
  RandomState& r = cx.builtins.random;
  // Only the first rand seeds from the clock; both that and srand clear seed_pending.
  if (!r.seed_pending) return;
  seed_random(r, static_cast<uint32_t>(cx.sys.now()));
}

}  // namespace

// --- numbers -------------------------------------------------------------------

double round_half_even(double x) {
  // Adding a half and taking the floor rounds halves up. When t is whole, x was halfway, and an
  // odd result steps down: 2.5 gives 3, then 2, while 3.5 gives 4 and stays. For -3.5 the floor is
  // -3 and fmod gives -1, so the test is for nonzero and the result is -4.
  const double t = x + 0.5;
  double r = std::floor(t);
  if (r == t && std::fmod(r, 2.0) != 0) r -= 1;
  return r;
}

double truncate_number(double x) { return x < 0 ? std::ceil(x) : std::floor(x); }

void seed_random(RandomState& r, uint32_t seed) {
  // Just the start value is cut to 16 bits; next_random then uses all 32 bits of the state.
  r.seed = seed & 0xFFFF;
  r.seed_pending = false;
}

int next_random(RandomState& r) {
  // The unsigned arithmetic wraps modulo 2 to the 32nd, and bits 16 to 30 are the result. Seed 1
  // gives the state 2745024 and the value 41.
  r.seed = r.seed * 214013u + 2531011u;
  return static_cast<int>(r.seed >> 16 & 0x7FFF);
}

double bi_int(Context&, const BuiltinArgs& a, std::string&) { return to_int32(a.num1); }

double bi_trunc(Context&, const BuiltinArgs& a, std::string&) { return truncate_number(a.num1); }

double bi_round(Context&, const BuiltinArgs& a, std::string&) { return round_half_even(a.num1); }

double bi_abs(Context&, const BuiltinArgs& a, std::string&) { return std::fabs(a.num1); }

double bi_rand(Context& cx, const BuiltinArgs& a, std::string&) {
  ensure_seeded(cx);
  RandomState& r = cx.builtins.random;
  if (a.nargs > 0) {
    // The product is taken in 32 bits, as a long multiplication would.
    const int64_t n = to_int32(a.num1);
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(next_random(r) * n));
    return product / 32768;
  }
  const double r1 = next_random(r);
  const double r2 = next_random(r);
  const double r3 = next_random(r);
  return std::ldexp(r1, -30) + std::ldexp(r2, -45) + std::ldexp(r3, -15);
}

double bi_srand(Context& cx, const BuiltinArgs& a, std::string&) {
  const uint32_t seed =
      a.nargs > 0 ? static_cast<uint32_t>(to_int32(a.num1)) : static_cast<uint32_t>(cx.sys.now());
  seed_random(cx.builtins.random, seed);
  return 0;
}

// --- memory ---------------------------------------------------------------------

double bi_peek(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs != 1) return 0;
  return read_word(cx.machine, far_arg(a.num1));
}

double bi_peekb(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs != 1) return 0;
  return read_byte(cx.machine, far_arg(a.num1));
}

double bi_poke(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs == 2) write_word(cx.machine, far_arg(a.num1), word_arg(a.num2));
  return 0;
}

double bi_pokeb(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs == 2) write_byte(cx.machine, far_arg(a.num1), byte_arg(a.num2));
  return 0;
}

double bi_peekstr(Context& cx, const BuiltinArgs& a, std::string& out) {
  if (a.nargs == 0) return 0;
  const uint32_t far = far_arg(a.num1);
  size_t n;
  if (a.nargs == 1) {
    // One character: a lead byte takes its trail byte along.
    const unsigned char b0 = read_byte(cx.machine, far, 0);
    const unsigned char b1 = read_byte(cx.machine, far, 1);
    n = !cx.fmt.nkflag && is_lead(b0) && is_trail(b1) ? 2 : 1;
  } else {
    const int32_t count = to_int32(a.num2);
    n = count > 0 ? static_cast<size_t>(count) : 0;
  }
  check_room(cx, out, n);
  out += read_bytes(cx.machine, far, n);
  return 0;
}

double bi_pokestr(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs == 2) write_bytes(cx.machine, far_arg(parse_number(a.text1)), a.text2);
  return 0;
}

// --- ports --------------------------------------------------------------------

double bi_ioport(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs == 0) return 0;
  const uint16_t port = word_arg(a.num1);
  if (a.nargs == 1) return read_port_word(cx.machine, port);
  const uint16_t value = word_arg(a.num2);
  write_port_word(cx.machine, port, value);
  return value;
}

double bi_ioportb(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs == 0) return 0;
  const uint16_t port = word_arg(a.num1);
  if (a.nargs == 1) return read_port_byte(cx.machine, port);
  const uint8_t value = byte_arg(a.num2);
  write_port_byte(cx.machine, port, value);
  return value;
}

// --- interrupts and registers ---------------------------------------------------

double bi_int86x(Context& cx, const BuiltinArgs& a, std::string&) {
  if (a.nargs != 1) return 0;
  std::tm now = time_fields(cx, 2);
  software_interrupt(cx.machine, byte_arg(a.num1), cx.eval.regs, now);
  return 0;
}

double bi_segread(Context& cx, const BuiltinArgs&, std::string&) {
  read_segments(cx.eval.regs);
  return 0;
}

double bi_varadr(Context& cx, const BuiltinArgs& a, std::string& out) {
  std::string_view name = a.text1.substr(0, sj_strlen(a.text1));
  if (name.size() > kMaxVarName) name = name.substr(0, kMaxVarName);
  std::string_view text = name.empty() ? std::string_view() : get_user_var(cx, name);
  const uint32_t far =
      text.empty() ? make_far(kDataSegment, 0) : copy_variable(cx.machine, name, text);
  if (a.nargs >= 2) {
    const uint16_t segment = static_cast<uint16_t>(far >> 16);
    if (a.int1 & 1) cx.eval.regs[kRegDs] = segment;
    if (a.int1 & 2) cx.eval.regs[kRegEs] = segment;
  }
  put_address(out, far);
  return 0;
}
