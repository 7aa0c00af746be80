/*
 * Locates the style library relative to the running executable, whose path Linux exposes as
 * /proc/self/exe, and opens the first match in directory order.
 */
#include "driver/style_dir.h"

#include <unistd.h>

#include "driver/context.h"
#include "system/platform.h"

std::vector<std::string> style_directories() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink adds no terminating NUL, so the length has to come from n.
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept: "/usr/bin/kob" gives "/usr/bin/".
  std::string bin = exe.substr(0, slash + 1);
  std::vector<std::string> dirs = {bin + "../share/kob/styles/", bin + "../styles/"};
#ifdef KOB_SOURCE_STYLES
  // A build outside the source tree still finds the library it was built with.
  dirs.emplace_back(KOB_SOURCE_STYLES);
#endif
  return dirs;
}

std::unique_ptr<Stream> open_style(Context& cx, const std::string& name, bool binary) {
  for (const std::string& dir : style_directories()) {
    if (!cx.sys.exists(dir + name)) continue;
    // A file that exists but cannot be opened does not end the search.
    if (auto file = cx.sys.open(dir + name, OpenMode::kRead, binary)) return file;
  }
  return nullptr;
}
