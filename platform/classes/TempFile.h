// A temporary file of the process's own, for bytes that must pass through a file on their way
// (a stream handed to a reader that takes only file names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Made under a fresh name in the system's folder for temporary files ($TMPDIR when set, else
// /tmp; on Windows the user's own, %TMP% or %TEMP%): created anew, never an existing file or a
// link met under that name, and open to its owner only. The destructor closes and removes it;
// on Windows the system removes it when its last handle closes, also after a crash, and
// others may open it only sharing its removal (as ReadWholeFile does).
class TTempFile {
 public:
  // prefix starts the file's name ("kelvaro-stdin-"). Raises EFCreateError ("Cannot create
  // file \"%s\". %s") when no such file can be made.
  explicit TTempFile(std::string_view prefix);
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile();

  const std::string& Path() const { return FPath; }
  // Appends bytes, unbuffered. Raises EWriteError ("Stream write error") when the system
  // takes fewer (a full disk).
  void Write(std::string_view bytes);
  // Closes the file for writing; it stays until the destructor. Raises EWriteError when the
  // system reports a failed write at the close. Call at most once.
  void Close();

 private:
  std::string FPath;
  std::intptr_t FHandle = -1;  // a descriptor, or on Windows a HANDLE
};
