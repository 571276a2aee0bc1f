/*
 * Checks how locale names map to a language and which environment variable decides. The first test
 * passes names straight to LanguageOfLocale; the others change the process's real environment and
 * then call UserLanguage. They do so through a LocaleVariables object, which saves the three
 * variables when built and puts them back when destroyed, so it must exist before the first
 * change.
 */
#include "platform/sysutils/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sysutils/Environment.h"

namespace {

TEST(LanguageTest, LocaleNamesThatNameTurkish) {
  const struct {
    const char* name;
    TLanguage language;
  } cases[] = {
      {"tr", TLanguage::Turkish},          {"tr_TR.UTF-8", TLanguage::Turkish},
      {"tr_TR", TLanguage::Turkish},       {"tr.UTF-8", TLanguage::Turkish},
      {"tr@euro", TLanguage::Turkish},     {"tr_CY.ISO-8859-9", TLanguage::Turkish},
      {"C", TLanguage::English},           {"C.UTF-8", TLanguage::English},
      {"POSIX", TLanguage::English},       {"en_US.UTF-8", TLanguage::English},
      {"de_DE.UTF-8", TLanguage::English}, {"trv_TW", TLanguage::English},  // Taroko, not Turkish
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.name), c.language) << c.name;
}

// The three variables as they were, put back when the test ends.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (int i = 0; i < 3; ++i)
      if (const char* value = std::getenv(kNames[i])) FSaved[i] = value;
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (FSaved[i])
        SetEnv(kNames[i], *FSaved[i]);
      else
        UnsetEnv(kNames[i]);
    }
  }
  // A null argument unsets its variable, while "" is passed on to SetEnv, so the cases can tell
  // unset from empty.
  void Set(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i])
        SetEnv(kNames[i], values[i]);
      else
        UnsetEnv(kNames[i]);
    }
  }

 private:
  // In the order UserLanguage consults them; FSaved and the arguments of Set follow the same
  // indexes.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // No value means the variable was unset, so the destructor removes it rather than leaving it set
  // to an empty string.
  std::optional<std::string> FSaved[3];
};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, on every system.
TEST(LanguageTest, TheFirstLocaleVariableSetDecides) {
  LocaleVariables variables;
  const struct {
    const char *all, *messages, *lang;
    TLanguage language;
  } cases[] = {
      {nullptr, nullptr, "tr_TR.UTF-8", TLanguage::Turkish},
      {"", "", "tr_TR.UTF-8", TLanguage::Turkish},  // set but empty: passed over
      {"C", nullptr, "tr_TR.UTF-8", TLanguage::English},
      {"", "C", "tr_TR.UTF-8", TLanguage::English},
      {nullptr, "tr_TR.UTF-8", "en_US.UTF-8", TLanguage::Turkish},
      {"tr_TR.UTF-8", "C", "C", TLanguage::Turkish},
      {nullptr, nullptr, "en_GB.UTF-8", TLanguage::English},
  };
  for (const auto& c : cases) {
    // Each row sets or unsets all three, so nothing carries over from the row before.
    variables.Set(c.all, c.messages, c.lang);
    EXPECT_EQ(UserLanguage(), c.language)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

#ifndef _WIN32
// Without any of them a POSIX program runs in the C locale.
TEST(LanguageTest, NoLocaleVariableIsEnglishOnPosix) {
  LocaleVariables variables;
  // With all three gone UserLanguage falls through to SystemLanguage, whatever environment the
  // test was started in.
  variables.Set(nullptr, nullptr, nullptr);
  EXPECT_EQ(UserLanguage(), TLanguage::English);
}
#endif

}  // namespace
