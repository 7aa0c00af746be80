// libFuzzer target: the whole formatter in-process on arbitrary bytes.
//
// The first line of the input holds the command words (split at blanks), the
// rest is standard input.  Every call runs a fresh Context on the in-memory
// platform: no shell, no real files, no terminal.  Each input runs twice,
// with the fast layers and on the character path alone (as KOB_REFERENCE), and
// any difference of output, files or status aborts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/context.h"
#include "driver/driver.h"
#include "fuzz/fuzz_run.h"
#include "platform/platform.h"

namespace {

// One run of the input; `reference` turns the fast layers off.
fuzz::Outcome run_once(std::string_view words, std::string_view input, bool reference) {
  MemoryPlatform sys{std::string(input)};
  sys.files["a.txt"] = std::make_shared<std::string>("abc\n\x82\xa0\x82\xa2\n");
  auto cx = std::make_unique<Context>(sys);
  fuzz::prepare(*cx, reference);
  int status = run_program(*cx, "kob", fuzz::split_words(words));
  return fuzz::outcome_of(*cx, sys, status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInputBytes) return -1;
  fuzz::Input in = fuzz::split_input(data, size);
  fuzz::compare(run_once(in.words, in.text, false), run_once(in.words, in.text, true));
  return 0;
}
