/*
 * Holds both functions to one table of pairs, each read in both directions, then UnescapeText
 * alone to unknown and cut-off escapes.
 */
#include "platform/sysutils/EscapedText.h"

#include <gtest/gtest.h>

TEST(EscapedText, LeavesNoTabNorLineEndAndComesBackWhole) {
  // The length 13 counts the NUL, where a plain C string would end; the literal is broken after
  // \x07 because the "d" would be read as another hex digit.
  struct Case {
    std::string value;
    std::string text;
  } cases[] = {
      {"plain /srv/PLU.CSV", "plain /srv/PLU.CSV"},
      {"a\tb\nc\rd\\e", "a\\tb\\nc\\rd\\\\e"},
      {std::string("nul\0bell\x07"
                   "del\x7f",
                   13),
       "nul\\x00bell\\x07del\\x7f"},
      {"\xC5\x9Fi\xFE", "\xC5\x9Fi\xFE"},  // bytes above 127 stand as they are
      {"\\t is no TAB", "\\\\t is no TAB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeText(c.value), c.text) << "value: " << c.text;
    EXPECT_EQ(UnescapeText(c.text), c.value) << "text: " << c.text;
  }
}

TEST(EscapedText, UnknownEscapesStayAsTheyStand) {
  EXPECT_EQ(UnescapeText("\\q \\x4 \\xzz end\\"), "\\q \\x4 \\xzz end\\");
}
