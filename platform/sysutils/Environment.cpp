/*
 * Cuts PATH into its directories, left to right, through a view of the environment's text.
 */
#include "platform/sysutils/Environment.h"

#include <cstdlib>
#include <string_view>

std::vector<std::string> PathDirectories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (!path) return dirs;
  std::string_view rest(path);
  for (;;) {
    const auto end = rest.find(kPathListSeparator);
    // Added before the end test, so a PATH that is set but empty gives one "" entry.
    dirs.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return dirs;
}
