#include "platform/classes/TempFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/FileUtils.h"

TTempFile::TTempFile(std::string_view prefix) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir && *dir) ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  path.append(prefix).append("XXXXXX");
  // mkstemp creates the file exclusively (O_EXCL), so a name that someone else made first,
  // a link among them, is never opened; and with mode 0600.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  FHandle = ::mkstemp(name.data());
  if (FHandle < 0)
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", path.c_str(), SysErrorMessage(errno).c_str()));
  FPath = name.data();
}

TTempFile::~TTempFile() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
  ::unlink(FPath.c_str());
}

void TTempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(FHandle), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EWriteError("Stream write error");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TTempFile::Close() {
  const int handle = static_cast<int>(FHandle);
  FHandle = -1;
  if (::close(handle) != 0) throw EWriteError("Stream write error");
}
