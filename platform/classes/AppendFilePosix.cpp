#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/classes/AppendFile.h"
#include "platform/sysutils/FileUtils.h"

namespace {

// Closes the file when the append ends, however it ends; closing also drops the lock.
class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }

 private:
  const int FFd;
};

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// A new file's name lasts only once its directory is on the disk too.
void FlushDirectoryOf(const std::string& path) {
  std::string dir = ExtractFilePath(path);
  if (dir.empty()) dir = "./";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int AppendRecord(const std::string& path, std::string_view record, char lineEnd) {
  // Read access for the look at the last byte. O_APPEND puts every write at the end, whatever
  // another process did meanwhile. O_NONBLOCK: a named pipe in the journal's place must not
  // hold the open; it is refused below, and on a regular file the flag means nothing.
  const TFd file(
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (file.Get() < 0) return errno;
  const int fd = file.Get();
  // The lock makes the look at the end, the write and any cut-back one step among appenders.
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kNotRegularFileError;
  const off_t before = st.st_size;

  std::string bytes;
  bytes.reserve(record.size() + 1);
  char last = lineEnd;
  if (before > 0) {
    const ssize_t n = ::pread(fd, &last, 1, before - 1);
    if (n < 0) return errno;
    if (n != 1) return EIO;
  }
  if (last != lineEnd) bytes += lineEnd;
  bytes += record;

  int err = WriteAll(fd, bytes.data(), bytes.size());
  if (err == 0 && ::fdatasync(fd) != 0) err = errno;
  if (err != 0) {
    // What was written of the record goes again; what was there before stays.
    if (::ftruncate(fd, before) == 0) ::fdatasync(fd);
    return err;
  }
  if (before == 0) FlushDirectoryOf(path);
  return 0;
}

int RotateRecords(const std::string& path, const std::string& rotatedPath, std::uint64_t atBytes) {
  const TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) return errno == ENOENT ? 0 : errno;
  const int fd = file.Get();
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return errno;
  struct stat st, named;
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (static_cast<std::uint64_t>(st.st_size) < atBytes) return 0;
  // Another rotated it while this one waited for the lock: path is a new file by now.
  if (::stat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
    return 0;
  if (::rename(path.c_str(), rotatedPath.c_str()) != 0) return errno;
  FlushDirectoryOf(path);
  return 0;
}
