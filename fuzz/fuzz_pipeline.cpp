// libFuzzer target: the whole formatter in-process on arbitrary bytes.
//
// The first line of the input holds the command words (split at blanks), the
// rest is standard input.  Every call runs a fresh Context on the in-memory
// platform: no shell, no real files, no terminal.  Each input runs twice,
// with the fast layers and on the character path alone (as KOB_REFERENCE), and
// any difference of output, files or status aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "driver/driver.h"
#include "platform/platform.h"

namespace {

constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kMaxWords = 16;
// Steps one run may take before they count as a press of the interrupt key
// (a poll of the key is one step, a command text run costs its bytes): far
// more than any input of kMaxInputBytes needs, so only loops that never end
// reach it, and they end like a run the user stopped, well inside the
// timeout of libFuzzer under the sanitizers whatever the loop body holds.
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

// What one run leaves behind.
struct Outcome {
  int status = 0;
  std::string out, err;
  std::map<std::string, std::string> files;
  bool stopped = false;  // the step budget ended the run
};

// One run of the input; `reference` turns the fast layers off.
Outcome run_once(std::string_view words, std::string_view input, bool reference) {
  MemoryPlatform sys{std::string(input)};
  sys.files["a.txt"] = std::make_shared<std::string>("abc\n\x82\xa0\x82\xa2\n");
  auto cx = std::make_unique<Context>(sys);
  // Set on the context, not in the environment, which the input can read.
  cx->drv.fast = !reference;
  cx->err.step_budget = kStepBudget;
  Outcome o;
  o.status = run_program(*cx, "kob", split_words(words));
  o.stopped = cx->err.step_budget == 0;
  o.out = sys.out();
  o.err = sys.err();
  for (const auto& [name, bytes] : sys.files) o.files[name] = bytes ? *bytes : std::string();
  return o;
}

[[noreturn]] void differ(const char* what) {
  std::fprintf(stderr, "fast layers and reference path differ: %s\n", what);
  std::abort();
}

// Runs the input both ways and aborts on any difference.  A run the step
// budget stopped is not compared: the layers may poll at other points.
void run_both(std::string_view words, std::string_view input) {
  Outcome fast = run_once(words, input, false);
  Outcome ref = run_once(words, input, true);
  if (fast.stopped || ref.stopped) return;
  if (fast.status != ref.status) differ("exit status");
  if (fast.out != ref.out) differ("standard output");
  if (fast.err != ref.err) differ("standard error");
  if (fast.files != ref.files) differ("files");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return -1;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t nl = all.find('\n');
  std::string_view first = nl == std::string_view::npos ? all : all.substr(0, nl);
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
  run_both(first, rest);
  return 0;
}
