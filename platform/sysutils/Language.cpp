/*
 * Takes the language from the first non-empty locale variable, and asks the platform's
 * SystemLanguage only when all three are unset or empty.
 */
#include "platform/sysutils/Language.h"

#include <cstdlib>
#include <optional>

// The system's own answer when the environment names no locale (LanguagePosix.cpp,
// LanguageWin.cpp).
TLanguage SystemLanguage();

TLanguage LanguageOfLocale(const std::string& name) {
  if (!name.starts_with("tr")) return TLanguage::English;
  // The third character must end the language code: in "trv_TW" the first separator is at 3, not
  // 2, so English.
  return name.size() == 2 || name.find_first_of("_.@", 2) == 2 ? TLanguage::Turkish
                                                               : TLanguage::English;
}

TLanguage UserLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageOfLocale(value);
  }
  return SystemLanguage();
}
