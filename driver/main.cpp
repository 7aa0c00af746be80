// Program entry: one run on the real platform.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/context.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "driver/text_code_link.h"
#include "platform/platform.h"
#include "platform/utf8.h"

int main(int argc, char** argv) {
  PosixPlatform real;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The code of the text (--utf8, --sjis, KOBCODE, else the first input
  // that tells), and UTF-8 for a person at a terminal.
  TextCode code = take_code_option(args, std::getenv("KOBCODE"));
  Utf8Platform platform(real, code,
                        locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                       std::getenv("LANG")));
  find_text_code(platform, args);
  bool utf8 = platform.text();
  std::string program = argc > 0 ? argv[0] : "kob";
  if (utf8) {
    for (std::string& a : args) a = platform.codec().to_cp932(a);
    program = platform.codec().to_cp932(program);
  }
  int status;
  {
    Context cx(platform);
    TextCodeLink link(cx, platform);
    status = run_program(cx, program, args);
  }
  return status;
}
