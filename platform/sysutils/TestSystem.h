// For tests: what differs between the systems that the suite runs on, so that a test states
// its one difference in a line instead of an #ifdef.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Ends the running test as skipped on Windows, saying why Windows cannot make its fault.
#define SKIP_ON_WINDOWS(why) \
  if (!kWindows) {           \
  } else                     \
    GTEST_SKIP() << "Windows cannot make this fault: " << (why)

// The body of a transfer script for this system: a /bin/sh script, or a batch file for cmd.exe.
inline const char* ScriptFor(const char* sh, const char* bat) { return kWindows ? bat : sh; }
