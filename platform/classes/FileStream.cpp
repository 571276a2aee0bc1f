#include "platform/classes/FileStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/classes/TempFileName.h"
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

TFileBlock ReadFileBlock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseOpen(path, errno);
  struct stat st;
  // One byte more than the size, so that the read which finds the end needs no second block:
  // growing a block of a whole list would copy it and hold both at once.
  std::size_t capacity = 65536;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    capacity = static_cast<std::size_t>(st.st_size) + 1;
  TFileBlock block;
  // Read to the end whatever fstat said: the file may grow, and pipes report no size.
  for (;;) {
    if (block.FCapacity == block.FSize) {
      const std::size_t grown =
          block.FSize == 0 ? capacity : block.FSize + (block.FSize >> 1) + 65536;
      // Not zero-filled: the read is the first to touch the pages.
      void* data = std::realloc(block.FData.get(), grown);
      if (!data) {
        ::close(fd);
        throw std::bad_alloc();
      }
      static_cast<void>(block.FData.release());
      block.FData.reset(static_cast<char*>(data));
      block.FCapacity = grown;
      AdviseHugePages(block.FData.get(), block.FCapacity);
    }
    const ssize_t n = ::read(fd, block.FData.get() + block.FSize, block.FCapacity - block.FSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      RaiseOpen(path, err);
    }
    if (n == 0) break;
    block.FSize += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return block;
}

std::string ReadFileBytes(const std::string& path) {
  const TFileBlock block = ReadFileBlock(path);
  return std::string(block.Data(), block.Size());
}

TSafeFileWriter::TSafeFileWriter(const std::string& path) {
  const std::string fullPath = ExpandFileName(path);
  if (const int err = ResolveTarget(fullPath, FTarget)) RaiseCreate(fullPath, err);
  const TSysFileFacts facts = InspectTarget(FTarget);
  // A file the user may not write stays untouched, as truncating it would have failed too.
  if (facts.Exists && !facts.MayWrite) RaiseCreate(FTarget, facts.WriteError);

  const std::string base = FTarget.substr(FTarget.rfind('/') + 1);
  const std::string dir = ExtractFilePath(FTarget);
  for (const std::string& name : NamesIn(dir))
    if (IsTempFileName(name, base)) RemoveUnusedTemp(dir + name);

  if (facts.Exists && facts.LinkCount > 1) {
    OpenInPlace();
    return;
  }
  const int err = FFile.CreateTemp(FTarget, facts.Exists, [this] { return NextTempName(); });
  // The file may be written where the directory may not (a shared folder): as careful editors
  // do, write it in place rather than refuse a save that the file allows.
  if (err != 0 && facts.Exists && IsPermissionError(err)) {
    OpenInPlace();
    return;
  }
  if (err != 0) RaiseCreate(FTarget, err);
  FBuffer.reserve(kWriteChunk);
}

void TSafeFileWriter::OpenInPlace() {
  if (const int err = FFile.OpenExisting(FTarget)) RaiseCreate(FTarget, err);
  FInPlace = true;
  FBuffer.reserve(kWriteChunk);
}

std::string TSafeFileWriter::NextTempName() const {
  return NewTempFileName(FTarget.substr(FTarget.rfind('/') + 1));
}

TSafeFileWriter::~TSafeFileWriter() {
  if (!FCommitted) FFile.Discard();
}

void TSafeFileWriter::Write(std::string_view bytes) {
  if (FBuffer.size() + bytes.size() <= kWriteChunk) {
    FBuffer.append(bytes);
    return;
  }
  Flush();
  // A large piece goes out as it stands: copying it into the buffer first would only cost time.
  if (bytes.size() >= kWriteChunk / 2)
    WriteOut(bytes);
  else
    FBuffer.append(bytes);
}

void TSafeFileWriter::Flush() {
  WriteOut(FBuffer);
  FBuffer.clear();
}

void TSafeFileWriter::WriteOut(std::string_view bytes) {
  // In place the old content goes only when the new starts to replace it: a failure before
  // (in building what is to be written) leaves the file as it was.
  if (FInPlace && !FEmptied) {
    if (FFile.Truncate() != 0) throw EWriteError("Stream write error");
    FEmptied = true;
  }
  if (FFile.Write(bytes.data(), bytes.size()) != 0) throw EWriteError("Stream write error");
}

void TSafeFileWriter::Commit() {
  Flush();
  // Without the flush a power cut soon after the rename can leave an empty or partial file
  // under the target's name, the very thing the replace is there to prevent.
  if (FFile.FlushToDisk() != 0) throw EWriteError("Stream write error");
  if (!FInPlace) {
    if (const int err = FFile.MoveOver(FTarget, [this] { return NextTempName(); }))
      RaiseCreate(FTarget, err);
  }
  FCommitted = true;
  // The flush above has reported any error that a close could; the file is in place by now.
  FFile.Close();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  TSafeFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}
