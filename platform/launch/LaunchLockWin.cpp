#include <windows.h>

#include "platform/launch/LaunchLock.h"
#include "platform/sysutils/AnsiText.h"

namespace {

constexpr DWORD kMaxNote = 256;

}  // namespace

TLockResult TLaunchLock::Take(const std::string& path, std::string_view note) {
  Release();
  FError = 0;
  // Write access shared with nobody: while any handle of this open lives (the caller's, or
  // cmd.exe's inherited one), every other take fails with a sharing violation. Readers of the
  // note share everything, so they may read it meanwhile.
  const std::wstring wide = AnsiToWide(path);
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return TLockResult::Held;
    FError = static_cast<int>(err);
    return TLockResult::Failed;
  }
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    FError = ERROR_INVALID_FUNCTION;
    return TLockResult::Failed;
  }
  FHandle = reinterpret_cast<std::intptr_t>(h);
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(note.size() < kMaxNote ? note.size() : kMaxNote);
  // A note that cannot be written is only left out.
  if (::SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 && ::SetEndOfFile(h))
    ::WriteFile(h, note.data(), size, &written, nullptr);
  return TLockResult::Taken;
}

void TLaunchLock::Release() {
  if (FHandle == kNone) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(FHandle));
  FHandle = kNone;
}

std::string TLaunchLock::ReadNote(const std::string& path) {
  const std::wstring wide = AnsiToWide(path);
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  char buffer[kMaxNote];
  DWORD got = 0;
  const BOOL read = ::ReadFile(h, buffer, sizeof buffer, &got, nullptr);
  ::CloseHandle(h);
  return read ? std::string(buffer, got) : std::string();
}
