// The file tests and names of FileUtils.h on Windows: every name goes through the ANSI code
// page pair, and '\', '/' and ':' all end a directory part.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/sysutils/AnsiText.h"
#include "platform/sysutils/FileUtils.h"

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(AnsiToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExpandFileName(const std::string& path) {
  const std::wstring wide = AnsiToWide(path);
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                       nullptr);
    if (n == 0) return path;
    if (n < full.size()) return WideToAnsi(std::wstring_view(full.data(), n));
    full.resize(n);
  }
}

int CreateFileIfAbsent(const std::string& path) {
  const int fd = ::_wopen(AnsiToWide(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  ::_close(fd);
  return 0;
}

std::string ProgramFileName() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    // A name that filled the buffer may have been cut: try again with more room.
    if (n < name.size()) return WideToAnsi(std::wstring_view(name.data(), n));
    name.resize(name.size() * 2);
  }
}

std::string ExtractFilePath(const std::string& fileName) {
  const auto end = fileName.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : fileName.substr(0, end + 1);
}

std::string SysErrorMessage(int errorNumber) { return std::strerror(errorNumber); }
