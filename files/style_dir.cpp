#include "files/style_dir.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/context.h"
#include "platform/platform.h"

namespace {

// The folder of the running program, with "/" at the end; empty when the
// system does not say.
std::string program_folder() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash + 1);
}

// Whether the program runs from the folder it was built in.  /proc/self/exe
// names the file with every link resolved, so the build folder is resolved
// too before the two are compared.
bool is_build_program(const std::string& folder) {
#ifdef KOB_BUILD_DIR
  char real[PATH_MAX];
  if (::realpath(KOB_BUILD_DIR, real) == nullptr) return false;
  return folder == std::string(real) + "/";
#else
  (void)folder;
  return false;
#endif
}

}  // namespace

std::vector<std::string> style_directories() {
  std::string bin = program_folder();
  if (bin.empty()) return {};
#ifdef KOB_SOURCE_STYLES
  if (is_build_program(bin)) return {KOB_SOURCE_STYLES};
#endif
  return {bin + "../share/kob/styles/"};
}

std::unique_ptr<Stream> open_style(Context& cx, const std::string& name, bool binary) {
  for (const std::string& dir : style_directories()) {
    if (!cx.sys.exists(dir + name)) continue;
    if (auto file = cx.sys.open(dir + name, OpenMode::kRead, binary)) return file;
  }
  return nullptr;
}
