// Under Wine, the suite's programs and every program they start run without Linux's address
// randomization (cmake/wine-layout.sh, through which cmake/wine-run.sh starts them): with it,
// about one Wine process in eight thousand finds its heap over the page that Windows keeps at
// 0x7ffe0000 and cannot start, and the program that started it sees a start that failed. And
// a program that crashes ends (scripts/wine-env.sh): on an X display Wine's debugger would
// otherwise ask in a dialog first, and the test would wait for an answer that never comes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/classes/TestFiles.h"

namespace {

constexpr unsigned long kAddrNoRandomize = 0x0040000;  // the personality's flag (setarch -R)
// Wine keeps 0x7ff00000-0x7fff0000 for the shared user data; a heap that starts below it
// was not put there at random (the loader ends at 0x7d005000).
constexpr unsigned long long kSharedUserDataArea = 0x7ff00000;
// Set for the copy of this test that the test starts: where it reports.
constexpr const char* kProbe = "KELVARO_WINE_START_PROBE";
// Set for the copy that crashes.
constexpr const char* kCrash = "KELVARO_WINE_CRASH_PROBE";

bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// A Linux file (Wine's Z: is /), read to its end: /proc's files give no size.
std::string ReadUnixFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A line for each Linux process whose command line holds marker (Wine shows a process's
// Windows command line there): its personality, where its heap starts, its command line.
std::string LayoutsOfProcessesNamed(const std::string& marker) {
  std::ostringstream report;
  for (const auto& entry : std::filesystem::directory_iterator("Z:\\proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string commandLine = ReadUnixFile(entry.path() / "cmdline");
    if (commandLine.find(marker) == std::string::npos) continue;
    for (char& c : commandLine)
      if (c == '\0') c = ' ';
    const std::string maps = ReadUnixFile(entry.path() / "maps");
    const std::size_t heap = maps.find("[heap]");
    const std::size_t line = heap == std::string::npos ? heap : maps.rfind('\n', heap);
    report << std::strtoul(ReadUnixFile(entry.path() / "personality").c_str(), nullptr, 16)
           << ' '
           << (heap == std::string::npos
                   ? 0
                   : std::strtoull(maps.c_str() + (line == std::string::npos ? 0 : line + 1),
                                   nullptr, 16))
           << ' ' << commandLine << '\n';
  }
  return report.str();
}

TEST(WineStartTest, WhatTheTestStartsRunsWithoutAddressRandomization) {
  if (const char* report = std::getenv(kProbe)) {  // the copy started below
    std::ofstream(report, std::ios::binary) << LayoutsOfProcessesNamed(report);
    return;
  }
  if (!UnderWine()) GTEST_SKIP() << "Windows itself keeps the page free in every process";
  const char* layout = std::getenv("KELVARO_WINE_LAYOUT");
  if (layout && std::string(layout) == "randomized")
    GTEST_SKIP() << "this system refuses setarch -R: a start under Wine may fail with "
                    "\"failed to map the shared user data: c0000018\"";

  // As the tests start kelvaro-cli, and it starts gonder.bat: through cmd.exe, which starts
  // a copy of this test that looks at both (each has the report's name in its command line).
  const TempDir temp;
  const std::string report = temp.Path("layouts");
  wchar_t self[MAX_PATH];
  const std::wstring program(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
  const std::string command =
      "\"set \"" + std::string(kProbe) + "=" + report + "\" && \"" +
      std::filesystem::path(program).string() +
      "\" --gtest_filter=WineStartTest.WhatTheTestStartsRunsWithoutAddressRandomization \"" +
      report + "\" >NUL\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::istringstream lines(temp.Read("layouts"));
  int processes = 0;
  unsigned long personality = 0;
  unsigned long long heap = 0;
  std::string commandLine;
  while (lines >> personality >> heap && std::getline(lines, commandLine)) {
    ++processes;
    EXPECT_NE(personality & kAddrNoRandomize, 0u)
        << "randomized (personality " << std::hex << personality << "):" << commandLine;
    EXPECT_LT(heap, kSharedUserDataArea) << "heap at 0x" << std::hex << heap << ":" << commandLine;
  }
  EXPECT_EQ(processes, 2) << "cmd.exe and the copy of this test, seen: " << temp.Read("layouts");
}

TEST(WineStartTest, AProgramThatCrashesEndsWithoutWaitingForAnAnswer) {
  if (std::getenv(kCrash)) {  // the copy started below, with GoogleTest's own catch off
    __builtin_trap();  // an illegal instruction, which nothing handles
  }
  if (!UnderWine()) GTEST_SKIP() << "Windows' own error reporting is not part of the tests";
  wchar_t self[MAX_PATH];
  const std::wstring program(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
  std::wstring command = L"\"" + program +
                         L"\" --gtest_catch_exceptions=0 "
                         L"--gtest_filter=WineStartTest.AProgramThatCrashesEndsWithoutWaitingForAnAnswer";
  ASSERT_TRUE(::SetEnvironmentVariableA(kCrash, "1"));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Its output (the debugger's backtrace) goes nowhere: it says nothing of this test.
  const BOOL created = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
  ::SetEnvironmentVariableA(kCrash, nullptr);
  ASSERT_TRUE(created) << "CreateProcess failed: " << ::GetLastError();
  const DWORD waited = ::WaitForSingleObject(started.hProcess, 60000);
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(started.hProcess, 1);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0)
      << "the crashed copy had not ended after a minute: Wine's debugger is waiting for an "
         "answer (HKCU\\Software\\Wine\\WineDbg ShowCrashDialog)";
  EXPECT_NE(status, 0u);
}

}  // namespace
