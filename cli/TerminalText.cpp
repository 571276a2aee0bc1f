/*
 * Makes list texts fit for a terminal, measures them, and finds the user's decimal separator.
 * Texts become UTF-8 first and then have their control characters replaced by visible escapes, so
 * a value cannot break a table's line. The separator depends on the locale named in the
 * environment: the system's own data is asked first, and the tables here serve when it has no
 * answer.
 */
#include "cli/TerminalText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/Environment.h"

namespace {

// Languages whose numbers are written with a decimal comma, for locales the system lacks, and
// the regions that differ from their language (the window's locale data says the same).
constexpr const char* kCommaLanguages[] = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lt", "lv", "mk", "nb", "nl", "nn",
    "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi",
};
constexpr const char* kPointRegions[] = {
    "de_CH", "de_LI", "it_CH", "es_419", "es_DO", "es_GT", "es_HN",
    "es_MX", "es_NI", "es_PA", "es_PE",  "es_PR", "es_SV", "es_US",
};
constexpr const char* kCommaRegions[] = {"en_ZA"};

bool Listed(const std::string& name, const auto& list) {
  for (const char* entry : list)
    if (name == entry) return true;
  return false;
}

std::string LocaleName() {
  // The first variable that is set and not empty wins, so an empty LC_ALL leaves the choice to
  // LC_NUMERIC.
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

std::string TerminalText(std::string_view bytes) {
  const std::string utf8 = DisplayUtf8(bytes);
  std::string text;
  text.reserve(utf8.size());
  char escape[8];
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\t') {
      text += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {  // U+0080 to U+009F
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so C3 87 adds 1.
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

std::string UserDecimalSeparator() {
  const std::string name = LocaleName();
  if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return ".";
  if (std::string separator = LocaleDecimalSeparator(name); !separator.empty()) return separator;
  // "tr_TR.UTF-8", "tr_TR", "tr": the language is what comes before "_", "." or "@", the
  // region what follows "_".
  const std::string language = name.substr(0, name.find_first_of("_.@"));
  const std::string region = name.substr(0, name.find_first_of(".@"));
  // Regions come before languages: "de_CH.UTF-8" gives a point although "de" is in the comma list,
  // and "en_ZA" gives a comma although "en" is not.
  if (Listed(region, kPointRegions)) return ".";
  if (Listed(region, kCommaRegions) || Listed(language, kCommaLanguages)) return ",";
  return ".";
}
