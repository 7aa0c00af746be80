// Number and machine-access built-in functions: integer parts, rounding,
// absolute value, random numbers (int trunc round abs rand srand), and the
// access to the emulated real-mode machine of system/machine.h (peek peekb
// poke pokeb peekstr pokestr ioport ioportb int86x segread varadr).
// Number handlers return their result; text handlers append to out and
// return 0.  Wrong argument counts make the machine functions do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "builtins/table.h"

struct RandomState;

double bi_int(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_trunc(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_round(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_abs(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_rand(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_srand(Context& cx, const BuiltinArgs& a, std::string& out);

double bi_peek(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_peekb(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_poke(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_pokeb(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_peekstr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_pokestr(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_ioport(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_ioportb(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_int86x(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_segread(Context& cx, const BuiltinArgs& a, std::string& out);
double bi_varadr(Context& cx, const BuiltinArgs& a, std::string& out);

// Pure pieces, for tests.
// Rounds halfway cases to the even neighbour.
double round_half_even(double x);
// x truncated toward zero without a range limit.
double truncate_number(double x);
// Seeds the generator with the low 16 bits of seed.
void seed_random(RandomState& r, uint32_t seed);
// The next 15-bit value 0..32767.
int next_random(RandomState& r);
