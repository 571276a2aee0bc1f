// Record search (Locate) over the text datasets.
#include <gtest/gtest.h>

#include <functional>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/db/DataSource.h"
#include "platform/sysutils/ErrorText.h"

namespace {

// A view that counts what it is told.
class CountingLink : public TDataLink {
 public:
  int changes = 0;

 protected:
  void DataSetChanged() override { ++changes; }
  void DataSetScrolled(int) override { ++changes; }
};

// Delimited lines with the fields Code and Name, the dataset named "Stock" and open on the
// first record; scroll events and data-link notifications are counted from then on.
class Stock : public testing::Test {
 protected:
  // The handlers are attached before Open, so opening may already raise both counts; they are
  // zeroed last so that a test starts from 0.
  void OpenWith(const std::string& bytes) {
    TStringList schema;
    schema.Add("Code");
    schema.Add("Name");
    ds.SetName("Stock");
    ds.SetSchema(schema);
    ds.SetFileName(dir.Write("stock.csv", bytes));
    ds.BeforeScroll = [this](TDataSet&) { ++scrolls; };
    source.SetDataSet(&ds);
    link.SetDataSource(&source);
    ds.Open();
    scrolls = 0;
    link.changes = 0;
  }
  std::string Name() { return ds.FieldByName("Name").AsString(); }

  // Members are destroyed in reverse order: the link before the source, the source before the
  // dataset, the dataset before the directory holding its file.
  TempDir dir;
  TSdfDataSet ds;
  TDataSource source;
  CountingLink link;
  int scrolls = 0;
};

// "42,Coffee", "42,Tea", "7,Tea", "7,7".
class FourLines : public Stock {
 protected:
  void SetUp() override { OpenWith("42,Coffee\r\n42,Tea\r\n7,Tea\r\n7,7\r\n"); }
};

}  // namespace

