#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/classes/FileStream.h"
#include "platform/classes/SysFile.h"
#include "platform/sysutils/FileUtils.h"

namespace {

// Enough names to get past any number of writers racing for the same one.
constexpr int kNameTries = 100;

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

std::string DirectoryOf(const std::string& path) {
  const std::string dir = ExtractFilePath(path);
  return dir.empty() ? std::string("./") : dir;
}

int ErrorOr0(int result) { return result == 0 ? 0 : errno; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name that no longer leads to fd's file was removed by RemoveUnusedTemp before this writer
// took hold of the file.
bool StillNamed(int fd, const std::string& path) {
  struct stat byFd, byName;
  return ::fstat(fd, &byFd) == 0 && byFd.st_nlink > 0 && ::lstat(path.c_str(), &byName) == 0 &&
         SameFile(byFd, byName);
}

int OpenNamedTemp(const std::string& dir, mode_t mode, const TTempNamer& nextName,
                  std::string& path) {
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = dir + nextName();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -errno;
    }
    // Between the open and the lock another writer's clean-up may take the new file for a
    // leftover and remove it; a file that lost its name is given up for another.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, name)) {
      path = name;
      return fd;
    }
    ::close(fd);
  }
  return -EEXIST;
}

// Linux's unnamed file: it has no name until linked, so a process that dies before that leaves
// nothing. Linking it needs its /proc/self/fd entry (or a privilege), so only then.
int OpenUnnamedTemp(const std::string& dir, mode_t mode) {
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) ::flock(fd, LOCK_EX);  // nobody else can reach it yet: only for after the link
  return fd;
#else
  (void)dir;
  (void)mode;
  return -1;
#endif
}

int LinkUnnamed(int fd, const std::string& dir, const TTempNamer& nextName, std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = dir + nextName();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      path = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Makes the rename itself durable. A directory that may not be read cannot be opened to be
// flushed, and some file systems cannot flush one (EINVAL): the rename stands all the same.
int FlushDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int err = ErrorOr0(::fsync(fd));
  ::close(fd);
  return err == EINVAL ? 0 : err;
}

}  // namespace

namespace {

// Opens path for reading if it is a regular file. O_NONBLOCK keeps the open of a named pipe
// from waiting for a writer; it is cleared again once the file is known to be regular (where it
// means nothing, but a read should not depend on that). 0 and the descriptor, or the error.
int OpenRegularForReading(const std::string& path, struct stat& st, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = kNotRegularFileError;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    err = errno;
  if (err == 0) return 0;
  ::close(fd);
  fd = -1;
  return err;
}

}  // namespace

void AdviseHugePages(void* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  if (size < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

int ReadFileInPieces(const std::string& path, std::size_t pieceSize,
                     const std::function<void(const char*, std::size_t)>& take,
                     std::uint64_t& total) {
  struct stat st;
  int fd = -1;
  if (const int err = OpenRegularForReading(path, st, fd)) return err;
  std::vector<char> buffer(pieceSize);
  int err = 0;
  try {
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n <= 0) break;
      total += static_cast<std::uint64_t>(n);
      take(buffer.data(), static_cast<std::size_t>(n));
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return err;
}

int ReadWholeFile(const std::string& path, TFileBlock& block, std::uint64_t maxBytes) {
  struct stat st;
  int fd = -1;
  if (const int err = OpenRegularForReading(path, st, fd)) return err;
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return kFileTooLargeError;
  }
  // One byte more than the size, so that the read which finds the end needs no second block:
  // growing a block of a whole list would copy it and hold both at once.
  const std::size_t firstSize = static_cast<std::size_t>(st.st_size) + 1;
  int err = 0;
  try {
    for (;;) {
      std::size_t room = 0;
      void* into = block.Room(firstSize, room);
      const ssize_t n = ::read(fd, into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n <= 0) break;
      block.Filled(static_cast<std::size_t>(n));
      if (block.Size() > maxBytes) {  // it grew while being read
        err = kFileTooLargeError;
        break;
      }
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return err;
}

TSysFile::~TSysFile() {
  if (FHandle >= 0) ::close(Fd(FHandle));
}

int TSysFile::OpenExisting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  FHandle = fd;
  return 0;
}

int TSysFile::CreateTemp(const std::string& target, bool targetExists, const TTempNamer& nextName) {
  struct stat old {};
  if (targetExists && ::stat(target.c_str(), &old) != 0) return errno;
  // A new file gets 0666 less the umask from the system, as any new file does; a replacement
  // starts private and then takes the old file's bits.
  const mode_t mode = targetExists ? 0600 : 0666;
  const std::string dir = DirectoryOf(target);
  int fd = OpenUnnamedTemp(dir, mode);
  if (fd < 0) fd = OpenNamedTemp(dir, mode, nextName, FTempPath);
  if (fd < 0) return -fd;
  FHandle = fd;
  if (!targetExists) return 0;

  // The owner first: a change of owner clears the set-id bits that the mode then restores.
  // Only root may give a file away; a member may still keep the group.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  struct stat now {};
  // Left alone when already right: file systems with fixed bits (FAT) refuse any change.
  if (::fstat(fd, &now) != 0 || (now.st_mode & 07777) != (old.st_mode & 07777)) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      const int err = errno;
      Discard();
      return err;
    }
  }
  return 0;
}

