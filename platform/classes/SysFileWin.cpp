// SysFile.h on Windows. Error codes are GetLastError's. Windows has no unnamed files, so the
// temporary file is always ".NAME.XXXXXX" beside the target; the writer holds it open from its
// creation, sharing it with no other opener but a rename, which is what keeps another writer's
// clean-up from taking it for a leftover. The replace is MoveFileExW, which Windows refuses
// while another program holds the target open (a transfer still reading "PLUDAT"): it is tried
// again for a short while, then the failure is reported and the target stays as it was.
#include <windows.h>

#include <algorithm>

#include "platform/classes/FileStream.h"
#include "platform/classes/SysFile.h"
#include "platform/sysutils/AnsiText.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr int kNameTries = 100;  // enough names to get past any number of racing writers
constexpr int kReplaceTries = 40;
constexpr DWORD kReplacePauseMs = 50;  // 2 s in all for a holder of the target to let go
constexpr DWORD kIoChunk = 1u << 30;   // ReadFile and WriteFile take a DWORD count

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L  // missing from older MinGW headers
#endif

int LastErrorOr0(BOOL ok) { return ok ? 0 : static_cast<int>(::GetLastError()); }

std::string DirectoryOf(const std::string& path) {
  const std::string dir = ExtractFilePath(path);
  return dir.empty() ? std::string(".\\") : dir;
}

// Whether the target's holder is another program that may soon let go (as against a refusal
// that lasts, such as a read-only file).
bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

}  // namespace

// Windows gives large blocks whole pages itself where it can: nothing to ask for.
void AdviseHugePages(void*, std::size_t) {}

namespace {

// Opens path for reading, shared with writers too, as a POSIX read is (the list may be open in
// an editor); 0 or the error code.
int OpenForReading(const std::string& path, HANDLE& file) {
  const std::wstring name = AnsiToWide(path);
  file = ::CreateFileW(name.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // A device (NUL, CON, COM1) or a pipe is no file of data.
    if (::GetFileType(file) == FILE_TYPE_DISK) return 0;
    ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    return kNotRegularFileError;
  }
  const DWORD err = ::GetLastError();
  // A directory is refused as "access denied": say what it is instead.
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ERROR_DIRECTORY_NOT_SUPPORTED;
  return static_cast<int>(err);
}

}  // namespace

int ReadFileInPieces(const std::string& path, std::size_t pieceSize,
                     const std::function<void(const char*, std::size_t)>& take,
                     std::uint64_t& total) {
  HANDLE file;
  if (const int err = OpenForReading(path, file)) return err;
  std::vector<char> buffer(std::min<std::size_t>(pieceSize, kIoChunk));
  int err = 0;
  try {
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
        err = static_cast<int>(::GetLastError());
      if (err != 0 || got == 0) break;
      total += got;
      take(buffer.data(), got);
    }
  } catch (...) {
    ::CloseHandle(file);
    throw;
  }
  ::CloseHandle(file);
  return err;
}

int ReadWholeFile(const std::string& path, TFileBlock& block, std::uint64_t maxBytes) {
  HANDLE file;
  if (const int err = OpenForReading(path, file)) return err;
  // One byte more than the size, so that the read which finds the end needs no second block.
  std::size_t firstSize = 65536;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) && size.QuadPart >= 0) {
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
      ::CloseHandle(file);
      return kFileTooLargeError;
    }
    firstSize = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  int err = 0;
  try {
    for (;;) {
      std::size_t room = 0;
      void* into = block.Room(firstSize, room);
      DWORD got = 0;
      if (!::ReadFile(file, into, static_cast<DWORD>(std::min<std::size_t>(room, kIoChunk)), &got,
                      nullptr))
        err = static_cast<int>(::GetLastError());
      if (err != 0 || got == 0) break;
      block.Filled(got);
      if (block.Size() > maxBytes) {  // it grew while being read
        err = kFileTooLargeError;
        break;
      }
    }
  } catch (...) {
    ::CloseHandle(file);
    throw;
  }
  ::CloseHandle(file);
  return err;
}

TSysFile::~TSysFile() {
  if (FHandle != -1) ::CloseHandle(Handle(FHandle));
}

int TSysFile::OpenExisting(const std::string& path) {
  const HANDLE file =
      ::CreateFileW(AnsiToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  FHandle = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

int TSysFile::CreateTemp(const std::string& target, bool, const TTempNamer& nextName) {
  // Windows files have no permission bits to carry over: a new file takes its folder's rights,
  // as the target did.
  const std::string dir = DirectoryOf(target);
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = dir + nextName();
    // FILE_SHARE_DELETE only, so that MoveFileExW may rename it while it is held; a clean-up
    // (RemoveUnusedTemp), which asks for the file alone, is refused for as long as it is.
    const HANDLE file = ::CreateFileW(AnsiToWide(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) continue;
      return static_cast<int>(err);
    }
    FHandle = reinterpret_cast<std::intptr_t>(file);
    FTempPath = name;
    return 0;
  }
  return ERROR_FILE_EXISTS;
}

int TSysFile::Truncate() {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(Handle(FHandle), start, nullptr, FILE_BEGIN))
    return static_cast<int>(::GetLastError());
  return LastErrorOr0(::SetEndOfFile(Handle(FHandle)));
}

