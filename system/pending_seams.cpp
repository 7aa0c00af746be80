// Defaults for functions the driver and the platform layer call whose
// owners have not defined them yet; each goes once the owner's exists.
#include <string>
#include <string_view>

#include "driver/include.h"
#include "sjis/sjis.h"

__attribute__((weak)) bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(static_cast<unsigned char>(a[i])) != ascii_lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

__attribute__((weak)) std::string join_directory(std::string_view dir, std::string_view name) {
  while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.remove_suffix(1);
  if (dir.empty()) return std::string(name);
  std::string r(dir);
  if (r.back() != '\\' && r.back() != '/') r.push_back('\\');
  r += name;
  return r;
}
