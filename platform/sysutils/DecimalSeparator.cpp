#include "platform/sysutils/DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace {

// Languages whose numbers are written with a decimal comma, for locales the system lacks, and
// the regions that differ from their language (the common locale data says the same).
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
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

std::string UserDecimalSeparator() {
  const std::string name = LocaleName();
  if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return ".";
  if (locale_t locale = ::newlocale(LC_NUMERIC_MASK, name.c_str(), nullptr)) {
    std::string separator = ::nl_langinfo_l(RADIXCHAR, locale);
    ::freelocale(locale);
    if (!separator.empty()) return separator;
  }
  // "tr_TR.UTF-8", "tr_TR", "tr": the language is what comes before "_", "." or "@", the
  // region what follows "_".
  const std::string language = name.substr(0, name.find_first_of("_.@"));
  const std::string region = name.substr(0, name.find_first_of(".@"));
  if (Listed(region, kPointRegions)) return ".";
  if (Listed(region, kCommaRegions) || Listed(language, kCommaLanguages)) return ",";
  return ".";
}
