#include "platform/classes/FileChunks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr std::size_t kChunk = 1 << 20;

[[noreturn]] void RaiseOpen(const std::string& path, int err) {
  throw EFOpenError(Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(),
                           SysErrorMessage(err).c_str()));
}

}  // namespace

std::uint64_t ReadFileInChunks(const std::string& path,
                               const std::function<void(std::string_view)>& take) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) RaiseOpen(path, errno);
  std::vector<char> buffer(kChunk);
  std::uint64_t total = 0;
  try {
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) RaiseOpen(path, errno);
      if (n == 0) break;
      total += static_cast<std::uint64_t>(n);
      take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return total;
}
