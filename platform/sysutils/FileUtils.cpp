#include "platform/sysutils/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ExpandFileName(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
  return p.lexically_normal().string();
}

int CreateFileIfAbsent(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

std::string ProgramFileName() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string ExtractFilePath(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string InDirectory(const std::string& dir, const std::string& name) {
  std::string path = dir.empty() ? "." : dir;
  if (path.back() != '/') path += '/';
  return path + name;
}

bool DirectoryIsWritable(const std::string& dir) {
  struct stat st;
  // AT_EACCESS: judged by the effective ids, the ones a later create is judged by.
  return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

// The new entry in the folder above path lasts only once that folder is on the disk too. A
// folder that cannot be opened or flushed leaves the entry as it is: it stands all the same.
void FlushParentOf(const std::string& path) {
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::size_t slash = parent.rfind('/');
  parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool ForceDirectories(const std::string& dir) {
  // One mkdir per level rather than std::filesystem::create_directories, whose mode is 0777:
  // the configuration folder is the user's alone. A level that is there already gives EEXIST.
  std::size_t end = 0;
  do {
    end = dir.find('/', end + 1);
    const std::string level = dir.substr(0, end);
    if (::mkdir(level.c_str(), 0700) == 0)
      FlushParentOf(level);
    else if (errno != EEXIST)
      return false;
  } while (end != std::string::npos);
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

std::string WithTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir == "/" ? dir : dir + '/';
}

}  // namespace

std::string UserConfigFolder() {
  // A relative $XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return WithTrailingSlash(xdg);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* account = ::getpwuid(::getuid());
    home = account != nullptr ? account->pw_dir : "/";
  }
  return WithTrailingSlash(home) + ".config/";
}

std::string UserApplicationFolder(const std::string& name) {
  std::string folder = name;
  for (char& c : folder)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return UserConfigFolder() + folder + '/';
}

std::string SysErrorMessage(int errorNumber) {
  if (errorNumber == kNotRegularFileError) return "Not a regular file";
  if (errorNumber == kFileTooLargeError) return "File too large";
  return std::strerror(errorNumber);
}