int TSysFile::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, kIoChunk));
    DWORD wrote = 0;
    if (!::WriteFile(Handle(FHandle), data + done, want, &wrote, nullptr))
      return static_cast<int>(::GetLastError());
    if (wrote == 0) return ERROR_WRITE_FAULT;
    done += wrote;
  }
  return 0;
}

int TSysFile::FlushToDisk() { return LastErrorOr0(::FlushFileBuffers(Handle(FHandle))); }

// The system has no call that starts a range's write without waiting for it; its cache
// writes behind on its own.
int TSysFile::StartWriteBack(std::uint64_t, std::uint64_t) { return 0; }

int TSysFile::MoveOver(const std::string& target, const TTempNamer&) {
  // MOVEFILE_WRITE_THROUGH returns only once the new name is on the disk: the directory
  // needs no flush of its own.
  const std::wstring from = AnsiToWide(FTempPath), to = AnsiToWide(target);
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      break;
    const DWORD err = ::GetLastError();
    if (!IsHeld(err) || attempt == kReplaceTries) return static_cast<int>(err);
    ::Sleep(kReplacePauseMs);
  }
  FTempPath.clear();
  return 0;
}

// Windows keeps a second write: ReFS's block cloning and hard links are not used here.
int TSysFile::CloneInto(TSysFile&) const { return ERROR_NOT_SUPPORTED; }
int TSysFile::CopyInto(TSysFile&) const { return ERROR_NOT_SUPPORTED; }
int TSysFile::LinkAs(const std::string&) const { return ERROR_NOT_SUPPORTED; }
bool SameFileSystem(const std::string&, const std::string&) { return false; }
bool PlacedFileStaysOpen() { return false; }

int TSysFile::Close() {
  const HANDLE file = Handle(FHandle);
  FHandle = -1;
  return LastErrorOr0(::CloseHandle(file));
}

void TSysFile::Discard() noexcept {
  if (FHandle != -1) ::CloseHandle(Handle(FHandle));
  FHandle = -1;
  if (!FTempPath.empty()) ::DeleteFileW(AnsiToWide(FTempPath).c_str());
  FTempPath.clear();
}

int ResolveTarget(const std::string& fullPath, std::string& target) {
  target = fullPath;
  // Only a symbolic link (a reparse point) is followed, to the file it names; an ordinary name
  // stays as the caller wrote it.
  const std::wstring name = AnsiToWide(fullPath);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return 0;
  const HANDLE file =
      ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;  // a link to a missing file: written as a file
  wchar_t final[32768];
  const DWORD n = ::GetFinalPathNameByHandleW(file, final, 32768, FILE_NAME_NORMALIZED);
  ::CloseHandle(file);
  if (n == 0 || n >= 32768) return 0;
  std::wstring_view resolved(final, n);
  if (resolved.starts_with(L"\\\\?\\UNC\\")) {
    target = "\\\\" + WideToAnsi(resolved.substr(8));
  } else {
    if (resolved.starts_with(L"\\\\?\\")) resolved.remove_prefix(4);
    target = WideToAnsi(resolved);
  }
  return 0;
}

TSysFileFacts InspectTarget(const std::string& target) {
  TSysFileFacts facts;
  const std::wstring name = AnsiToWide(target);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.Exists = true;
  facts.LinkCount = 1;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.WriteError = ERROR_DIRECTORY_NOT_SUPPORTED;
    return facts;
  }
  if (attributes & FILE_ATTRIBUTE_DEVICE) {
    facts.WriteError = kNotRegularFileError;
    return facts;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    facts.WriteError = ERROR_ACCESS_DENIED;
    return facts;
  }
  // Opened for writing and let go again: the folder's rights decide as they will for the
  // write. A program that holds it without sharing does not take the right away; the replace
  // waits for it.
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    facts.MayWrite = err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
    if (!facts.MayWrite) facts.WriteError = static_cast<int>(err);
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info)) facts.LinkCount = info.nNumberOfLinks;
  ::CloseHandle(file);
  facts.MayWrite = true;
  return facts;
}

bool IsPermissionError(int error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_PRIVILEGE_NOT_HELD ||
         error == ERROR_WRITE_PROTECT;
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW(AnsiToWide(DirectoryOf(dir + "x") + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(WideToAnsi(entry.cFileName));
  while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

void RemoveUnusedTemp(const std::string& path) {
  // Opened alone (no sharing): refused while its writer, or anyone, holds it. Then removed
  // through this very handle, so that nobody can take hold of it between the check and the
  // removal.
  const HANDLE file = ::CreateFileW(AnsiToWide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      info.nNumberOfLinks == 1) {
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  ::CloseHandle(file);
}
