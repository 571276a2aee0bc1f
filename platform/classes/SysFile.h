// The operating system's file calls under the safe file writer (FileStream.h): the few steps
// it is made of, one implementation per system (SysFilePosix.cpp, SysFileWin.cpp), so that the
// writer's rules stay portable, and the whole-file read under ReadFileBytes. Every call that can
// fail returns 0 or the system's error code (errno; GetLastError on Windows), which SysErrorMessage
// turns into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TFileBlock;

// What the writer needs to know of the file it is about to write.
struct TSysFileFacts {
  bool Exists = false;
  // Whether the process may write the existing file; WriteError says why not (a directory
  // gives the system's "is a directory" code, anything else but a regular file
  // kNotRegularFileError: a device or a named pipe is never replaced by a file).
  bool MayWrite = false;
  int WriteError = 0;
  std::uint64_t LinkCount = 0;  // names (hard links) of the existing file
};

// Gives the name (without directory) to try next for a temporary file.
using TTempNamer = std::function<std::string()>;

// A file open for writing. The destructor closes it; it neither flushes nor removes it.
class TSysFile {
 public:
  TSysFile() = default;
  TSysFile(const TSysFile&) = delete;
  TSysFile& operator=(const TSysFile&) = delete;
  ~TSysFile();

  // Opens an existing file for writing; its content stays until Truncate or Write.
  int OpenExisting(const std::string& path);
  // Makes the file that is to replace target, in target's directory, and holds it so that
  // RemoveUnusedTemp leaves it alone while it is open. Unnamed where the system offers it, so
  // that a process killed meanwhile leaves nothing behind; else under the first name from
  // nextName that is free. It gets an existing target's permission bits (an error when it
  // cannot) and, where the process may, its owner and group; for a new target, the bits the
  // process gives every new file.
  int CreateTemp(const std::string& target, bool targetExists, const TTempNamer& nextName);
  int Truncate();
  int Write(const char* data, std::size_t size);  // all of it, or an error
  int FlushToDisk();                              // returns once the data are on the disk
  // Asks the system to start writing [offset, offset + size) of what was written to the disk
  // now, without waiting for it, so that the flush at the end finds most of it there already.
  // Only a hint: it changes nothing that FlushToDisk promises, and a system without such a
  // call (Windows) does nothing. 0 or the system's error, which a caller may ignore: the
  // flush reports what matters.
  int StartWriteBack(std::uint64_t offset, std::uint64_t size);
  // Puts this complete temporary file in target's place in one step (an unnamed one first gets
  // a fresh name from nextName, as a name cannot be linked over an existing file), then flushes
  // the directory so that the new name survives a power cut. Still open afterwards.
  int MoveOver(const std::string& target, const TTempNamer& nextName);
  // For a complete file (flushed, put in place), ways to give its bytes to another file without
  // writing them a second time. to is an empty file just made by CreateTemp; its own flush and
  // MoveOver then put it in place. On failure nothing has changed (to is still empty).
  // CloneInto: the bytes shared, not copied (a reflink, Linux's FICLONE): an error where the
  // file system has no such sharing (ext4), across file systems, and on Windows.
  int CloneInto(TSysFile& to) const;
  // CopyInto: copied by the system (copy_file_range), not through this process; the file is
  // opened again for reading by its descriptor, never by its name. An error on Windows.
  int CopyInto(TSysFile& to) const;
  // One more name for this very file: a hard link at path (which must not exist: EEXIST), the
  // directory then flushed so that the name lasts. An error across file systems, on one without
  // hard links, and on Windows.
  int LinkAs(const std::string& path) const;
  int Close();
  // Closes the file and removes the temporary file's name, if it has one. For failures.
  void Discard() noexcept;

 private:
  std::intptr_t FHandle = -1;
  std::string FTempPath;  // the temporary file's name until MoveOver; empty when unnamed
};

// The reads take only a regular file (links followed): one that is anything else (a named pipe,
// a device, a socket) is refused as kNotRegularFileError before a byte is read, and is opened
// so that a named pipe without a writer never blocks the opener. A directory is the system's
// own error.

// Reads the file at path whole into block (empty at the start), to its end whatever size the
// system reported at the start (a file may grow): kFileTooLargeError, the block as far as it
// came, once it holds more than maxBytes.
// Raises std::bad_alloc, the file closed, when there is no memory for it.
int ReadWholeFile(const std::string& path, TFileBlock& block, std::uint64_t maxBytes);

// Hands every byte of the file at path to take, in order, in pieces of at most pieceSize
// bytes, and counts them in total. Whatever take raises passes through, the file closed.
int ReadFileInPieces(const std::string& path, std::size_t pieceSize,
                     const std::function<void(const char*, std::size_t)>& take,
                     std::uint64_t& total);

// The file that writing fullPath reaches: symbolic links followed to their end, also when the
// last one names a file that does not exist yet (so that writing creates it). An error only
// for a chain of links that does not end.
int ResolveTarget(const std::string& fullPath, std::string& target);
TSysFileFacts InspectTarget(const std::string& target);
// Whether the directories of a and b (ExtractFilePath's: a folder is given with its last
// separator) lie on one file system, so that a file in one may
// share its bytes with a file in the other (TSysFile::CloneInto, LinkAs). False when it cannot
// be told, and on Windows.
bool SameFileSystem(const std::string& a, const std::string& b);

// Whether a file put in place (TSysFile::MoveOver) may stay open for CloneInto and LinkAs.
// POSIX: yes. Windows: no, as its handle was opened to keep other writers away and would keep
// every reader away too; neither call is offered there.
bool PlacedFileStaysOpen();
// Whether error means that the process lacks the right (as against a full or failed disk).
bool IsPermissionError(int error);
// The names in a directory; none when it cannot be read.
std::vector<std::string> NamesIn(const std::string& dir);
// Removes path when it is a regular file of this process's user, with one name, that no
// writer holds (TSysFile::CreateTemp); leaves anything else alone, silently.
void RemoveUnusedTemp(const std::string& path);