// One record whose one field is the whole line, searched with one key.
TEST(Locate, ComparesTrimmedTextsByThePartialKeyAndCaseRules) {
  const TLocateOptions none = 0, partial = loPartialKey, caseless = loCaseInsensitive;
  // A default TVariant() compares as empty text, so it finds a blank line, and under loPartialKey
  // it counts as the start of any line. For "Tea pot" and "tEA" the 3 key bytes are folded to TEA
  // and match the first 3 of the field's 7.
  struct Case {
    std::string line;
    TVariant key;
    TLocateOptions options;
    bool found;
  } cases[] = {
      {"42", " 42 ", none, true},
      {" 42\t", "42", none, true},
      {"42", 42, none, true},
      {"12.5", 12.5, none, true},
      {"3", 3.0, none, true},
      {"42", 4, none, false},
      {"ab", "ab", none, true},
      {"abc", "ab", none, false},
      {"abc", "ab", partial, true},
      {"ab", "ab", partial, true},
      {"ab", "abc", partial, false},
      {"abc", "b", partial, false},
      {"TEA", "tea", none, false},
      {"TEA", "tea", caseless, true},
      {"Tea pot", "tEA", caseless | partial, true},
      // In the Turkish code page \307 is the capital of \347, but only a to z are folded.
      {"\307ay", "\347ay", caseless, false},
      {"\307ay", "\307AY", caseless, true},
      {"", "", none, true},
      {"   ", "", none, true},
      {"", TVariant(), none, true},
      {"x", "", none, false},
      {"x", TVariant(), none, false},
      {"x", TVariant(), partial, true},
      {"", "x", partial, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    TFixedFormatDataSet ds;
    // The line end is written even for an empty line, so the file still has one record to compare
    // and Locate does not return early.
    ds.SetFileName(dir.Write("one.txt", c.line + "\r\n"));
    ds.Open();
    EXPECT_EQ(ds.Locate("Line", c.key, c.options), c.found)
        << "line: [" << c.line << "] key: [" << c.key.AsString() << "] options: " << int{c.options};
  }
}

TEST_F(Stock, NoLinesOrBlankKeyFieldsFindNothingWithoutMoving) {
  OpenWith("");
  EXPECT_FALSE(ds.Locate("Code", "42", 0));
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(link.changes, 0);
  ds.Close();
  EXPECT_FALSE(ds.Locate("Code", "42", 0));  // closed: no lines either
}

TEST_F(FourLines, BlankKeyFieldsFindNothingWithoutMoving) {
  ds.Next();
  scrolls = link.changes = 0;
  for (const char* keyFields : {"", "   ", " \t\r\n"}) {
    // A Null key raises an error as soon as it is compared, so a plain false also shows that no
    // record was looked at.
    EXPECT_FALSE(ds.Locate(keyFields, TVariant::Null(), 0)) << "[" << keyFields << "]";
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(link.changes, 0);
  }
}

TEST_F(FourLines, TwoKeyFieldsWrittenAnyOfTheWaysMatchElementByElement) {
  for (const char* keyFields : {"Code,Name", "Code, Name", "Code Name", "\"Code\",Name"}) {
    ds.First();
    EXPECT_TRUE(ds.Locate(keyFields, TVariant::ArrayOf({42, "Tea"}), 0)) << keyFields;
    EXPECT_EQ(ds.RecNo(), 2) << keyFields;
  }
}

// The names are split as comma text, which does not break at a semicolon, so FieldByName is asked
// for the whole string.
TEST_F(FourLines, ASemicolonIsPartOfTheName) {
  EXPECT_EQ(ErrorOf([&] {
              ds.Locate("Code;Name", TVariant::ArrayOf({42, "Tea"}), 0);
            }),
            "Stock: Field 'Code;Name' not found");
}

TEST_F(FourLines, ASingleValueIsComparedWithEveryKeyField) {
  EXPECT_TRUE(ds.Locate("Code,Name", "7", 0));
  EXPECT_EQ(ds.RecNo(), 4);
}

TEST_F(FourLines, TheFirstMatchInLineOrderBecomesCurrent) {
  // Starting on the last record shows that the walk begins at First, not at the current record.
  ds.Last();
  EXPECT_TRUE(ds.Locate("Name", "tea", loCaseInsensitive));
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(FourLines, EveryStepOfTheWalkIsAnOrdinaryMove) {
  EXPECT_TRUE(ds.Locate("Code", 7, 0));
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(scrolls, 3);       // First, Next, Next
  EXPECT_EQ(link.changes, 3);  // and the view told of each
}

TEST_F(FourLines, FailedSearchGoesBackToTheRecordItStartedOn) {
  // Record 3 is not where the walk ends, so being there afterwards takes the closing SetRecNo.
  ds.MoveBy(2);
  ASSERT_EQ(ds.RecNo(), 3);
  EXPECT_FALSE(ds.Locate("Name", "Milk", 0));
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(Name(), "Tea");
}

TEST_F(FourLines, FilteredRecordsAreNeverCompared) {
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.RecNo() != 2; };
  ds.SetFiltered(true);
  EXPECT_TRUE(ds.Locate("Name", "Tea", 0));
  EXPECT_EQ(ds.RecNo(), 3);
}

TEST_F(FourLines, WithEveryLineFilteredOutEvenANullKeyFindsNothing) {
  ds.OnFilterRecord = [](TDataSet&, bool& accept) { accept = false; };
  ds.SetFiltered(true);
  // The lines are still loaded, so the walk is started, but Eof holds at once and the key is never
  // converted.
  EXPECT_FALSE(ds.Locate("Code", TVariant::Null(), 0));
  // The record number noted before cannot be shown any more: the dataset stays empty.
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_FALSE(ds.Locate("Code", TVariant::Null(), 0));  // noted as -1 this time
}

TEST_F(FourLines, FailuresEndTheSearchWhereItStands) {
  struct Case {
    std::string keyFields;
    TVariant key;
    std::string error;
  } cases[] = {
      {"Nope", "42", "Stock: Field 'Nope' not found"},
      {"Code", TVariant::Null(), "Could not convert variant of type (Null) into type (String)"},
      {"Code,Name", TVariant::ArrayOf({42}), "Variant or safe array index out of bounds"},
      {"Code,Name", TVariant::ArrayOf({42, TVariant::Null()}),
       "Could not convert variant of type (Null) into type (String)"},
  };
  for (const auto& c : cases) {
    ds.Last();
    // The error leaves Locate before its closing SetRecNo, so the dataset stays on record 1, the
    // first one compared. In the last two rows 42 matches Code there, so the second element is
    // reached and fails.
    EXPECT_EQ(ErrorOf([&] { ds.Locate(c.keyFields, c.key, 0); }), c.error) << c.keyFields;
    EXPECT_EQ(ds.RecNo(), 1) << "not moved back to the last record: " << c.keyFields;
  }
}

TEST_F(FourLines, APendingEditIsPostedFirst) {
  ds.Last();
  ds.Edit();
  ds.FieldByName("Name").SetAsString("Milk");
  EXPECT_TRUE(ds.Locate("Name", "Milk", 0));
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecNo(), 4);
}

TEST_F(FourLines, APostThatFailsEndsTheSearch) {
  ds.Last();
  ds.Edit();
  ds.FieldByName("Name").SetAsString("Milk");
  ds.BeforePost = [](TDataSet&) { throw Exception("No posting now"); };
  // The exception comes out of First before the move, so the edit stays open on its record.
  EXPECT_EQ(ErrorOf([&] { ds.Locate("Name", "Milk", 0); }), "No posting now");
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(ds.RecNo(), 4);
}
