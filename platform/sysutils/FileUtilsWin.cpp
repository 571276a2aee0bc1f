// The file tests and names of FileUtils.h on Windows: every name goes through the ANSI code
// page pair, and '\', '/' and ':' all end a directory part.
#include <shlobj.h>
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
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
    const DWORD n =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) return WideToAnsi(std::wstring_view(full.data(), n));
    full.resize(n);
  }
}

int CreateFileIfAbsent(const std::string& path) {
  const HANDLE file =
      ::CreateFileW(AnsiToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  ::CloseHandle(file);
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

std::string InDirectory(const std::string& dir, const std::string& name) {
  std::string path = dir.empty() ? "." : dir;
  if (path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  return path + name;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WithTrailingSeparator(std::string dir) {
  if (!dir.empty() && !IsSeparator(dir.back())) dir += '\\';
  return dir;
}

}  // namespace

bool DirectoryIsWritable(const std::string& dir) {
  if (dir.empty() || !IsDirectory(AnsiToWide(dir))) return false;
  // Windows keeps the answer in the folder's access list, which only an attempt reads right:
  // a file is made there and goes again when closed.
  const std::string probe = WithTrailingSeparator(dir) + ".kelvaro-write-probe-" +
                            std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(::GetTickCount64());
  const HANDLE file =
      ::CreateFileW(AnsiToWide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

bool ForceDirectories(const std::string& dir) {
  // Each level in turn; one that exists (a drive, a share) is passed over.
  for (std::size_t end = 0; end != std::string::npos;) {
    end = dir.find_first_of("\\/", end + 1);
    const std::wstring level = AnsiToWide(dir.substr(0, end));
    if (!IsDirectory(level)) ::CreateDirectoryW(level.c_str(), nullptr);
  }
  return IsDirectory(AnsiToWide(dir));
}

std::string UserConfigFolder() {
  // "C:\..." or "\\server\...": a relative value is ignored, as on POSIX systems.
  const char* appData = std::getenv("APPDATA");
  if (appData != nullptr && ((std::isalpha(static_cast<unsigned char>(appData[0])) &&
                              appData[1] == ':' && IsSeparator(appData[2])) ||
                             (IsSeparator(appData[0]) && IsSeparator(appData[1]))))
    return WithTrailingSeparator(appData);
  wchar_t* known = nullptr;
  std::string folder;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK)
    folder = WideToAnsi(known);
  ::CoTaskMemFree(known);
  return WithTrailingSeparator(folder.empty() ? ExtractFilePath(ProgramFileName()) : folder);
}

std::string UserApplicationFolder(const std::string& name) {
  return UserConfigFolder() + name + '\\';
}

namespace {

// The C runtime's errno for the file errors this program reports, where the system (Wine, an
// older Windows) has no text of its own; 0 for any other.
int CRuntimeErrno(int error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case 336:
      return EISDIR;  // ERROR_DIRECTORY_NOT_SUPPORTED, missing from older MinGW headers
    default:
      return 0;
  }
}

}  // namespace

std::string SysErrorMessage(int errorNumber) {
  if (errorNumber == kNotRegularFileError) return "Not a regular file";
  if (errorNumber == kFileTooLargeError) return "File too large";
  const std::string text = Win32ErrorMessage(static_cast<unsigned long>(errorNumber));
  // "error N" is Win32ErrorMessage's stand-in for a code without a text: the C runtime's words
  // for the same fault (as a POSIX system gives them) say more.
  if (text != "error " + std::to_string(static_cast<unsigned long>(errorNumber))) return text;
  const int e = CRuntimeErrno(errorNumber);
  return e != 0 ? std::string(std::strerror(e)) : text;
}
