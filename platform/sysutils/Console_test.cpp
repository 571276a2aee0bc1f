#include "platform/sysutils/Console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Lines go to the stream under it as whole lines, made UTF-8 where the system needs it (on
// Windows: the ANSI code page's bytes; elsewhere nothing changes), and the stream is its own
// again afterwards.
TEST(Utf8ConsoleTest, TheErrorStreamCarriesUtf8WholeLinesAndIsGivenBack) {
  std::ostringstream err;
  std::streambuf* const before = err.rdbuf();
  const std::string mixed = "sat\xC4\xB1r: \xE7ilek.csv\n";  // "ı" in UTF-8, "ç" as one byte
  {
    const TUtf8Console console(err);
    err << "kelvaro-cli: " << mixed << "the rest";
  }
  EXPECT_EQ(err.rdbuf(), before);
  EXPECT_EQ(err.str(), ErrorStreamText("kelvaro-cli: " + mixed + "the rest"));
#ifdef _WIN32
  EXPECT_EQ(err.str(), "kelvaro-cli: sat\xC4\xB1r: \xC3\xA7ilek.csv\nthe rest");
#else
  EXPECT_EQ(err.str(), "kelvaro-cli: " + mixed + "the rest");
#endif
}

#ifdef _WIN32
// In a console the output code page is UTF-8 while the program runs, and the one before
// afterwards (it belongs to the console, which the shell that started the program goes on
// using).
TEST(Utf8ConsoleTest, AConsolesOutputCodePageIsUtf8ForTheRunAndPutBackAfter) {
  ::FreeConsole();  // whatever stands in for one under the test runner
  if (!::AllocConsole())
    GTEST_SKIP() << "no console can be had here (error " << ::GetLastError() << ")";
  // Wine without a display makes a console that takes no code page.
  if (!::SetConsoleOutputCP(1254)) {
    ::FreeConsole();
    GTEST_SKIP() << "this console takes no code page (Wine without a display)";
  }
  // The standard handles of the new console, as cmd.exe gives them to a program it starts.
  const HANDLE out =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  const HANDLE savedOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, out);
  {
    std::ostringstream err;
    const TUtf8Console console(err);
    EXPECT_EQ(::GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  }
  EXPECT_EQ(::GetConsoleOutputCP(), 1254u);
  ::SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  ::CloseHandle(out);
  ::FreeConsole();
}
#endif

}  // namespace
