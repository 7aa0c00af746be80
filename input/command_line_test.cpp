// Where the command part of a command line ends.

#include "input/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "platform/platform.h"

namespace {

struct PartCase {
  const char* line;
  bool continued;
  size_t end;
};

TEST(CommandPartEnd, WordsCommentsAndContinuations) {
  const PartCase cases[] = {
      {"w10 f\n", false, 5},
      {"w10 f   \n", false, 5},
      {"* w10\n", false, 0},   // a comment line
      {"*\n", true, 1},        // ... but not on a continuation line
      {"; x\n", false, 0},
      {"   \n", false, 0},
      {"", false, 0},
      {"w10 ; f\n", false, 3},
      {"w10;f\n", false, 5},   // a semicolon inside a word belongs to it
      {"w10 \\\n", false, 4},  // continuation: the position of the backslash
      {"w10\\\n", false, 3},
      {"w10 \\ ;x\n", false, 8},  // an escaped blank does not end the word
      {"\"a b\" c\n", false, 7},
      {"r/a b/x/ f\n", false, 10},
  };
  for (const auto& c : cases) {
    MemoryPlatform sys("");
    Context cx(sys);
    EXPECT_EQ(command_part_end(cx, c.line, c.continued), c.end) << '"' << c.line << '"';
  }
}

}  // namespace
