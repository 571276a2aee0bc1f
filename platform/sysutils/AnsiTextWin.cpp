/*
 * Each conversion calls the system twice, first without a buffer to learn the length, then to fill
 * a string of that size; error texts are fetched wide and pass through WideToAnsi.
 */
#include "platform/sysutils/AnsiText.h"

#include <windows.h>

#include <string>

std::wstring AnsiToWide(std::string_view ansi) {
  // The system call rejects a length of zero, so empty text returns early.
  if (ansi.empty()) return {};
  const int size = static_cast<int>(ansi.size());
  const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), n);
  return wide;
}

std::string WideToAnsi(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The explicit length keeps a terminator out of n, which counts bytes, not characters.
  const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), n, nullptr, nullptr);
  return ansi;
}

std::string Win32ErrorMessage(unsigned long code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system writes a buffer's address into text, hence the cast; LocalFree
  // must release it.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure text stays null and n is 0, giving an empty message and so "error N" below.
  std::wstring message(text ? text : L"", n);
  if (text) ::LocalFree(text);
  // The system's texts end in ".\r\n"; the error display adds its own full stop.
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : WideToAnsi(message);
}
