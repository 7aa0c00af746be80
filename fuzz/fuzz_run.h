// What the two fuzz targets share: how an input is cut into command words and
// standard input, the step budget, and the comparison of a run with the fast
// layers against the same run on the character path alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "platform/platform.h"

namespace fuzz {

constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kMaxWords = 16;
// Steps one run may take before they count as a press of the interrupt key
// (a poll of the key is one step, a command text run costs its bytes): far
// more than any input of kMaxInputBytes needs, so only loops that never end
// reach it, and they end like a run the user stopped, well inside the
// timeout of libFuzzer under the sanitizers whatever the loop body holds.
constexpr long kStepBudget = 50000;

inline std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size() && words.size() < kMaxWords) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// The first line of an input holds the command words, the rest is standard
// input.
struct Input {
  std::string_view words, text;
};

inline Input split_input(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t nl = all.find('\n');
  if (nl == std::string_view::npos) return {all, {}};
  return {all.substr(0, nl), all.substr(nl + 1)};
}

// What one run leaves behind.
struct Outcome {
  int status = 0;
  std::string out, err;
  std::map<std::string, std::string> files;
  bool stopped = false;  // the step budget ended the run
};

// Readies a fresh context for a fuzz run: the fast layers as asked (set on
// the context, not in the environment, which the input can read) and the
// step budget.
inline void prepare(Context& cx, bool reference) {
  cx.drv.fast = !reference;
  cx.err.step_budget = kStepBudget;
}

// What the run on `sys` left, once `run_program` returned `status`.
inline Outcome outcome_of(const Context& cx, MemoryPlatform& sys, int status) {
  Outcome o;
  o.status = status;
  o.stopped = cx.err.step_budget == 0;
  o.out = sys.out();
  o.err = sys.err();
  for (const auto& [name, bytes] : sys.files) o.files[name] = bytes ? *bytes : std::string();
  return o;
}

[[noreturn]] inline void differ(const char* what) {
  std::fprintf(stderr, "fast layers and reference path differ: %s\n", what);
  std::abort();
}

// Aborts on any difference of two runs of one input.  A run the step budget
// stopped is not compared: the layers may poll at other points.
inline void compare(const Outcome& fast, const Outcome& ref) {
  if (fast.stopped || ref.stopped) return;
  if (fast.status != ref.status) differ("exit status");
  if (fast.out != ref.out) differ("standard output");
  if (fast.err != ref.err) differ("standard error");
  if (fast.files != ref.files) differ("files");
}

}  // namespace fuzz
