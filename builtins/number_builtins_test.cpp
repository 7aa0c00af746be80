#include "builtins/number_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "builtins/file_builtins.h"
#include "core/context.h"
#include "expr/variables.h"
#include "builtins/machine.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace {

// Each pair is input and expected result. At 1e20 the added half is lost in the double, and the
// number comes back unchanged.
TEST(NumberBuiltins, RoundHalvesToEven) {
  const double cases[][2] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {-2.6, -3},
      {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2}, {7, 7}, {1e20, 1e20},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c[0]), c[1]) << c[0];
}

TEST(NumberBuiltins, TruncateHasNoRangeLimit) {
  EXPECT_EQ(truncate_number(-3.7), -3);
  EXPECT_EQ(truncate_number(3.7), 3);
  EXPECT_EQ(truncate_number(1e20), 1e20);
  EXPECT_EQ(truncate_number(-1e20), -1e20);
}

TEST(NumberBuiltins, RandomSequencesRepeatAfterSeeding) {
  RandomState a, b;
  seed_random(a, 1);
  seed_random(b, 0x10001);  // only the low 16 bits count
  // Both generators must stay in step through all the draws, not just agree on the first.
  for (int i = 0; i < 100; ++i) {
    int r = next_random(a);
    EXPECT_EQ(r, next_random(b));
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
  }
  EXPECT_FALSE(a.seed_pending);
}

class MachineBuiltins : public ::testing::Test, public TestRun {
 protected:
  MachineBuiltins() {
    cx.eval.limit_bytes = 1024;
  }
  double call(BuiltinHandler fn, int nargs, double n1 = 0, double n2 = 0, std::string* text = nullptr,
              std::string_view t1 = {}, std::string_view t2 = {}) {
    BuiltinArgs a;
    a.num1 = n1;
    a.num2 = n2;
    a.int1 = int16_arg(n1);
    a.int2 = int16_arg(n2);
    a.text1 = t1;
    a.text2 = t2;
    a.nargs = nargs;
    std::string out;
    double r = fn(cx, a, out);
    if (text) *text = out;
    return r;
  }
  static int int16_arg(double d) { return d >= -32767 && d <= 32767 ? static_cast<int>(d) : 0; }
};

TEST_F(MachineBuiltins, RandWithoutSrandSeedsFromTheClock) {
  sys.clock = 12345;
  double r = call(bi_rand, 1, 6);
  RandomState ref;
  seed_random(ref, 12345);
  // Agrees only if the handler seeded from the clock and drew exactly once.
  EXPECT_EQ(r, next_random(ref) * 6 / 32768);
  double f = call(bi_rand, 0);
  EXPECT_GE(f, 0);
  EXPECT_LT(f, 1);
}

// Seed 3 draws 48, and 48 * 2000000000 is 96000000000. Its low 32 bits are 1510719488, which
// divided by 32768 gives 46103.
TEST_F(MachineBuiltins, RandProductIsThirtyTwoBits) {
  call(bi_srand, 1, 3);
  RandomState ref;
  seed_random(ref, 3);
  int r = next_random(ref);
  const double n = 2000000000;
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(r) * 2000000000));
  EXPECT_EQ(call(bi_rand, 1, n), product / 32768);
}

// 70000 is 0x11170, so the word 0x1170 is stored with its low byte 0x70 first. Writing -1 as a
// byte replaces that one with 0xFF, which leaves 0x11FF.
TEST_F(MachineBuiltins, PokeAndPeekRoundTripModulo65536) {
  call(bi_poke, 2, 0x12340010, 70000);
  EXPECT_EQ(call(bi_peek, 1, 0x12340010), 70000 % 65536);
  EXPECT_EQ(call(bi_peekb, 1, 0x12340010), 0x70);
  call(bi_pokeb, 2, 0x12340010, -1);
  EXPECT_EQ(call(bi_peek, 1, 0x12340010), 0x11FF);
  EXPECT_EQ(call(bi_peek, 1, -1), 0);  // 0xFFFF:FFFF, still inside the memory
}

