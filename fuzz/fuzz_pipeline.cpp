// libFuzzer target: the whole formatter in-process on arbitrary bytes.
//
// The first line of the input holds the command words (split at blanks), the
// rest is standard input.  Every call runs a fresh Context on the in-memory
// platform: no shell, no real files, no terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/context.h"
#include "driver/driver.h"
#include "system/platform.h"

namespace {

constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kMaxWords = 16;
// Interrupt-key polls one input may take before it counts as a press: far
// more than any input of kMaxInputBytes needs, so only loops that never end
// reach it, and they end like a run the user stopped.
constexpr long kStepBudget = 50000;

std::vector<std::string> split_words(std::string_view line) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return -1;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t nl = all.find('\n');
  std::string_view first = nl == std::string_view::npos ? all : all.substr(0, nl);
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);

  MemoryPlatform sys{std::string(rest)};
  sys.files["a.txt"] = std::make_shared<std::string>("abc\n\x82\xa0\x82\xa2\n");
  auto cx = std::make_unique<Context>(sys);
  cx->err.step_budget = kStepBudget;
  run_program(*cx, "kob", split_words(first));
  return 0;
}
