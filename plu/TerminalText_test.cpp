#include "plu/TerminalText.h"

#include <gtest/gtest.h>

TEST(TerminalText, DecodesAsTheWindowAndShowsControlsAsEscapes) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"\xC7\xDDLEK", "ÇİLEK"},          // Windows-1254
      {"\xC3\x87\xC4\xB0LEK", "ÇİLEK"},  // UTF-8
      {"A\tB", "A\\tB"},                 // TAB
      {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},  // an escape sequence and DEL
      {"\xC2\x9B"
       "1m",
       "\\u009B1m"},  // a C1 control in UTF-8
      {"\x9B", "›"},  // the same byte in Windows-1254 is a letter
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.bytes), c.shown) << "bytes: " << c.bytes;
  EXPECT_EQ(DisplayWidth("ÇİLEK"), 5u);
}
