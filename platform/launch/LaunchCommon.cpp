/*
 * Finds the batch file to launch and, after its end, cuts the kept output into report lines. The
 * two functions share no state.
 */
#include "platform/launch/LaunchCommon.h"

#include <iterator>
#include <string>
#include <vector>

#include "platform/sysutils/Environment.h"
#include "platform/sysutils/FileUtils.h"

std::string FindBatchFile(const std::string& name) {
  if (name.empty()) return {};
  // A name with a directory part is taken as it stands.
  if (!ExtractFilePath(name).empty()) return FileExists(name) ? ExpandFileName(name) : "";

  std::vector<std::string> dirs{ExtractFilePath(ProgramFileName()), "."};
  for (auto& dir : PathDirectories()) dirs.push_back(std::move(dir));
  // The first match wins, so a file in the program's own directory hides one of the same name in
  // PATH.
  for (const auto& dir : dirs) {
    const std::string candidate = InDirectory(dir, name);
    if (FileExists(candidate)) return ExpandFileName(candidate);
  }
  return {};
}

void SetLaunchOutput(TLaunchReport& report, std::string_view bytes, bool startsLine, bool cut) {
  // The first piece is the rest of a line whose beginning was dropped; without any LF nothing
  // whole remains and Output ends up empty.
  if (!startsLine) {
    const auto lf = bytes.find('\n');
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    // A CR goes only together with its LF; an unfinished last line "abc\r" keeps it.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  const std::size_t drop =
      lines.size() > kLaunchOutputLines ? lines.size() - kLaunchOutputLines : 0;
  report.Output.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(drop)),
                       std::make_move_iterator(lines.end()));
  report.OutputCut = cut || drop > 0;
}
