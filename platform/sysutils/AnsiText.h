// Windows only: the one conversion between the program's 8-bit text and the system's wide
// calls. File names and texts are bytes in the ANSI code page (as the settings file and the
// list hold them); every wide call takes and gives them through this pair, never through
// std::filesystem::path's narrow form, which is UTF-8 and misses such names.
#pragma once

#include <string>
#include <string_view>

// ansi (bytes in the ANSI code page) as UTF-16.
std::wstring AnsiToWide(std::string_view ansi);

// wide as bytes in the ANSI code page; a character the code page lacks becomes '?'.
std::string WideToAnsi(std::wstring_view wide);

// The system's text for a Win32 error code (GetLastError()), without the trailing full stop
// and line break, e.g. "File not found"; "error N" when the system has none.
std::string Win32ErrorMessage(unsigned long code);
