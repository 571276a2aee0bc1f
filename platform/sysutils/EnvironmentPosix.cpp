#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "platform/sysutils/Environment.h"

void SetEnv(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

std::string LocaleDecimalSeparator(const std::string& name) {
  locale_t locale = ::newlocale(LC_NUMERIC_MASK, name.c_str(), nullptr);
  if (!locale) return {};
  std::string separator = ::nl_langinfo_l(RADIXCHAR, locale);
  ::freelocale(locale);
  return separator;
}
