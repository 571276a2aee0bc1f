#include "platform/classes/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/FileUtils.h"

namespace {

// A file without a name in dir (Linux's O_TMPFILE), else one made under a fresh name and
// unlinked at once; -1 when neither can be had or the file could not be reopened by its
// descriptor's name (no /proc), err then set.
int OpenUnnamed(const std::string& dir, const std::string& pattern, int& err) {
  if (::access("/proc/self/fd", X_OK) != 0) {
    err = 0;
    return -1;
  }
#ifdef O_TMPFILE
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) {
    err = errno;
    return -1;
  }
  ::unlink(name.data());
  return named;
}

}  // namespace

TTempFile::TTempFile(std::string_view prefix) {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  const std::string pattern = folder + std::string(prefix) + "XXXXXX";
  FName = pattern;
  int err = 0;
  const int unnamed = OpenUnnamed(folder, pattern, err);
  if (unnamed >= 0) {
    FHandle = unnamed;
    FPath = "/proc/self/fd/" + std::to_string(unnamed);
    return;
  }
  if (err != 0)
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", pattern.c_str(), SysErrorMessage(err).c_str()));
  // Without /proc the file keeps its name until the destructor. mkstemp creates it
  // exclusively (O_EXCL), so a name that someone else made first, a link among them, is never
  // opened; and with mode 0600.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FHandle = ::mkostemp(name.data(), O_CLOEXEC);
  if (FHandle < 0)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", pattern.c_str(),
                               SysErrorMessage(errno).c_str()));
  FPath = FName = name.data();
  FNamed = true;
}

TTempFile::~TTempFile() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
  if (FNamed) ::unlink(FPath.c_str());
}

void TTempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(FHandle), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseWriteError(FName, n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TTempFile::Close() {
  // An unnamed file is reached through its descriptor: that stays open until the destructor.
  if (!FNamed) return;
  const int handle = static_cast<int>(FHandle);
  FHandle = -1;
  if (::close(handle) != 0) RaiseWriteError(FName, errno);
}
