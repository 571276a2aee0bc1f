// DecimalSeparator.h on Windows: the user's own choice in the regional settings, which is
// where Windows keeps it (its users do not set LANG).
#include <windows.h>

#include "platform/sysutils/DecimalSeparator.h"

std::string UserDecimalSeparator() {
  wchar_t separator[8];  // at most four characters and the terminator, by the system's rule
  const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  if (n <= 1) return ".";
  // In UTF-8, as the window and kelvaro-cli show text.
  char utf8[32];
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, separator, n - 1, utf8, sizeof utf8, nullptr, nullptr);
  return size > 0 ? std::string(utf8, static_cast<std::size_t>(size)) : std::string(".");
}