TEST_F(MachineBuiltins, WrongArgumentCountsDoNothing) {
  call(bi_poke, 1, 0x20);
  call(bi_pokeb, 1, 0x20);
  EXPECT_EQ(call(bi_peek, 0), 0);
  EXPECT_EQ(call(bi_peek, 2, 0x20, 1), 0);
  EXPECT_EQ(call(bi_peekb, 0), 0);
  std::string text = "x";
  call(bi_peekstr, 0, 0, 0, &text);
  EXPECT_EQ(text, "");
  call(bi_pokestr, 1, 0, 0, nullptr, "32");
  EXPECT_EQ(call(bi_ioport, 0), 0);
  cx.eval.regs[kRegAx] = 0x3000;
  call(bi_int86x, 0);
  EXPECT_EQ(cx.eval.regs[kRegAx], 0x3000);
  // Empty memory shows that none of the refused calls, writes or reads, reached the machine.
  EXPECT_TRUE(cx.machine.memory.empty());
}

// The address 65536 is segment 1, offset 0. Without nkflag one character means both bytes of the
// pair; with it, just the first. An explicit count ignores pairs and may start on a trail byte.
TEST_F(MachineBuiltins, PeekstrTakesAPairWhole) {
  call(bi_pokestr, 2, 0, 0, nullptr, "65536", "\x82\xa0z");
  std::string text;
  call(bi_peekstr, 1, 65536, 0, &text);
  EXPECT_EQ(text, "\x82\xa0");
  cx.fmt.nkflag = 1;
  call(bi_peekstr, 1, 65536, 0, &text);
  EXPECT_EQ(text, "\x82");
  call(bi_peekstr, 2, 65537, 2, &text);
  EXPECT_EQ(text, "\xa0z");
}

TEST_F(MachineBuiltins, PeekstrBeyondTheBufferIsFatal) {
  std::string text;
  // 5000 bytes exceed the 1024 set by the fixture.
  EXPECT_THROW(call(bi_peekstr, 2, 0, 5000, &text), EndRun);
}

TEST_F(MachineBuiltins, VaradrPointsAtTheVariableText) {
  set_user_var(cx, "x", "abc");
  std::string text;
  // The value 1 selects DS alone, so ES must still be 0 below; the later call with 2 loads ES.
  call(bi_varadr, 2, 1, 0, &text, "x");
  const double far = std::stod(text);
  EXPECT_EQ(cx.eval.regs[kRegDs], kDataSegment);
  EXPECT_EQ(cx.eval.regs[kRegEs], 0);
  std::string got;
  call(bi_peekstr, 2, far, 3, &got);
  EXPECT_EQ(got, "abc");
  call(bi_varadr, 2, 2, 0, &text, "x");
  EXPECT_EQ(cx.eval.regs[kRegEs], kDataSegment);
  call(bi_varadr, 1, 0, 0, &text, "none");
  EXPECT_EQ(std::stod(text), make_far(kDataSegment, 0));
}

// Interrupt 0x21 takes its function from the high byte of AX. Function 0x30 returns the version,
// major number in the low byte, and clears the carry flag set before; 0x4C comes back with carry
// set.
TEST_F(MachineBuiltins, Int86xAndSegread) {
  cx.eval.regs[kRegAx] = 0x3000;
  cx.eval.regs[kRegCflag] = 1;
  call(bi_int86x, 1, 0x21);
  EXPECT_EQ(cx.eval.regs[kRegAx], kDosMajor | kDosMinor << 8);
  EXPECT_EQ(cx.eval.regs[kRegCflag], 0);
  cx.eval.regs[kRegAx] = 0x4C00;
  call(bi_int86x, 1, 0x21);
  EXPECT_EQ(cx.eval.regs[kRegCflag], 1);
  call(bi_segread, 0);
  EXPECT_EQ(cx.eval.regs[kRegCs], kCodeSegment);
  EXPECT_EQ(cx.eval.regs[kRegDs], kDataSegment);
}

// A word covers two neighbouring byte ports, low byte first. 0x2345 puts 0x45 at 0x3F8 and 0x23 at
// 0x3F9, so writing 0xFF to the latter makes the word 0xFF45.
TEST_F(MachineBuiltins, Ports) {
  EXPECT_EQ(call(bi_ioport, 2, 0x3F8, 0x12345), 0x2345);
  EXPECT_EQ(call(bi_ioportb, 1, 0x3F8), 0x45);
  EXPECT_EQ(call(bi_ioport, 1, 0x3F8), 0x2345);
  EXPECT_EQ(call(bi_ioportb, 2, 0x3F9, 0x1FF), 0xFF);
  EXPECT_EQ(call(bi_ioport, 1, 0x3F8), 0xFF45);
}

}  // namespace