int TSysFile::Truncate() { return ErrorOr0(::ftruncate(Fd(FHandle), 0)); }

int TSysFile::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(Fd(FHandle), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The data and the size only: the rest of the metadata is not needed to read the file back.
int TSysFile::FlushToDisk() { return ErrorOr0(::fdatasync(Fd(FHandle))); }

int TSysFile::StartWriteBack(std::uint64_t offset, std::uint64_t size) {
#ifdef __linux__
  return ErrorOr0(::sync_file_range(Fd(FHandle), static_cast<off_t>(offset),
                                    static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE));
#else
  static_cast<void>(offset);
  static_cast<void>(size);
  return 0;
#endif
}

int TSysFile::MoveOver(const std::string& target, const TTempNamer& nextName) {
  const std::string dir = DirectoryOf(target);
  if (FTempPath.empty()) {
    if (const int err = LinkUnnamed(Fd(FHandle), dir, nextName, FTempPath)) return err;
  }
  // Still open, and so still held: a clean-up starting now must not take it for a leftover.
  if (::rename(FTempPath.c_str(), target.c_str()) != 0) return errno;
  FTempPath.clear();
  return FlushDirectory(dir);
}

// The file was opened for writing only; its descriptor's entry opens it again to read (never
// its name, which another process may have replaced). A descriptor, or -1 with errno set.
namespace {
int ReopenForReading(std::intptr_t handle) {
  const std::string self = "/proc/self/fd/" + std::to_string(Fd(handle));
  return ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
}
}  // namespace

int TSysFile::CloneInto(TSysFile& to) const {
#ifdef FICLONE
  // The clone's source must be open for reading.
  const int from = ReopenForReading(FHandle);
  if (from < 0) return errno;
  const int err = ErrorOr0(::ioctl(Fd(to.FHandle), FICLONE, from));
  ::close(from);
  return err;
#else
  (void)to;
  return EOPNOTSUPP;
#endif
}

int TSysFile::CopyInto(TSysFile& to) const {
  const int from = ReopenForReading(FHandle);
  if (from < 0) return errno;
  int err = 0;
  for (;;) {
    const ssize_t n =
        ::copy_file_range(from, nullptr, Fd(to.FHandle), nullptr, std::size_t{1} << 30, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
  }
  ::close(from);
  if (err != 0 && ::ftruncate(Fd(to.FHandle), 0) == 0) ::lseek(Fd(to.FHandle), 0, SEEK_SET);
  return err;
}

int TSysFile::LinkAs(const std::string& path) const {
  const std::string self = "/proc/self/fd/" + std::to_string(Fd(FHandle));
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int err = errno;
    // Without /proc only a privileged process may link a descriptor.
    if (err != ENOENT || ::linkat(Fd(FHandle), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) != 0)
      return err;
  }
  return FlushDirectory(DirectoryOf(path));
}

bool PlacedFileStaysOpen() { return true; }

bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(DirectoryOf(a).c_str(), &sa) == 0 && ::stat(DirectoryOf(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev;
}

int TSysFile::Close() {
  const int fd = Fd(FHandle);
  FHandle = -1;
  return ErrorOr0(::close(fd));
}

void TSysFile::Discard() noexcept {
  if (FHandle >= 0) ::close(Fd(FHandle));
  FHandle = -1;
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
  FTempPath.clear();
}

int ResolveTarget(const std::string& fullPath, std::string& target) {
  if (char* real = ::realpath(fullPath.c_str(), nullptr)) {
    target = real;
    std::free(real);
    return 0;
  }
  // A missing file, or a link to one: follow the links by hand to the name to be created.
  std::string path = fullPath;
  int hops = 0;
  for (;; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == 40) return ELOOP;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : DirectoryOf(path) + link;
  }
  if (hops == 0) {
    target = fullPath;
    return 0;
  }
  const std::string dir = DirectoryOf(path);
  char* real = ::realpath(dir.c_str(), nullptr);
  target = real ? std::string(real) + "/" + path.substr(dir.size()) : path;
  std::free(real);
  return 0;
}

TSysFileFacts InspectTarget(const std::string& target) {
  TSysFileFacts facts;
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return facts;
  facts.Exists = true;
  facts.LinkCount = st.st_nlink;
  if (S_ISDIR(st.st_mode)) {
    facts.WriteError = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    facts.WriteError = kNotRegularFileError;
  } else if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    facts.WriteError = errno;
  } else {
    facts.MayWrite = true;
  }
  return facts;
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

void RemoveUnusedTemp(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st;
  // A writer holds its file locked from creation to rename, so a lock that is free means the
  // writer is gone; the name is checked again under the lock, as it may have been renamed.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
      st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path))
    ::unlink(path.c_str());
  ::close(fd);
}
