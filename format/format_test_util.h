// Test support for the format modules: runs a text through the whole
// pipeline on the in-memory platform with settings made directly in the
// format state, and converts between UTF-8 and Shift_JIS for readable cases.
#pragma once

#include <iconv.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/context.h"
#include "input/line_loop.h"
#include "platform/platform.h"
#include "tests/unit/test_run.h"

namespace format_test {

// Converts text between encodings; test input only.
inline std::string convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  std::string in(text), out(text.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// UTF-8 to Shift_JIS.
inline std::string sj(std::string_view utf8) { return convert(utf8, "CP932", "UTF-8"); }
// Shift_JIS to UTF-8.
inline std::string u8(std::string_view sjis) { return convert(sjis, "UTF-8", "CP932"); }

// Formats Shift_JIS input with the settings made by `setup`; returns the
// output with CR LF as "\n".
inline std::string run(std::string_view input, const std::function<void(FormatState&)>& setup) {
  TestRun run{std::string(input)};
  setup(run.cx.fmt);
  process_input(run.cx);
  std::string out = run.sys.out();
  std::string plain;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    plain += out[i];
  }
  return plain;
}

// As run, with UTF-8 in and out.
inline std::string run_u8(std::string_view utf8, const std::function<void(FormatState&)>& setup) {
  return u8(run(sj(utf8), setup));
}

}  // namespace format_test
