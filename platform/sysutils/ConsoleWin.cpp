#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/Console.h"

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

// One byte of the ANSI code page as its character.
char16_t AnsiByteToUnicode(unsigned char byte) {
  const char c = static_cast<char>(byte);
  wchar_t wide = L'?';
  if (::MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1) != 1) wide = 0xFFFD;
  return static_cast<char16_t>(wide);
}

}  // namespace

std::string ErrorStreamText(std::string_view text) {
  return Utf8WithSingleBytes(text, AnsiByteToUnicode);
}

namespace {

// Passes whole lines on to the stream buffer under it, made UTF-8 throughout
// (ErrorStreamText); what is left without a line break goes at a
// flush and at the end.
class TUtf8LineBuffer : public std::streambuf {
 public:
  explicit TUtf8LineBuffer(std::streambuf* to) : FTo(to) {}
  ~TUtf8LineBuffer() override { Pass(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    FLine += traits_type::to_char_type(c);
    if (FLine.back() == '\n' && !Pass()) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    FLine.append(s, static_cast<std::size_t>(n));
    if (FLine.find('\n') != std::string::npos && !Pass()) return 0;
    return n;
  }
  int sync() override { return Pass() && FTo->pubsync() == 0 ? 0 : -1; }

 private:
  bool Pass() {
    if (FLine.empty()) return true;
    const std::string text = ErrorStreamText(FLine);
    FLine.clear();
    return FTo->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
           static_cast<std::streamsize>(text.size());
  }

  std::streambuf* const FTo;
  std::string FLine;
};

// The console's output code page before the program set it, put back at the end; 0: untouched.
UINT gSavedOutputCodePage = 0;

void RestoreOutputCodePage() {
  if (gSavedOutputCodePage != 0) ::SetConsoleOutputCP(gSavedOutputCodePage);
}

// Ctrl+C, Ctrl+Break or a closed console end the program without its destructors.
BOOL WINAPI RestoreOnControl(DWORD) {
  RestoreOutputCodePage();
  return FALSE;  // the default handling goes on: the program ends
}

bool IsConsole(DWORD stream) {
  DWORD mode;
  return ::GetConsoleMode(::GetStdHandle(stream), &mode) != 0;
}

}  // namespace

struct TUtf8Console::TState {
  explicit TState(std::ostream& err) : Err(err), Buffer(err.rdbuf()) {}
  std::ostream& Err;
  TUtf8LineBuffer Buffer;
  std::streambuf* Saved = nullptr;
};

TUtf8Console::TUtf8Console(std::ostream& err) : FState(std::make_unique<TState>(err)) {
  FState->Saved = err.rdbuf(&FState->Buffer);
  if ((IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) &&
      ::GetConsoleOutputCP() != CP_UTF8) {
    const UINT saved = ::GetConsoleOutputCP();
    if (saved != 0 && ::SetConsoleOutputCP(CP_UTF8)) {
      gSavedOutputCodePage = saved;
      ::SetConsoleCtrlHandler(RestoreOnControl, TRUE);
    }
  }
}

TUtf8Console::~TUtf8Console() {
  FState->Err.flush();
  FState->Err.rdbuf(FState->Saved);
  std::fflush(stdout);
  RestoreOutputCodePage();
  if (gSavedOutputCodePage != 0) ::SetConsoleCtrlHandler(RestoreOnControl, FALSE);
  gSavedOutputCodePage = 0;
}
