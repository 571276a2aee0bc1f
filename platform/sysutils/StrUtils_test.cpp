/*
 * Checks the text helpers at their edges: control codes, bytes above 127, and the limits of the
 * 32-bit range in decimal and hexadecimal.
 */
#include "platform/sysutils/StrUtils.h"

#include <gtest/gtest.h>

TEST(StrUtils, TrimRemovesCodesZeroTo32AtBothEndsOnly) {
  // The length is given because a plain literal would end at its leading zero byte.
  EXPECT_EQ(Trim(std::string("\0\t a b \r\n", 9)), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x \t"), "  x");
  EXPECT_EQ(Trim("\xC7\xE7"), "\xC7\xE7");  // bytes above 127 are never trimmed
}

TEST(StrUtils, SameTextFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(SameText("Field1", "fIELD1"));
  EXPECT_FALSE(SameText("\xE7", "\xC7"));  // c-cedilla against C-cedilla in Windows-1254
  EXPECT_FALSE(SameText("ab", "abc"));
}

TEST(StrUtils, StrToIntDefReadsLikeThePlatform) {
  // Each text is read with -7 as the default, a number that no valid text here names, so -7 means
  // refused.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"4", 4},           {" 4", 4},
      {"4 ", -7},         {"", -7},
      {"+12", 12},        {"-1", -1},
      {"$10", 16},        {"x10", 16},
      {"0x10", 16},       {"0X1f", 31},
      {"12a", -7},        {"2147483647", 2147483647},
      {"2147483648", -7}, {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},  {"$100000000", -7},
      {"-$FFFFFFFF", 1},  {"-$80000000", -2147483647 - 1},
      {"-", -7},          {"$", -7},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -7), c.expected) << "text: " << c.text;
}
