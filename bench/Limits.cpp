#include "bench/Limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/Measure.h"
#include "platform/classes/FileStream.h"

namespace {

double ReadWhole(const std::string& path, bool hugePages) {
  std::uint64_t got = 0;
  struct stat st {};
  const double seconds = SecondsOf([&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + path);
    // Not zero-filled: the pages are first touched by the read, as a loader's would be.
    std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(st.st_size) + 1]);
    if (hugePages) AdviseHugePages(bytes.get(), static_cast<std::size_t>(st.st_size) + 1);
    for (ssize_t n; got < static_cast<std::uint64_t>(st.st_size);
         got += static_cast<std::uint64_t>(n)) {
      n = ::read(fd, bytes.get() + got, static_cast<std::size_t>(st.st_size) - got);
      if (n < 0 && errno == EINTR)
        n = 0;
      else if (n <= 0)
        break;
    }
    ::close(fd);
  });
  if (got != static_cast<std::uint64_t>(st.st_size))
    throw std::runtime_error("short read of " + path);
  return seconds;
}

}  // namespace

double ReadWholeSeconds(const std::string& path) { return ReadWhole(path, false); }

double ReadWholeHugePagesSeconds(const std::string& path) { return ReadWhole(path, true); }

double WriteBytesSeconds(const std::string& path, std::uint64_t bytes) {
  constexpr std::size_t kChunk = 1 << 20;
  const std::vector<char> chunk(kChunk, 'W');
  ::unlink(path.c_str());
  bool ok = true;
  const double seconds = SecondsOf([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      ok = false;
      return;
    }
    for (std::uint64_t done = 0; done < bytes && ok;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - done));
      const ssize_t n = ::write(fd, chunk.data(), want);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::uint64_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
  });
  ::unlink(path.c_str());
  if (!ok) throw std::runtime_error("cannot write " + path);
  return seconds;
}
