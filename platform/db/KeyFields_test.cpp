/*
 * Runs SplitKeyFields over a table of key-field strings and compares the names in order. The cases
 * cover blanks and commas, empty names, quoting with doubled or unclosed quotes, and bytes outside
 * plain text.
 */
#include "platform/db/KeyFields.h"

#include <gtest/gtest.h>

TEST(KeyFields, SplitsIntoNames) {
  using Names = std::vector<std::string>;
  struct Case {
    // A std::string rather than a char pointer, so the case with an embedded zero byte keeps all
    // five of its characters.
    std::string keyFields;
    Names names;
  } cases[] = {
      {"Code", {"Code"}},
      {"Code,Name", {"Code", "Name"}},
      {"Code, Name", {"Code", "Name"}},
      {"Code Name", {"Code", "Name"}},
      {"Code ,\t Name", {"Code", "Name"}},
      {"  \r\nCode", {"Code"}},
      {"Code;Name", {"Code;Name"}},
      {"Code,,Name", {"Code", "", "Name"}},
      {"Code, ,Name", {"Code", "", "Name"}},
      {"Code,", {"Code", ""}},
      {"Code, ", {"Code"}},  // the comma is not the last character
      {",", {"", ""}},
      {"", {}},
      {"   ", {}},
      {"\"Unit Price\",Code", {"Unit Price", "Code"}},
      {"\"a,b\" c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"open ended", {"open ended"}},
      {"Ad\xc7\xfd,Fiyat", {"Ad\xc7\xfd", "Fiyat"}},
      {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each failing case with its input.
  for (const auto& c : cases)
    EXPECT_EQ(SplitKeyFields(c.keyFields), c.names) << "key fields: [" << c.keyFields << "]";
}
