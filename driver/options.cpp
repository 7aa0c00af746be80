#include "driver/options.h"

#include <algorithm>
#include <string_view>

#include "core/context.h"
#include "driver/driver.h"
#include "driver/help.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "system/text_code.h"

namespace {

bool has_word(const std::vector<std::string>& args, std::string_view word) {
  return std::find(args.begin(), args.end(), word) != args.end();
}

// KOBCODE names the code of the text; letters in either case, "-" and "_"
// ignored.
TextCode code_named(std::string_view v) {
  std::string folded;
  for (char c : v) {
    if (c == '-' || c == '_') continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (folded == "utf8") return TextCode::kUtf8;
  if (folded == "sjis" || folded == "shiftjis" || folded == "cp932") return TextCode::kShiftJis;
  return TextCode::kUndecided;
}

}  // namespace

TextCode take_code_option(std::vector<std::string>& args, const char* kobcode) {
  TextCode code = TextCode::kUndecided;
  std::vector<std::string> rest;
  for (std::string& a : args) {
    if (a == "--utf8") {
      code = TextCode::kUtf8;
    } else if (a == "--sjis") {
      code = TextCode::kShiftJis;
    } else {
      rest.push_back(std::move(a));
    }
  }
  args = std::move(rest);
  if (code == TextCode::kUndecided && kobcode != nullptr) code = code_named(kobcode);
  return code;
}

void find_text_code(Utf8Platform& platform, const std::vector<std::string>& args) {
  if (platform.decided() || has_word(args, "--help") || has_word(args, "--version")) return;
  size_t first = 0;  // after the last lone "-"
  for (size_t k = 0; k < args.size(); ++k)
    if (args[k] == "-") first = k + 1;
  bool files = false;
  bool question = false;
  for (size_t k = first; k < args.size() && !platform.decided(); ++k) {
    if (!is_file_name(args[k])) {
      if (args[k].find('?') != std::string::npos) question = true;
      continue;
    }
    files = true;
    // A FIFO or a missing file: the run opens it in turn (or stops there).
    if (!platform.look_at_file(args[k])) return;
  }
  // A command line that asks a question may never read standard input, and
  // must not wait for it: the text then decides when it is first read.
  if (!files && !question) platform.look_at_std_in();
}

void show_version(Context& cx) {
  Stream& out = cx.sys.std_out();
  out.write(help_text(cx, help_lines().front()));
  out.flush();
}

bool run_long_option(Context& cx, const std::vector<std::string>& args) {
  if (has_word(args, "--help")) {
    show_help(cx);
    return true;
  }
  if (has_word(args, "--version")) {
    show_version(cx);
    return true;
  }
  return false;
}
