/*
 * Gives the fuzz targets a check that stops the process, functions that cut pieces off the front
 * of an input, and files in a scratch directory. The cutting functions move the caller's view
 * forward, so the order of calls decides which bytes each one gets. ScratchPath supplies paths for
 * WriteScratch and ReadScratch.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Shows a value with its control characters escaped, so a report can be read.
std::string Shown(std::string_view s) {
  std::string out;
  for (const char c : s.substr(0, 400)) {
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, so \x0A in a report stands for one byte and not for four
    // characters of the value.
    if (u < 32 || u >= 127 || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  if (s.size() > 400) out += "...";
  return out;
}

// The process number in the name keeps fuzzers that run side by side apart.
struct ScratchDir {
  std::filesystem::path Path;
  ScratchDir() {
    Path = std::filesystem::temp_directory_path() / ("kelvaro-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace

void Require(bool ok, const char* what, std::string_view a, std::string_view b) {
  if (ok) return;
  std::fprintf(stderr, "property violated: %s\n  [%s]\n  [%s]\n", what, Shown(a).c_str(),
               Shown(b).c_str());
  std::abort();
}

unsigned char TakeByte(std::string_view& input, unsigned char def) {
  if (input.empty()) return def;
  const auto c = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  return c;
}

std::vector<std::string_view> TakeParts(std::string_view& input, std::size_t count) {
  std::vector<std::string_view> parts(count);
  if (input.empty()) return parts;
  const char separator = input.front();
  input.remove_prefix(1);
  for (std::size_t i = 0; i < count; ++i) {
    // Once no separator is left, the part takes all that remains and the view becomes empty: "|a"
    // with count 2 gives "a" and "".
    const auto at = input.find(separator);
    parts[i] = input.substr(0, at);
    input.remove_prefix(at == std::string_view::npos ? input.size() : at + 1);
  }
  return parts;
}

std::string ScratchPath(const std::string& name) {
  // Created on the first call, so a target that needs no files makes no directory.
  static ScratchDir dir;
  return (dir.Path / name).string();
}

void WriteScratch(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "scratch file written", path);
}

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadScratch(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
