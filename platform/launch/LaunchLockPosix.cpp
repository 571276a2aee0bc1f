#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/launch/LaunchLock.h"

namespace {

constexpr std::size_t kMaxNote = 256;

}  // namespace

TLockResult TLaunchLock::Take(const std::string& path, std::string_view note) {
  Release();
  FError = 0;
  // Read access is enough for flock: a lock file made by another account still locks. Never
  // through a symbolic link: the note's write truncates the file, which must be our own.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) {
    FError = errno;
    return TLockResult::Failed;
  }
  // Only a regular file: a named pipe or a device in its place is no lock.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    FError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return TLockResult::Failed;
  }
  // Each open is a description of its own, so a second take in this process is refused too.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return TLockResult::Held;
    FError = err;
    return TLockResult::Failed;
  }
  FHandle = fd;
  // A file of more than one name is another file's too: its content is left alone.
  if (writable && st.st_nlink == 1 && ::ftruncate(fd, 0) == 0) {
    const std::string_view text = note.substr(0, kMaxNote);
    // A short note in one write; one that fails is only left out.
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
  }
  return TLockResult::Taken;
}

void TLaunchLock::Release() {
  if (FHandle == kNone) return;
  ::close(static_cast<int>(FHandle));
  FHandle = kNone;
}

std::string TLaunchLock::ReadNote(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  char buffer[kMaxNote];
  ssize_t n;
  while ((n = ::pread(fd, buffer, sizeof buffer, 0)) < 0 && errno == EINTR) {
  }
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}
