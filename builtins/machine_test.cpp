#include "builtins/machine.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Machine, LinearAddressesWrapLikeRealMode) {
  struct Case {
    uint32_t far, delta;
    size_t want;
  };
  const Case cases[] = {
      {0x12340010, 0, 0x12350},
      {0x12350000, 0, 0x12350},        // two far addresses, one byte
      {0xFFFF0010, 0, 0x00000},        // past 1 MiB wraps to 0
      {0xFFFF000F, 0, 0xFFFFF},
      {0x0000FFFF, 1, 0x00000},        // an offset step wraps inside the segment
      {0x1000FFFE, 3, 0x10001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(linear_address(c.far, c.delta), c.want) << std::hex << c.far << "+" << c.delta;
}

TEST(Machine, MemoryStartsUntouched) {
  MachineState m;
  EXPECT_TRUE(m.memory.empty());
  EXPECT_EQ(read_word(m, 0x12345678), 0);
  EXPECT_EQ(m.memory.size(), kMemoryBytes);
}

TEST(Machine, WordsAreLittleEndianAndWrapInTheirSegment) {
  MachineState m;
  write_word(m, 0x2000FFFF, 0xABCD);
  EXPECT_EQ(read_byte(m, 0x2000FFFF), 0xCD);
  EXPECT_EQ(read_byte(m, 0x20000000), 0xAB);
  EXPECT_EQ(read_word(m, 0x2000FFFF), 0xABCD);
  write_bytes(m, 0x0001FFFE, "wxyz");
  EXPECT_EQ(read_bytes(m, 0x0001FFFE, 4), "wxyz");
  EXPECT_EQ(read_bytes(m, 0x00010000, 2), "yz");
}

TEST(Machine, ReadBytesStopsAtOneSegment) {
  MachineState m;
  EXPECT_EQ(read_bytes(m, 0, 1u << 20).size(), size_t{1} << 16);
}

TEST(Machine, PortWordsArePairsOfBytePorts) {
  MachineState m;
  EXPECT_TRUE(m.ports.empty());
  write_port_word(m, 0x3F8, 0x1234);
  EXPECT_EQ(read_port_byte(m, 0x3F8), 0x34);
  EXPECT_EQ(read_port_byte(m, 0x3F9), 0x12);
  write_port_word(m, 0xFFFF, 0xBEEF);
  EXPECT_EQ(read_port_byte(m, 0), 0xBE);
  EXPECT_EQ(read_port_word(m, 0xFFFF), 0xBEEF);
}

TEST(Machine, VariableCopiesKeepTheirPlaceWhileTheyFit) {
  MachineState m;
  uint32_t a = copy_variable(m, "x", "abc");
  EXPECT_EQ(a, make_far(kDataSegment, kVarAreaStart));
  EXPECT_EQ(read_bytes(m, a, 4), std::string("abc\0", 4));
  uint32_t b = copy_variable(m, "y", "12");
  EXPECT_EQ(b, a + 4);
  EXPECT_EQ(copy_variable(m, "x", "de"), a);  // shorter: same place
  EXPECT_EQ(read_bytes(m, a, 3), std::string("de\0", 3));
  uint32_t c = copy_variable(m, "x", "longer");  // grown: a new place
  EXPECT_EQ(c, b + 3);
  EXPECT_EQ(read_bytes(m, c, 6), "longer");
}

TEST(Machine, VariableAreaStartsOverWhenFull) {
  MachineState m;
  std::string big(40000, 'a');
  uint32_t a = copy_variable(m, "x", big);
  uint32_t b = copy_variable(m, "y", big);  // does not fit after x
  EXPECT_EQ(a, b);
  std::string huge(70000, 'b');
  uint32_t c = copy_variable(m, "z", huge);  // cut to the area
  EXPECT_EQ(c, make_far(kDataSegment, kVarAreaStart));
  EXPECT_EQ(read_byte(m, c, 0xFFFF - kVarAreaStart), 0);
}

TEST(Machine, DosAnswersVersionAndRefusesTheRest) {
  MachineState m;
  std::tm now{};
  now.tm_year = 92;
  now.tm_mon = 2;
  now.tm_mday = 15;
  now.tm_wday = 0;
  now.tm_hour = 10;
  now.tm_min = 30;
  now.tm_sec = 5;
  uint16_t regs[kRegCount] = {};
  regs[kRegAx] = 0x3000;
  regs[kRegCflag] = 1;
  software_interrupt(m, 0x21, regs, now);
  EXPECT_EQ(regs[kRegAx], kDosMajor | kDosMinor << 8);
  EXPECT_EQ(regs[kRegCflag], 0);

  regs[kRegAx] = 0x2A00;
  software_interrupt(m, 0x21, regs, now);
  EXPECT_EQ(regs[kRegCx], 1992);
  EXPECT_EQ(regs[kRegDx], 0x030F);

  regs[kRegAx] = 0x2C00;
  software_interrupt(m, 0x21, regs, now);
  EXPECT_EQ(regs[kRegCx], 0x0A1E);
  EXPECT_EQ(regs[kRegDx], 0x0500);

  regs[kRegAx] = 0x4C00;
  software_interrupt(m, 0x21, regs, now);
  EXPECT_EQ(regs[kRegCflag], 1);
  EXPECT_EQ(regs[kRegAx], 1);

  regs[kRegAx] = 0x1234;
  software_interrupt(m, 0x10, regs, now);
  EXPECT_EQ(regs[kRegCflag], 1);
  EXPECT_EQ(regs[kRegAx], 0x1234);
}

TEST(Machine, SegmentRegisters) {
  uint16_t regs[kRegCount] = {};
  read_segments(regs);
  EXPECT_EQ(regs[kRegEs], kPspSegment);
  EXPECT_EQ(regs[kRegCs], kCodeSegment);
  EXPECT_EQ(regs[kRegSs], kDataSegment);
  EXPECT_EQ(regs[kRegDs], kDataSegment);
  EXPECT_EQ(regs[kRegAx], 0);
}

}  // namespace
