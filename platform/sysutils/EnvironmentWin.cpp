#include <cstdlib>
#include <string_view>

#include "platform/sysutils/Environment.h"

namespace {
constexpr char kSeparator = ';';  // between the directories of PATH
}  // namespace

// _putenv_s keeps the C runtime's copy (getenv) and the process's block (what a started
// program inherits) in step; an empty value removes the variable.
void SetEnv(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

std::vector<std::string> PathDirectories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (!path) return dirs;
  std::string_view rest(path);
  for (;;) {
    const auto end = rest.find(kSeparator);
    dirs.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return dirs;
}
