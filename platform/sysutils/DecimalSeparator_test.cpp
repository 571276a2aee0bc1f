/*
 * Checks UserDecimalSeparator against the regional settings on Windows and against the locale
 * variables elsewhere; on each platform one test runs and the other skips. They change the real
 * environment of the test process, so the table test saves the three variables first and puts them
 * back after its last row.
 */
#include "platform/sysutils/DecimalSeparator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/sysutils/Environment.h"
#include "platform/sysutils/TestSystem.h"

TEST(DecimalSeparator, OnWindowsFollowsTheUsersRegionalSettings) {
#ifdef _WIN32
  // LANG says otherwise: Windows users do not set it, and it does not count there.
  SetEnv("LANG", "tr_TR.UTF-8");
  const struct {
    const wchar_t* regional;
    const char* shown;
  } cases[] = {{L",", ","}, {L".", "."}, {L"\u066B", "\u066B"}};  // the last in UTF-8
  for (const auto& c : cases) {
    const TRegionalDecimalSeparator regional(c.regional);
    EXPECT_EQ(UserDecimalSeparator(), c.shown);
  }
  UnsetEnv("LANG");
#else
  GTEST_SKIP() << "POSIX systems follow the locale variables (the next test)";
#endif
}

TEST(DecimalSeparator, FollowsTheLocaleVariablesInOrder) {
  if (kWindows) GTEST_SKIP() << "Windows takes the separator from the regional settings";
  const char* const names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  // An unset variable stays nullopt, apart from one set to "", so that the end can unset it again.
  // The text is copied because a later SetEnv may invalidate what getenv returned.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = ::getenv(names[i])) saved[i] = v;
  // In the third row both empty values are passed over and LANG decides; where that locale is not
  // installed, "de", the part before "@", still gives the comma.
  const struct {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char* separator;
  } cases[] = {
      {nullptr, nullptr, "tr_TR.UTF-8", ","},
      {nullptr, nullptr, "tr", ","},
      {"", "", "de_DE@euro", ","},         // an empty variable counts as unset
      {"C", nullptr, "tr_TR.UTF-8", "."},  // LC_ALL first
      {nullptr, "en_US.UTF-8", "tr_TR.UTF-8", "."},
      {nullptr, nullptr, "de_CH.UTF-8", "."},  // a region that differs from its language
      {nullptr, nullptr, "en_ZA", ","},
      {nullptr, nullptr, "C.UTF-8", "."},
      {nullptr, nullptr, nullptr, "."},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.lcAll, c.lcNumeric, c.lang};
    // All three are written for each row, so nothing is left from the row before; nullptr unsets,
    // "" sets an empty value.
    for (int i = 0; i < 3; ++i) values[i] ? SetEnv(names[i], values[i]) : UnsetEnv(names[i]);
    EXPECT_EQ(UserDecimalSeparator(), c.separator)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) saved[i] ? SetEnv(names[i], *saved[i]) : UnsetEnv(names[i]);
}
