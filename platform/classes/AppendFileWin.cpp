// AppendFile.h on Windows. Error codes are GetLastError's.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/classes/AppendFile.h"
#include "platform/sysutils/AnsiText.h"
#include "platform/sysutils/FileUtils.h"

namespace {

#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L  // missing from older MinGW headers
#endif

// Closes the file when the append ends, however it ends; closing also drops the lock.
class THandle {
 public:
  explicit THandle(HANDLE handle) : FHandle(handle) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() {
    if (FHandle != INVALID_HANDLE_VALUE) ::CloseHandle(FHandle);
  }
  HANDLE Get() const { return FHandle; }

 private:
  const HANDLE FHandle;
};

int LastError() { return static_cast<int>(::GetLastError()); }

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The appenders' lock: one byte far beyond any end the file will reach. Windows's locks keep
// other handles from the bytes they cover, so a lock on the file's own bytes would refuse its
// readers (history, diff) while an append runs.
constexpr std::uint64_t kLockByte = 0x7FFFFFFFFFFFFFFEull;

}  // namespace

int AppendRecord(const std::string& path, std::string_view record, char lineEnd) {
  const std::wstring name = AnsiToWide(path);
  // Read access for the look at the last byte, write access for a cut-back. Shared with other
  // appenders and readers, and with a rename or removal, as a POSIX file is.
  const THandle file(::CreateFileW(
      name.c_str(), FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    const int err = LastError();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return ERROR_DIRECTORY_NOT_SUPPORTED;
    return err;
  }
  const HANDLE h = file.Get();
  if (::GetFileType(h) != FILE_TYPE_DISK) return kNotRegularFileError;
  // The lock makes the look at the end, the write and any cut-back one step among appenders;
  // LockFileEx waits for it.
  OVERLAPPED lockAt = At(kLockByte);
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lockAt)) return LastError();

  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size)) return LastError();
  const auto before = static_cast<std::uint64_t>(size.QuadPart);

  std::string bytes;
  bytes.reserve(record.size() + 1);
  char last = lineEnd;
  if (before > 0) {
    OVERLAPPED lastAt = At(before - 1);
    DWORD got = 0;
    if (!::ReadFile(h, &last, 1, &got, &lastAt)) return LastError();
    if (got != 1) return ERROR_HANDLE_EOF;
  }
  if (last != lineEnd) bytes += lineEnd;
  bytes += record;

  // Every write goes to the end, whatever another program did meanwhile (O_APPEND's rule).
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    OVERLAPPED writeAt = At(~std::uint64_t{0});
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, bytes.data() + done, want, &written, &writeAt))
      err = LastError();
    else if (written == 0)
      err = ERROR_WRITE_FAULT;
    done += written;
  }
  if (err == 0 && !::FlushFileBuffers(h)) err = LastError();
  if (err != 0) {
    // What was written of the record goes again; what was there before stays.
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(before);
    if (::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h))
      ::FlushFileBuffers(h);
    return err;
  }
  return 0;
}

namespace {

// The file's identity: its volume and its index on it.
bool SameFile(HANDLE a, const std::wstring& name) {
  const THandle b(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return b.Get() != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(a, &x) &&
         ::GetFileInformationByHandle(b.Get(), &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

int RotateRecords(const std::string& path, const std::string& rotatedPath, std::uint64_t atBytes) {
  const std::wstring name = AnsiToWide(path);
  const THandle file(::CreateFileW(name.c_str(), FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    const int err = LastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? 0 : err;
  }
  const HANDLE h = file.Get();
  if (::GetFileType(h) != FILE_TYPE_DISK) return ERROR_INVALID_PARAMETER;
  OVERLAPPED lockAt = At(kLockByte);
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lockAt)) return LastError();
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size)) return LastError();
  if (static_cast<std::uint64_t>(size.QuadPart) < atBytes) return 0;
  // Another rotated it while this one waited for the lock: path is a new file by now.
  if (!SameFile(h, name)) return 0;
  if (!::MoveFileExW(name.c_str(), AnsiToWide(rotatedPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return LastError();
  return 0;
}
