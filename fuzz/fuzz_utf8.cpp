// libFuzzer target: the whole formatter behind the UTF-8 platform, as
// `kob --utf8` runs it, on arbitrary bytes: invalid UTF-8, byte order marks,
// characters outside CP932, overlong and cut sequences, long lines.
//
// The first line of the input holds the command words (split at blanks), the
// rest is standard input.  The text is UTF-8 unless the words say --sjis, or
// say --detect (a word of this target only), which leaves the code to be
// found from the text as a run without either word does.  Every call runs a
// fresh Context on the in-memory platform: no shell, no real files, no
// terminal.  Each input runs twice, with the fast layers and on the character
// path alone, and any difference of output, files or status aborts.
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
#include "fuzz/fuzz_run.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace {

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

// One run of the input behind the UTF-8 platform; `reference` turns the
// fast layers off.
fuzz::Outcome run_once(std::string_view first, std::string_view rest, bool reference) {
  MemoryPlatform real{std::string(rest)};
  // UTF-8 files to include: plain, with a byte order mark, and with
  // characters CP932 does not have.
  real.files["a.txt"] = std::make_shared<std::string>("abc\n\xE3\x81\x82\xE3\x81\x84\n");
  real.files["b.txt"] = std::make_shared<std::string>("\xEF\xBB\xBF\xE6\xBC\xA2\xE5\xAD\x97\n");
  real.files["c.txt"] = std::make_shared<std::string>("\xF0\x9F\x98\x80 \xF0\xA0\xAE\xB7\n");

  std::vector<std::string> words = fuzz::split_words(first);
  TextCode code = take_code(words);
  Utf8Platform platform(real, code, true);
  find_text_code(platform, words);
  if (platform.text())
    for (std::string& w : words) w = platform.codec().to_cp932(w);
  auto cx = std::make_unique<Context>(platform);
  TextCodeLink link(*cx, platform);
  fuzz::prepare(*cx, reference);
  int status = run_program(*cx, "kob", words);
  return fuzz::outcome_of(*cx, real, status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInputBytes) return -1;
  fuzz::Input in = fuzz::split_input(data, size);
  fuzz::compare(run_once(in.words, in.text, false), run_once(in.words, in.text, true));
  return 0;
}
