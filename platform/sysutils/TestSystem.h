// For tests: what differs between the systems that the suite runs on, so that a test states
// its one difference in a line instead of an #ifdef.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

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

// Ends the running test as skipped on Windows, saying why Windows cannot make its fault.
#define SKIP_ON_WINDOWS(why) \
  if (!kWindows) {           \
  } else                     \
    GTEST_SKIP() << "Windows cannot make this fault: " << (why)

// The body of a transfer script for this system: a /bin/sh script, or a batch file for cmd.exe.
inline const char* ScriptFor(const char* sh, const char* bat) { return kWindows ? bat : sh; }
