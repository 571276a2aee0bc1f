// Reading a file whole and writing one safely, with the platform's stream errors.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/classes/SysFile.h"
#include "platform/sysutils/Exception.h"

class EStreamError : public Exception {
 public:
  // reason: the system's text for what went wrong ("No space left on device"), which the
  // message already ends with; "" when there is none.
  explicit EStreamError(std::string message, std::string reason = {})
      : Exception(std::move(message)), FReason(std::move(reason)) {}
  const std::string& Reason() const noexcept { return FReason; }

 private:
  std::string FReason;
};
// "Cannot open file \"%s\". %s": full path, then the system's text for the error.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// "Cannot create file \"%s\". %s": full path, then the system's text for the error.
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// "NAME: Stream write error: REASON": the system took fewer bytes than it was given, or
// failed to flush them; NAME is the file as the caller named it, REASON the system's text.
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// Raises EWriteError for the file called name and the system's error code err.
[[noreturn]] void RaiseWriteError(const std::string& name, int err);

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with huge pages
// when they are first touched; only worth it for blocks of many MiB (smaller ones are left as
// they are). A large list's block is then faulted in 2 MiB at a time rather than 4 KiB: on a
// virtual machine the page faults of a 100 MB block cost more than reading the file itself.
// Changes nothing that the program can see; ignored where the system has no such pages.
void AdviseHugePages(void* data, std::size_t size);

// Every byte of a file, in a block of its own (malloc'ed, never zero-filled first).
class TFileBlock {
 public:
  const char* Data() const { return FData.get(); }
  std::size_t Size() const { return FSize; }
  // Hands the block over: free it with std::free. The block is empty afterwards.
  char* Release() {
    FSize = FCapacity = 0;
    return FData.release();
  }

 private:
  // The system's read (SysFile.h) fills the block through Room and Filled.
  friend int ReadWholeFile(const std::string& path, TFileBlock& block, std::uint64_t maxBytes);
  // Where the next read goes and how many bytes fit there (room). A full block grows first: to
  // firstSize bytes the first time, by half after. Raises std::bad_alloc when there is no memory.
  void* Room(std::size_t firstSize, std::size_t& room);
  void Filled(std::size_t n) { FSize += n; }
  struct TFree {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, TFree> FData;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
};

// No bound but the memory's.
inline constexpr std::uint64_t kAnySize = ~std::uint64_t{0};

// Returns every byte of the regular file at path, of at most maxBytes. Raises EFOpenError
// ("Cannot open file \"%s\". %s") when it cannot be opened or read, is not a regular file
// ("Not a regular file": a device, a named pipe) or holds more than maxBytes ("File too
// large"), and std::bad_alloc when there is no memory for it.
TFileBlock ReadFileBlock(const std::string& path, std::uint64_t maxBytes = kAnySize);
std::string ReadFileBytes(const std::string& path, std::uint64_t maxBytes = kAnySize);

// Writes a file so that it is either complete or untouched, even across a crash or a power
// cut. The bytes go to a temporary file in the target's directory, which Commit() flushes to
// the disk, puts in the target's place in one step, and makes lasting by flushing the
// directory. The new file keeps an existing target's permission bits and, where the process
// may (root may), its owner and group; a new one gets the bits the process gives any new file.
// A symbolic link is followed to the file it names, which is written (or, for a link to a file
// that does not exist yet, created); the link stays. Where the system offers unnamed files
// (Linux) the temporary file has no name until it is complete, so a process killed meanwhile
// leaves nothing behind; elsewhere it is ".NAME.XXXXXX" beside the target, and each writer of
// the target removes those that a killed run left (never one that a running writer holds).
//
// The target is written in place instead (emptied when the first bytes go out, at the latest
// at Commit(), then written and flushed) when it has several names (hard links), which a
// replace would split (unless the writer is made with TLinkedTarget::Replace), or when it may be
// written but no temporary file can be made beside it or given its permission bits for want of the
// right (a directory the user may not write). A failure after the emptying then leaves it short:
// what it held is lost. A failure before then leaves it as it was.
//
// On Windows the new file takes its folder's rights (there are no bits to keep), links are
// followed only where the system shows them as such, and a target that another program holds
// open is replaced once it lets go, within 2 seconds; after that the write fails with the
// system's reason and the target stays as it was (SysFileWin.cpp).
//
// Destroying the writer without Commit() (on any error) removes the temporary file and leaves
// the target as it was (in place: as it was, or short, as above).
// Raises EFCreateError when the target cannot be written (a read-only file, a directory, a
// missing directory, a read-only directory when the file does not exist yet, or something
// other than a regular file, such as a device or a named pipe, also through a link: it is
// never replaced) and EWriteError, naming the file as path gives it, when a write or a flush is
// cut short (a full disk).
//
// After Commit() the file stays open until the writer goes, so that its bytes can be given to
// another file without being written again (ShareInto, LinkAs).
//
// What a target with several names gets: written in place, so that every name shows the new
// bytes (the default), or replaced like any other, its other names keeping the old bytes (a
// file whose other name is a copy kept of it, which must never change: LinkAs makes such).
enum class TLinkedTarget { WriteInPlace, Replace };

class TSafeFileWriter {
 public:
  explicit TSafeFileWriter(const std::string& path,
                           TLinkedTarget linked = TLinkedTarget::WriteInPlace);
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;
  ~TSafeFileWriter();

  // Buffered; raises EWriteError when the system refuses bytes. Every 8 MiB that reach the
  // file, the system is asked to start putting them on the disk (TSysFile::StartWriteBack), so
  // that Commit's flush finds most of a large file there already: a hint, which changes
  // nothing of the above.
  void Write(std::string_view bytes);
  // Writes what is buffered, flushes it to the disk and puts the file in place.
  void Commit();

  // The file being written, links followed (full path).
  const std::string& Target() const { return FTarget; }

  // After Commit: gives copy, a writer that has been given nothing yet, this file's bytes
  // without writing them again: shared where the file system can (a reflink), else, when
  // copyElse, copied by the system. copy's Commit then puts it in place. Returns 0, or the
  // system's error with copy still empty (on Windows always).
  int ShareInto(TSafeFileWriter& copy, bool copyElse) const;
  // After Commit: one more name for the file written, path (which must not exist), by a hard
  // link, lasting once this returns. Returns 0, or the system's error (across file systems, on
  // one without hard links, on Windows; EINVAL for a file written in place, whose next write
  // would be in place too). The file then has two names: its next writer must be
  // made with TLinkedTarget::Replace, or it writes into what both names show.
  int LinkAs(const std::string& path) const;

 private:
  void OpenInPlace();
  void Flush();
  void WriteOut(std::string_view bytes);
  std::string NextTempName() const;

  const std::string FName;  // the file as the caller named it, for messages
  std::string FTarget;      // full path of the file being written, links followed
  TSysFile FFile;       // the temporary file, or the target itself when in place
  bool FInPlace = false;
  bool FEmptied = false;  // in place: the old content is gone
  bool FCommitted = false;
  std::string FBuffer;
  std::uint64_t FWritten = 0;        // bytes that went to the file
  std::uint64_t FWriteBackFrom = 0;  // where the bytes not yet sent on to the disk begin
};

// Writes bytes as the whole content of path through TSafeFileWriter.
void WriteFileBytes(const std::string& path, std::string_view bytes);
