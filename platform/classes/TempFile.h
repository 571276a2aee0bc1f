// A temporary file of the process's own, for bytes that must pass through a file on their way
// (a stream handed to a reader that takes only file names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Made in the system's folder for temporary files ($TMPDIR when set, else /tmp; on Windows the
// user's own, %TMP% or %TEMP%), so that nothing of it is left when the process is killed: on
// Linux without a name (O_TMPFILE, or removed as soon as it is open), reached through its
// descriptor ("/proc/self/fd/N") until the destructor closes it; on Windows under a fresh name
// that the system removes when its last handle closes, also after a crash (others may open it
// only sharing its removal, as ReadWholeFile does). Where neither can be had (no /proc) it has
// a fresh name until the destructor removes it. Never an existing file or a link met under a
// name, and open to its owner only.
class TTempFile {
 public:
  // prefix starts the file's name ("kelvaro-stdin-"). Raises EFCreateError ("Cannot create
  // file \"%s\". %s") when no such file can be made.
  explicit TTempFile(std::string_view prefix);
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile();

  // The name to open it by, while this object lives.
  const std::string& Path() const { return FPath; }
  // The name for messages: its folder and prefix ("/tmp/kelvaro-list-XXXXXX") when unnamed.
  const std::string& Name() const { return FName; }
  // Appends bytes, unbuffered. Raises EWriteError ("NAME: Stream write error: REASON") when
  // the system takes fewer (a full disk).
  void Write(std::string_view bytes);
  // Closes the file for writing; it stays until the destructor. Raises EWriteError when the
  // system reports a failed write at the close. Call at most once.
  void Close();

 private:
  std::string FPath;
  std::string FName;
  bool FNamed = false;         // POSIX: it has a name of its own, removed by the destructor
  std::intptr_t FHandle = -1;  // a descriptor, or on Windows a HANDLE
};
