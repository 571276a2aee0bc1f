#include "platform/sysutils/CodePage.h"

#include <gtest/gtest.h>

// The rule's cases in full are the grid's (platform/widgets/CellText_test.cpp); these show that
// the UTF-8 made here carries them.
TEST(CodePage, DisplayUtf8KeepsValidUtf8AndReadsTheRestAsWindows1254) {
  struct Case {
    std::string bytes, shown;
  } cases[] = {
      {"", ""},
      {"MANDAL\xC4\xB0NA", "MANDAL\xC4\xB0NA"},      // UTF-8 as it stands
      {"\xC3\x87ORBA \xC4", "\xC3\x87ORBA "},        // cut inside its last letter
      {"\xDD\xDE\xF0", "\xC4\xB0\xC5\x9E\xC4\x9F"},  // 1254: İ Ş ğ
      {"\x80\x81", "\xE2\x82\xAC\xEF\xBF\xBD"},      // € and an undefined code
      {"PEYN\xDD", "PEYN\xC4\xB0"},                  // a lone lead byte at the end
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayUtf8(c.bytes), c.shown) << "bytes: " << c.bytes;
}
