// libFuzzer target: the whole formatter behind the UTF-8 platform, as
// `kob --utf8` runs it, on arbitrary bytes: invalid UTF-8, byte order marks,
// characters outside CP932, overlong and cut sequences, long lines.
//
// The first line of the input holds the command words (split at blanks), the
// rest is standard input.  The text is UTF-8 unless the words say --sjis, or
// say --detect (a word of this target only), which leaves the code to be
// found from the text as a run without either word does.  Every call runs a
// fresh Context on the in-memory platform: no shell, no real files, no
// terminal.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "driver/text_code_link.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace {

constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kMaxWords = 16;
// The step budget of fuzz_pipeline.cpp: only loops that never end reach it.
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

// The code the words ask for; --utf8 when they name none.
TextCode take_code(std::vector<std::string>& words) {
  bool detect = false;
  std::vector<std::string> rest;
  for (std::string& w : words) {
    if (w == "--detect") {
      detect = true;
    } else {
      rest.push_back(std::move(w));
    }
  }
  words = std::move(rest);
  TextCode code = take_code_option(words, nullptr);
  if (code == TextCode::kUndecided && !detect) code = TextCode::kUtf8;
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return -1;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t nl = all.find('\n');
  std::string_view first = nl == std::string_view::npos ? all : all.substr(0, nl);
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);

  MemoryPlatform real{std::string(rest)};
  // UTF-8 files to include: plain, with a byte order mark, and with
  // characters CP932 does not have.
  real.files["a.txt"] = std::make_shared<std::string>("abc\n\xE3\x81\x82\xE3\x81\x84\n");
  real.files["b.txt"] = std::make_shared<std::string>("\xEF\xBB\xBF\xE6\xBC\xA2\xE5\xAD\x97\n");
  real.files["c.txt"] = std::make_shared<std::string>("\xF0\x9F\x98\x80 \xF0\xA0\xAE\xB7\n");

  std::vector<std::string> words = split_words(first);
  TextCode code = take_code(words);
  Utf8Platform platform(real, code, true);
  find_text_code(platform, words);
  if (platform.text())
    for (std::string& w : words) w = platform.codec().to_cp932(w);
  auto cx = std::make_unique<Context>(platform);
  TextCodeLink link(*cx, platform);
  cx->err.step_budget = kStepBudget;
  run_program(*cx, "kob", words);
  return 0;
}
