#include "platform/classes/FileStream.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/classes/SysFile.h"
#include "platform/classes/TempFileName.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
// Every this many bytes written, the system is asked to start putting them on the disk: the
// disk then works while the rest is made and written, and the flush at the commit waits only
// for the last few. Waiting for all of a large file at the end took as long as writing it.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

[[noreturn]] void RaiseOpen(const std::string& path, int err) {
  const std::string reason = SysErrorMessage(err);
  throw EFOpenError(
      Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(), reason.c_str()), reason);
}

[[noreturn]] void RaiseCreate(const std::string& fullPath, int err) {
  const std::string reason = SysErrorMessage(err);
  throw EFCreateError(Format("Cannot create file \"%s\". %s", fullPath.c_str(), reason.c_str()),
                      reason);
}

}  // namespace

[[noreturn]] void RaiseWriteError(const std::string& name, int err) {
  const std::string reason = SysErrorMessage(err);
  throw EWriteError(Format("%s: Stream write error: %s", name.c_str(), reason.c_str()), reason);
}

namespace {

// The file's own name, without its directory.
std::string BaseName(const std::string& path) { return path.substr(ExtractFilePath(path).size()); }

}  // namespace

void* TFileBlock::Room(std::size_t firstSize, std::size_t& room) {
  if (FCapacity == FSize) {
    const std::size_t grown = FSize == 0 ? firstSize : FSize + (FSize >> 1) + 65536;
    // Not zero-filled: the read is the first to touch the pages.
    void* data = std::realloc(FData.get(), grown);
    if (!data) throw std::bad_alloc();
    static_cast<void>(FData.release());
    FData.reset(static_cast<char*>(data));
    FCapacity = grown;
    AdviseHugePages(FData.get(), FCapacity);
  }
  room = FCapacity - FSize;
  return FData.get() + FSize;
}

TFileBlock ReadFileBlock(const std::string& path, std::uint64_t maxBytes) {
  TFileBlock block;
  if (const int err = ReadWholeFile(path, block, maxBytes)) RaiseOpen(path, err);
  return block;
}

std::string ReadFileBytes(const std::string& path, std::uint64_t maxBytes) {
  const TFileBlock block = ReadFileBlock(path, maxBytes);
  return std::string(block.Data(), block.Size());
}

TSafeFileWriter::TSafeFileWriter(const std::string& path, TLinkedTarget linked) : FName(path) {
  const std::string fullPath = ExpandFileName(path);
  if (const int err = ResolveTarget(fullPath, FTarget)) RaiseCreate(fullPath, err);
  const TSysFileFacts facts = InspectTarget(FTarget);
  // A file the user may not write stays untouched, as truncating it would have failed too.
  if (facts.Exists && !facts.MayWrite) RaiseCreate(FTarget, facts.WriteError);

  const std::string base = BaseName(FTarget);
  const std::string dir = ExtractFilePath(FTarget);
  for (const std::string& name : NamesIn(dir))
    if (IsTempFileName(name, base)) RemoveUnusedTemp(dir + name);

  if (facts.Exists && facts.LinkCount > 1 && linked == TLinkedTarget::WriteInPlace) {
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

std::string TSafeFileWriter::NextTempName() const { return NewTempFileName(BaseName(FTarget)); }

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
    if (const int err = FFile.Truncate()) RaiseWriteError(FName, err);
    FEmptied = true;
  }
  if (const int err = FFile.Write(bytes.data(), bytes.size())) RaiseWriteError(FName, err);
  FWritten += bytes.size();
  if (FWritten - FWriteBackFrom >= kWriteBackStep) {
    // A hint only: a failure here is the flush's to report.
    static_cast<void>(FFile.StartWriteBack(FWriteBackFrom, FWritten - FWriteBackFrom));
    FWriteBackFrom = FWritten;
  }
}

void TSafeFileWriter::Commit() {
  Flush();
  // Without the flush a power cut soon after the rename can leave an empty or partial file
  // under the target's name, the very thing the replace is there to prevent.
  if (const int err = FFile.FlushToDisk()) RaiseWriteError(FName, err);
  if (!FInPlace) {
    if (const int err = FFile.MoveOver(FTarget, [this] { return NextTempName(); }))
      RaiseCreate(FTarget, err);
  }
  FCommitted = true;
  // The flush above has reported any error that a close could; the file is in place by now and
  // stays open (the destructor closes it) for ShareInto and LinkAs where the system allows.
  if (!PlacedFileStaysOpen()) FFile.Close();
}

int TSafeFileWriter::ShareInto(TSafeFileWriter& copy, bool copyElse) const {
  if (!FCommitted || copy.FInPlace || copy.FCommitted || !copy.FBuffer.empty()) return EINVAL;
  int err = FFile.CloneInto(copy.FFile);
  if (err != 0 && copyElse) err = FFile.CopyInto(copy.FFile);
  return err;
}

int TSafeFileWriter::LinkAs(const std::string& path) const {
  // A file written in place is one whose next write is in place too: the second name would
  // change with it.
  if (!FCommitted || FInPlace) return EINVAL;
  return FFile.LinkAs(path);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  TSafeFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}
