#include "command/format_state.h"

#include <gtest/gtest.h>

#include <cstring>

// Every byte of the block reaches its own setting and comes back from it:
// a field missing from the table, or named twice, breaks the round trip.
TEST(ModeBlock, EachFieldRoundTripsThroughItsSetting) {
  unsigned char bytes[kModeBlockSize];
  for (int i = 0; i < kModeBlockSize; ++i) bytes[i] = static_cast<unsigned char>(100 + i);
  ModeBlock block;
  std::memcpy(&block, bytes, sizeof block);
  FormatState fmt;
  restore_mode_block(fmt, block);
  ModeBlock again = save_mode_block(fmt);
  EXPECT_EQ(std::memcmp(&again, bytes, sizeof again), 0);
  // Saving order: eflag first, wflag second, width 43rd, skvalue last.
  EXPECT_EQ(fmt.eflag, 100);
  EXPECT_EQ(fmt.wflag, 101);
  EXPECT_EQ(fmt.width, 142);
  EXPECT_EQ(fmt.skvalue, 150);
}

TEST(ModeBlock, KeepsTheLowEightBits) {
  FormatState fmt;
  fmt.fflag = 255;
  fmt.width = 250;
  ModeBlock block = save_mode_block(fmt);
  EXPECT_EQ(block.fflag, 255);
  EXPECT_EQ(block.width, 250);
  EXPECT_EQ(block.skvalue, 160);  // the default tab pad
}
