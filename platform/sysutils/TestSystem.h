// For tests: what differs between the systems that the suite runs on, so that a test states
// its one difference in a line instead of an #ifdef.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/sysutils/FileUtils.h"

#ifdef _WIN32
#include <windows.h>
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// The faults that tests make, and the system's text for each, with which a message that
// reports it ends (SysErrorMessage of the system's own code: errno, or GetLastError's).
enum class TFault { NoSuchFile, NoSuchFolder, AccessDenied, IsADirectory, NoSpace };
inline int FaultCode(TFault fault) {
  // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
  // ERROR_DIRECTORY_NOT_SUPPORTED, ERROR_DISK_FULL
  constexpr int windows[] = {2, 3, 5, 336, 112};
  constexpr int posix[] = {ENOENT, ENOENT, EACCES, EISDIR, ENOSPC};
  return (kWindows ? windows : posix)[static_cast<int>(fault)];
}
inline std::string FaultText(TFault fault) { return SysErrorMessage(FaultCode(fault)); }

// The directory of the running test program, found without the code under test.
inline std::filesystem::path ThisProgramsDirectory() {
#ifdef _WIN32
  wchar_t name[MAX_PATH];
  return std::filesystem::path(name, name + ::GetModuleFileNameW(nullptr, name, MAX_PATH))
      .parent_path();
#else
  return std::filesystem::canonical("/proc/self/exe").parent_path();
#endif
}

// Removes a test's folder and everything in it. On Windows a program that the test started and
// no longer watches (a batch file that runs on) may still hold a file there open, or have the
// folder as its current directory, which stops the removal until it ends: the removal waits
// for that, a minute at most (a loaded machine is slow), then says what stopped it.
inline void RemoveTestFolder(const std::filesystem::path& dir) {
  std::error_code error;
  for (int i = 0; i < 1200; ++i) {
    error.clear();
    std::filesystem::remove_all(dir, error);
    if (!error || !kWindows) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (error) ADD_FAILURE() << "cannot remove " << dir << ": " << error.message();
}

// Ends the running test as skipped on Windows, saying why Windows cannot make its fault.
#define SKIP_ON_WINDOWS(why) \
  if (!kWindows) {           \
  } else                     \
    GTEST_SKIP() << "Windows cannot make this fault: " << (why)

#ifdef _WIN32
// While it lives, the user's regional settings give separator as the decimal separator, for
// this process and the programs it starts (Windows's own place for it, which GetLocaleInfoEx
// reads). The one before comes back afterwards. The settings are the user's, shared by every
// test that runs meanwhile: a named mutex of the session lets one test at a time have them,
// from before it sets them until it has put the old ones back (the others wait for it).
class TRegionalDecimalSeparator {
 public:
  explicit TRegionalDecimalSeparator(const wchar_t* separator)
      : FLock(::CreateMutexW(nullptr, FALSE, L"Local\\kelvaro-test-regional-settings")) {
    // Generous: the tests of a window hold them each for a few seconds, on a loaded machine
    // for longer.
    const DWORD waited = FLock ? ::WaitForSingleObject(FLock, 600000) : WAIT_FAILED;
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      ADD_FAILURE() << "the regional settings stayed another test's for 10 minutes";
      return;
    }
    FHeld = true;
    wchar_t old[8];
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, old, 8);
    FOld.assign(old, n > 0 ? n - 1 : 0);
    EXPECT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator));
  }
  ~TRegionalDecimalSeparator() {
    if (!FOld.empty()) ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FOld.c_str());
    if (FHeld) ::ReleaseMutex(FLock);
    if (FLock) ::CloseHandle(FLock);
  }
  TRegionalDecimalSeparator(const TRegionalDecimalSeparator&) = delete;
  TRegionalDecimalSeparator& operator=(const TRegionalDecimalSeparator&) = delete;

 private:
  HANDLE FLock;
  bool FHeld = false;
  std::wstring FOld;
};
#endif

// The body of a transfer script for this system: a /bin/sh script, or a batch file for cmd.exe.
inline const char* ScriptFor(const char* sh, const char* bat) { return kWindows ? bat : sh; }
