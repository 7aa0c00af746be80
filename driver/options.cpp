/*
 * Handles the command-line words that begin with two minus signs. take_utf8_option edits the word
 * list, while run_long_option only searches it and answers on standard output; "--help" wins when
 * "--version" is there too.
 */
#include "driver/options.h"

#include <algorithm>
#include <string_view>

#include "driver/context.h"
#include "driver/help.h"
#include "system/platform.h"
#include "system/utf8.h"

namespace {

bool has_word(const std::vector<std::string>& args, std::string_view word) {
  return std::find(args.begin(), args.end(), word) != args.end();
}

// KOBCODE names the code of the text: "utf8" (also "UTF-8"), or anything
// else for Shift_JIS.
bool utf8_code(std::string_view v) {
  // Dashes and underscores are dropped and capitals lowered before comparing, so "UTF-8" and
  // "Utf_8" both become "utf8".
  std::string folded;
  for (char c : v) {
    if (c == '-' || c == '_') continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return folded == "utf8";
}

}  // namespace

bool take_utf8_option(std::vector<std::string>& args, const char* kobcode) {
  // std::remove only moves the kept words forward; the test must come before erase, which
  // invalidates the iterator.
  auto end = std::remove(args.begin(), args.end(), std::string("--utf8"));
  bool given = end != args.end();
  args.erase(end, args.end());
  return given || (kobcode != nullptr && utf8_code(kobcode));
}

void show_version(Context& cx) {
  Stream& out = cx.sys.std_out();
  out.write(text_for_person(cx, out, help_lines().front()));
  out.write("\r\n");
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
