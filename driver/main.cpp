// Program entry: one run on the real platform.
#include <string>
#include <vector>

#include "driver/context.h"
#include "driver/driver.h"
#include "system/platform.h"

int main(int argc, char** argv) {
  PosixPlatform platform;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status;
  {
    Context cx(platform);
    status = run_program(cx, argc > 0 ? argv[0] : "kob", args);
  }
  return status;
}
