#include "platform/classes/FileStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/sysutils/FileUtils.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

[[noreturn]] void RaiseOpen(const std::string& path, int err) {
  throw EFOpenError(Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(),
                           SysErrorMessage(err).c_str()));
}

[[noreturn]] void RaiseCreate(const std::string& fullPath, int err) {
  throw EFCreateError(
      Format("Cannot create file \"%s\". %s", fullPath.c_str(), SysErrorMessage(err).c_str()));
}

}  // namespace

void AdviseHugePages(void* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  if (size < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::string ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseOpen(path, errno);
  struct stat st;
  std::string bytes;
  // One byte more than the size, so that the read which finds the end needs no second block:
  // growing a block of a whole list would copy it and hold both at once.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    AdviseHugePages(bytes.data(), bytes.capacity());
  }
  // Read to the end whatever fstat said: the file may grow, and pipes report no size.
  std::size_t used = 0;
  for (;;) {
    if (bytes.capacity() == used) bytes.reserve(used + (used >> 1) + 65536);
    bytes.resize(bytes.capacity());
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      RaiseOpen(path, err);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

TSafeFileWriter::TSafeFileWriter(const std::string& path) {
  FTarget = ExpandFileName(path);
  // Replace the file a link names, not the link itself.
  if (char* real = ::realpath(FTarget.c_str(), nullptr)) {
    FTarget = real;
    std::free(real);
  }
  struct stat st;
  const bool exists = ::stat(FTarget.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) RaiseCreate(FTarget, EISDIR);
  // A file the user may not write stays untouched, as truncating it would have failed too.
  if (exists && ::access(FTarget.c_str(), W_OK) != 0) RaiseCreate(FTarget, errno);

  std::string pattern =
      ExtractFilePath(FTarget) + "." + FTarget.substr(FTarget.rfind('/') + 1) + ".XXXXXX";
  FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (FFd < 0) RaiseCreate(FTarget, errno);
  FTempPath = pattern;
  const mode_t mode = exists ? (st.st_mode & 07777) : [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  ::fchmod(FFd, mode);
  FBuffer.reserve(kWriteChunk);
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() noexcept {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
  FTempPath.clear();
}

void TSafeFileWriter::Write(std::string_view bytes) {
  if (FBuffer.size() + bytes.size() > kWriteChunk) {
    Flush();
    if (bytes.size() >= kWriteChunk) {
      FBuffer.assign(bytes);
      Flush();
      return;
    }
  }
  FBuffer.append(bytes);
}

void TSafeFileWriter::Flush() {
  std::size_t done = 0;
  while (done < FBuffer.size()) {
    const ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EWriteError("Stream write error");
    done += static_cast<std::size_t>(n);
  }
  FBuffer.clear();
}

void TSafeFileWriter::Commit() {
  Flush();
  // close() is where some file systems report a full disk.
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) throw EWriteError("Stream write error");
  if (::rename(FTempPath.c_str(), FTarget.c_str()) != 0) RaiseCreate(FTarget, errno);
  FTempPath.clear();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  TSafeFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}
