// Test support: a fresh run on the in-memory platform, as a unit test
// needs it.  The run reads the platform's standard input and writes its
// standard output; `processing` makes errors return to the nearest recovery
// point, as they do while input is processed, instead of ending the run.
//
//   struct CommandFixture : ::testing::Test, TestRun {
//     CommandFixture() { processing("a.txt"); }
//   };
#pragma once

#include <string>
#include <utility>

#include "core/context.h"
#include "platform/platform.h"

struct TestRun {
  explicit TestRun(std::string input = {}) : sys(std::move(input)) {
    cx.files.input = &sys.std_in();
    cx.files.output = &sys.std_out();
  }
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;

  // Errors return to the recovery point; `name` is the input their lines name.
  void processing() { cx.drv.processing = true; }
  void processing(std::string name) {
    processing();
    cx.files.input_name = std::move(name);
  }

  MemoryPlatform sys;
  Context cx{sys};
};
