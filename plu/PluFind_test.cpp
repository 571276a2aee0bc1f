#include "plu/PluFind.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/TestFiles.h"
#include "platform/db/Field.h"

namespace {

// Names in both code pages a list may come in; line 5's "ŞEKER" is UTF-8, line 4's
// "PEYNİR" Windows-1254.
const std::string kList =
    "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n"
    "2,ARMUT,KG,1002,,990,1,1\r\n"
    "3,ELMA STARKING,KG,2001,,1500,1,1\r\n"
    "4,PEYN\xDDR,KG,1003,,9900,1,0\r\n"
    "5,\xC5\x9E"
    "EKER,KG,3001,,3000,1,0\r\n"
    "6,elmal\xC4\xB1 kek,AD,1004,,4500,1,0\r\n";

class PluFindTest : public testing::Test {
 protected:
  void SetUp() override {
    list.SetFileName(dir.Write("PLU.CSV", kList));
    list.Open();
  }
  int Line() const { return list.RecNo(); }
  void At(int line) {
    list.SetRecNo(line);
    ASSERT_EQ(Line(), line);
  }

  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
};

}  // namespace

TEST_F(PluFindTest, FindsTheNextCodeOrNameThatBeginsWithTheText) {
  const struct {
    const char* text;
    int from;
    bool includeCurrent;
    TFindResult result;
    int line;
  } cases[] = {
      {"elma", 1, false, TFindResult::Found, 3},  // case-insensitive, after the current one
      {"elma", 3, false, TFindResult::Found, 6},
      {"elma", 6, false, TFindResult::FoundFromStart, 1},
      {"elma", 1, true, TFindResult::Found, 1},
      {"100", 2, false, TFindResult::Found, 4},  // a product code's beginning
      {"2001", 1, false, TFindResult::Found, 3},
      {" armut\t", 1, false, TFindResult::Found, 2},        // trimmed
      {"PEYNİR", 1, false, TFindResult::Found, 4},          // typed, found in Windows-1254
      {"ŞEKER", 1, false, TFindResult::Found, 5},           // typed, found in UTF-8
      {"ELMALI", 1, false, TFindResult::Found, 6},          // ı folds to I
      {"AMASYA", 2, false, TFindResult::FoundFromStart, 1}, // a later word of the name
      {"MASYA", 1, false, TFindResult::NotFound, 1},        // not a word's beginning
      {"KG", 1, false, TFindResult::NotFound, 1},           // another column
      {"001", 1, false, TFindResult::NotFound, 1},          // a code matches from its start
      {"ARMUT", 2, false, TFindResult::FoundFromStart, 2},  // the only match is the current
      {"", 2, false, TFindResult::NotFound, 2},
      {"  ", 2, true, TFindResult::NotFound, 2},
  };
  for (const auto& c : cases) {
    At(c.from);
    EXPECT_EQ(FindPlu(list, fields, c.text, c.includeCurrent), c.result) << c.text << " " << c.from;
    EXPECT_EQ(Line(), c.line) << c.text << " " << c.from;
  }
}

// Turkish letters fold whichever way a list writes them, in either code page, and a name is
// found by the start of any of its words (split at blanks and punctuation).
TEST(PluFindFolding, FindsTurkishLettersAndWordsInEitherCodePage) {
  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("PLU.CSV",
                             "1,KA\xDE" "AR PEYN\xDDR\xDD,KG,1001,,1250,1,1\r\n"  // Windows-1254
                             "2,\xC3\x87\xC4\xB0LEK,KG,1002,,990,1,1\r\n"          // ÇİLEK, UTF-8
                             "3,MUZ ITHAL,KG,1003,,990,1,1\r\n"
                             "4,\xC4\xB0STANBUL LOKUMU,AD,1004,,990,1,1\r\n"        // İSTANBUL
                             "5,YO\xD0URT(S\xDCZME)/K\xDC\xC7\xDCK,AD,1005,,990,1,1\r\n"
                             "6,\xC3\xB6z\xC3\xbc ISPANAK,KG,ab-7,,990,1,1\r\n"   // özü, UTF-8
                             "7,SI\xD0IR KIYMA,KG,1007,,990,1,1\r\n"));
  list.Open();
  const struct {
    const char* text;
    int line;  // 0: not found
  } cases[] = {
      {"kaşar", 1},      {"KAŞAR", 1},    {"kasar", 0},        // ş is not s
      {"peynir", 1},     {"PEYNIR", 1},   {"peynİr", 1},       // İ in the list, i/I/İ typed
      {"çilek", 2},      {"ÇILEK", 2},    {"cilek", 0},        // İ in the list, I typed
      {"ithal", 3},      {"İTHAL", 3},    {"ıthal", 3},        // I in the list
      {"muz ith", 3},    {"MUZ İTHAL", 3},                     // across words
      {"istanbul", 4},   {"ISTANBUL", 4}, {"lokum", 4},
      {"yoğurt", 5},     {"süzme", 5},    {"küçük", 5},        // after "(" and "/"
      {"ÖZÜ", 6},        {"ıspanak", 6},  {"AB-7", 6},         // a code folds too
      {"sığır", 7},      {"SIĞIR KIY", 7}, {"kıyma", 7},
      {"ZME", 0},        {"UR", 0},       {"7", 0},            // inside a word or a code
  };
  for (const auto& c : cases) {
    list.First();
    const TFindResult result = FindPlu(list, fields, c.text, true);
    EXPECT_EQ(result == TFindResult::NotFound ? 0 : list.RecNo(), c.line) << c.text;
  }
}

TEST_F(PluFindTest, LeavesTheListAsAnyMoveDoes) {
  bool ownFilterRuns = false;
  list.OnFilterRecord = [&](TDataSet&, bool&) { ownFilterRuns = true; };
  ASSERT_EQ(FindPlu(list, fields, "ELMA S", false), TFindResult::Found);
  EXPECT_EQ(Line(), 3);
  EXPECT_FALSE(list.Filtered());
  EXPECT_FALSE(list.ControlsDisabled());
  EXPECT_FALSE(ownFilterRuns);  // not filtered before, so not filtered by it during the search
  // The records around the one found are there again, unfiltered.
  list.Prior();
  EXPECT_EQ(Line(), 2);
  EXPECT_EQ(fields.Name.AsString(), "ARMUT");
  list.Last();
  EXPECT_EQ(Line(), 6);
  list.OnFilterRecord(list, ownFilterRuns);  // still the list's own handler
  EXPECT_TRUE(ownFilterRuns);
}

TEST_F(PluFindTest, KeepsToTheListsOwnFilter) {
  list.OnFilterRecord = [](TDataSet& ds, bool& accept) { accept = ds.RecNo() != 3; };
  list.SetFiltered(true);
  list.First();
  EXPECT_EQ(FindPlu(list, fields, "elma", false), TFindResult::Found);
  EXPECT_EQ(Line(), 6);
  EXPECT_TRUE(list.Filtered());
}

TEST_F(PluFindTest, AClosedOrEmptyListFindsNothing) {
  list.Close();
  EXPECT_EQ(FindPlu(list, fields, "elma", false), TFindResult::NotFound);
  list.SetFileName(dir.Write("EMPTY.CSV", ""));
  list.Open();
  EXPECT_EQ(FindPlu(list, fields, "elma", false), TFindResult::NotFound);
}
