// A lock on a file that a watched launch holds for as long as its batch file runs, so that
// "one at a time" outlives the process that started it: a window closed or a command that did
// not wait leaves the lock with the batch file's watcher (TWatchedLaunch::Start).
//
// Taking never waits: a file locked by another holder, in this process or any other, is
// refused until every holder has let go. A holder lets go however it ends (a crash, a kill):
// the system drops the lock with its last handle, so no stale lock ever blocks. On Linux the
// lock is a flock on the file's open description, shared with the keeper process that reaps
// the batch file; on Windows the file is opened without write sharing and the handle is
// inherited by cmd.exe, which holds it until it ends. The file stays on the disk: its presence
// means nothing; only a holder does.
//
// The holder may leave a short note in the file (a send's time), which one that is refused
// can read (ReadNote) to say whom it waits for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TLockResult {
  Taken,   // this object holds the lock
  Held,    // another holder has it
  Failed,  // the file could not be made or opened (Error() says why)
};

class TLaunchLock {
 public:
  TLaunchLock() = default;
  ~TLaunchLock() { Release(); }
  TLaunchLock(const TLaunchLock&) = delete;
  TLaunchLock& operator=(const TLaunchLock&) = delete;

  // Tries to take the lock on the file at path (made when missing, with the bits the process
  // gives any new file) and, when taken, writes note as its whole content (where the file may
  // be written; a note that cannot be written is left out). An earlier hold is let go first.
  TLockResult Take(const std::string& path, std::string_view note = {});
  // The system's error of a Failed take; 0 otherwise.
  int Error() const { return FError; }
  bool Taken() const { return FHandle != kNone; }
  // Lets go of this object's share of the lock (a launch it was handed to keeps its own).
  void Release();

  // The note in the lock file at path; "" when there is none or it cannot be read.
  static std::string ReadNote(const std::string& path);

  // The system's handle (a file descriptor, a HANDLE), for the launch that takes it over.
  std::intptr_t Handle() const { return FHandle; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t FHandle = kNone;
  int FError = 0;
};
