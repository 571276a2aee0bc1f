/*
 * Measures what the machine itself needs for the export's work, as a yardstick for the export's
 * figures. FloorSeconds runs its steps in a fixed order, read, write, flush and replace, each
 * timed on its own, and the descriptor opened by the write step is the one flushed later. Failures
 * are noted inside the timed bodies and raised after them.
 */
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

namespace {}  // namespace

// The bytes are dropped once the time is taken.
double ReadListSeconds(const std::string& path) {
  std::uint64_t got = 0;
  struct stat st {};
  std::unique_ptr<char[]> bytes;
  const double seconds = SecondsOf([&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + path);
    // Not zero-filled: the pages are first touched by the read, as the loader's are.
    bytes.reset(new char[static_cast<std::size_t>(st.st_size) + 1]);
    AdviseHugePages(bytes.get(), static_cast<std::size_t>(st.st_size) + 1);
    // An interrupted read sets n to 0, so got stays put and the read is tried again. The break on
    // end of file or an error skips the loop's increment, so a negative n is not added to got.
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

namespace {

// Writes bytes bytes to fd in 1 MiB pieces; false on any failure. With writeBackStep, the
// disk's write of every writeBackStep bytes is begun once they are written.
bool WriteBytes(int fd, std::uint64_t bytes, std::uint64_t writeBackStep = 0) {
  constexpr std::size_t kChunk = 1 << 20;
  static const std::vector<char> chunk(kChunk, 'W');
  std::uint64_t begun = 0;
  for (std::uint64_t done = 0; done < bytes;) {
    // The last piece is cut to what is left: 2.5 MiB goes out as 1, 1 and 0.5 MiB. A short write
    // just moves done on by less.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - done));
    const ssize_t n = ::write(fd, chunk.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::uint64_t>(n);
    // With a step of 8 MiB, the eighth full piece makes done - begun reach 8 MiB, and that range
    // is started. A tail shorter than the step is left to the caller's flush.
    if (writeBackStep > 0 && done - begun >= writeBackStep) {
      ::sync_file_range(fd, static_cast<off_t>(begun), static_cast<off_t>(done - begun),
                        SYNC_FILE_RANGE_WRITE);
      begun = done;
    }
  }
  return true;
}

}  // namespace

TFloor FloorSeconds(const std::string& list, std::uint64_t bytes, const std::string& target,
                    std::uint64_t writeBackStep) {
  const auto fail = [&](const std::string& what) {
    throw std::runtime_error("floor: cannot " + what + " " + target);
  };
  struct stat st {};
  // A target of another size is rewritten too, and flushed here so that its own dirty pages do not
  // weigh on the timed steps.
  if (::stat(target.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteBytes(fd, bytes) || ::fsync(fd) != 0 || ::close(fd) != 0) fail("make");
  }
  // Beside the target, because rename works only within one file system.
  const std::string temp = target + ".floor-tmp";
  // "out/PLUDAT" gives "out/". Without a slash, rfind's npos plus 1 wraps to 0 and dir is empty,
  // which the replace step opens as ".".
  const std::string dir = target.substr(0, target.rfind('/') + 1);
  TFloor floor;
  floor.Read = ReadListSeconds(list);
  int fd = -1;
  bool ok = true;
  floor.Write = SecondsOf([&] {
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = fd >= 0 && WriteBytes(fd, bytes, writeBackStep);
  });
  if (!ok) fail("write");
  // Flushed before the rename, so that the target's name does not come to stand for data not yet
  // on the disk.
  floor.Flush = SecondsOf([&] { ok = ::fdatasync(fd) == 0; });
  if (!ok) fail("flush");
  floor.Replace = SecondsOf([&] {
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
    // The rename is a change to the directory, so the directory needs its own fsync to make it
    // last.
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
    if (dirFd >= 0) ::close(dirFd);
  });
  ::close(fd);
  if (!ok) fail("replace");
  return floor;
}
