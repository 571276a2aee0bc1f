// Reading a file whole and writing one safely, with the platform's stream errors.
#pragma once

#include <string>
#include <string_view>

#include "platform/sysutils/Exception.h"

class EStreamError : public Exception {
 public:
  using Exception::Exception;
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
// "Stream write error": the system took fewer bytes than it was given.
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with huge pages
// when they are first touched; only worth it for blocks of many MiB (smaller ones are left as
// they are). A large list's block is then faulted in 2 MiB at a time rather than 4 KiB: on a
// virtual machine the page faults of a 100 MB block cost more than reading the file itself.
// Changes nothing that the program can see; ignored where the system has no such pages.
void AdviseHugePages(void* data, std::size_t size);

// Returns every byte of the file. Raises EFOpenError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Writes a file so that it is either complete or untouched: the bytes go to a temporary file
// in the same directory, which is renamed over the target only by Commit(). An existing
// target keeps its permission bits; a link is followed to the file it names. Destroying the
// writer without Commit() (on any error) removes the temporary file and leaves the target as
// it was.
// Raises EFCreateError when the target cannot be written (a read-only file or directory, a
// missing directory) and EWriteError when a write or the final flush is cut short.
class TSafeFileWriter {
 public:
  explicit TSafeFileWriter(const std::string& path);
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;
  ~TSafeFileWriter();

  // Buffered; raises EWriteError when the system refuses bytes.
  void Write(std::string_view bytes);
  // Flushes, closes and renames into place.
  void Commit();

 private:
  void Flush();
  void Discard() noexcept;

  std::string FTarget;    // full path of the file being replaced
  std::string FTempPath;  // the temporary file beside it
  int FFd = -1;
  std::string FBuffer;
};

// Writes bytes as the whole content of path through TSafeFileWriter.
void WriteFileBytes(const std::string& path, std::string_view bytes);
