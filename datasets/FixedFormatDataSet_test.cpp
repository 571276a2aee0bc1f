/*
 * Checks text-file datasets end to end: a test writes bytes to a file in a temporary directory,
 * opens a dataset on it and compares records, definitions or error texts with literal
 * expectations. Without a schema the dataset has one field, "Line", as wide as the longest line,
 * so many tests read whole lines through it. Properties, schema and persistent fields are set
 * before Open, because the setters are refused on an open dataset. The helpers below reduce a
 * dataset to plain vectors, so that one comparison covers a whole column or layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"

namespace {

TStringList SchemaOf(std::initializer_list<const char*> entries) {
  TStringList list;
  for (const char* e : entries) list.Add(e);
  return list;
}

// Every record's value of one field, walked from the first record.
std::vector<std::string> Column(TDataSet& ds, const std::string& field) {
  // Starts at First, so the result does not depend on where the caller stood. The walk leaves the
  // dataset at Eof, so a caller that needs a certain record afterwards has to move there.
  std::vector<std::string> out;
  for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
  return out;
}

// A field definition reduced to what the tests compare; the defaulted equality lets whole vectors
// of it go into EXPECT_EQ.
struct Def {
  std::string name;
  int size;
  bool operator==(const Def&) const = default;
};

// Reads the definitions and not the Fields list, so persistent fields added by a test do not show
// up here.
std::vector<Def> Defs(TDataSet& ds) {
  std::vector<Def> out;
  for (int i = 0; i < ds.FieldDefs().Count(); ++i)
    out.push_back({ds.FieldDefs().Items(i).Name(), ds.FieldDefs().Items(i).Size()});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Def; a
// failed comparison then prints Code=4 and not raw bytes.
void PrintTo(const Def& d, std::ostream* os) { *os << d.name << "=" << d.size; }

}  // namespace

TEST(FixedFormatDataSet, SplitsTheFileIntoRecordsAtEveryKindOfLineEnd) {
  TempDir dir;
  // CR LF is one line end, but LF CR is two, which gives "a\n\rb" an empty line in the middle. The
  // last text counts as a record even without a line end. The NUL case passes its length of 5,
  // since a string built from the bare literal would itself stop at the NUL and test nothing.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc\r\ndefgh", {"abc", "defgh"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("ab\0cd", 5), {"ab"}},
  };
  for (const auto& c : cases) {
    TFixedFormatDataSet ds;
    ds.SetFileName(dir.Write("lines.txt", c.bytes));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(Column(ds, "Line"), c.lines) << testing::PrintToString(c.bytes);
    ds.Close();
  }
}

TEST(FixedFormatDataSet, EmptyLineHasNoValueWhileBlanksAreAnEmptyValue) {
  TempDir dir;
  TFixedFormatDataSet ds;
  ds.SetFileName(dir.Write("f.txt", "a\r\n\r\n   \r\n"));
  ds.Open();
  ds.Next();
  // The text of this record has length 0 and does not reach into the slot, which makes the field
  // null. The blanks of the next record do reach into it, and trimming them (TrimSpace is on by
  // default) leaves "".
  EXPECT_TRUE(ds.FieldByName("Line").IsNull());  // the empty line
  ds.Next();
  EXPECT_FALSE(ds.FieldByName("Line").IsNull());  // three blanks read as an empty value
  EXPECT_EQ(ds.FieldByName("Line").AsString(), "");
}

TEST(FixedFormatDataSet, EmptyFileHasNoRecordsAndOneWideLineField) {
  TempDir dir;
  TFixedFormatDataSet ds;
  ds.SetFileName(dir.Write("empty.txt", ""));
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_TRUE(ds.IsEmpty());
  // With no line to measure, the width falls back to 250.
  EXPECT_EQ(Defs(ds), (std::vector<Def>{{"Line", 250}}));
  ds.Next();
  EXPECT_TRUE(ds.Eof());
}

TEST(FixedFormatDataSet, SchemaEntriesGiveNamesAndWidths) {
  // Sets the width given to entries without a usable one: the longest line has 30 characters.
  const std::string longest(30, 'x');
  // Blanks around the name and before the number are dropped, but one after the number makes it
  // unusable, so "Code=4 " gets 30. The prefixes $, 0x and X read as hexadecimal: $10 is 16 and
  // X1a is 26. A width of 0 is kept as it is. Blank entries are skipped, and a schema of nothing
  // else gives no definitions, not the default "Line".
  struct Case {
    std::vector<const char*> schema;
    std::vector<Def> defs;
  } cases[] = {
      {{"Code=4", "Name", "Price=6"}, {{"Code", 4}, {"Name", 30}, {"Price", 6}}},
      {{" Code = 4"}, {{"Code", 4}}},
      {{"Code=4 "}, {{"Code", 30}}},
      {{"Code=$10", "B=0x10", "C=X1a"}, {{"Code", 16}, {"B", 16}, {"C", 26}}},
      {{"Code=0"}, {{"Code", 0}}},
      {{"=12"}, {{"", 30}}},
      {{"", "  ", "A=3"}, {{"A", 3}}},
      {{"", " "}, {}},
  };
  TempDir dir;
  const std::string file = dir.Write("f.txt", "short\r\n" + longest + "\r\n");
  for (const auto& c : cases) {
    TFixedFormatDataSet ds;
    TStringList schema;
    for (const char* e : c.schema) schema.Add(e);
    ds.SetSchema(schema);
    ds.SetFileName(file);
    ds.Open();
    EXPECT_EQ(Defs(ds), c.defs) << testing::PrintToString(c.schema);
  }
}

TEST(FixedFormatDataSet, FixedWidthFieldsReadTheirSlotsOfTheLine) {
  TempDir dir;
  TFixedFormatDataSet ds;
  // The slots are A at 0 to 2, C at 3 with no width and B at 3 to 5, so the record text is 6
  // characters long. The second line ends at 2, before C and B start, which makes both null.
  ds.SetSchema(SchemaOf({"A=3", "C=0", "B=3"}));
  ds.SetFileName(dir.Write("f.txt", "abcdefgh\r\nab\r\n"));
  ds.Open();
  EXPECT_EQ(ds.FieldByName("A").AsString(), "abc");
  EXPECT_EQ(ds.FieldByName("B").AsString(), "def");  // gh lies beyond the record
  EXPECT_FALSE(ds.FieldByName("C").IsNull());        // width 0 inside the record text
  EXPECT_EQ(ds.FieldByName("C").AsString(), "");
  ds.Next();
  EXPECT_EQ(ds.FieldByName("A").AsString(), "ab");
  EXPECT_TRUE(ds.FieldByName("B").IsNull());
  EXPECT_TRUE(ds.FieldByName("C").IsNull());
}

TEST(FixedFormatDataSet, TrimSpaceRemovesOnlyTrailingBlanks) {
  // A tab is not a blank here and stops the trimming. The field is 4 wide, so the trailing blanks
  // of the longest lines lie inside its slot.
  struct Case {
    std::string line;
    bool trim;
    std::string value;
  } cases[] = {
      {"ab  ", true, "ab"}, {"  ab", true, "  ab"},  {"ab\t", true, "ab\t"},
      {"   ", true, ""},    {"ab  ", false, "ab  "},
  };
  TempDir dir;
  for (const auto& c : cases) {
    TFixedFormatDataSet ds;
    ds.SetTrimSpace(c.trim);
    ds.SetSchema(SchemaOf({"V=4"}));
    ds.SetFileName(dir.Write("f.txt", c.line + "\r\n"));
    ds.Open();
    EXPECT_EQ(ds.FieldByName("V").AsString(), c.value)
        << "line: " << testing::PrintToString(c.line);
  }
}

TEST(FixedFormatDataSet, PersistentFieldReadsAtMostItsSizeAndItsSlot) {
  TempDir dir;
  const std::string line30(30, 'a');
  const std::string line100(100, 'b');
  // With 30 characters the slot is narrower than the field and sets the limit; with 100 the
  // field's size of 65 does.
  for (const std::string& line : {line30, line100}) {
    TFixedFormatDataSet ds;
    ds.AddField(std::make_unique<TStringField>("Line", 65));
    ds.SetFileName(dir.Write("f.txt", line + "\r\n"));
    ds.Open();
    EXPECT_EQ(ds.FieldByName("Line").AsString(), line.substr(0, 65));
    ds.Close();
    EXPECT_EQ(ds.Fields().Count(), 1);  // persistent fields survive the close
  }
}

TEST(FixedFormatDataSet, OpenFailuresNameTheFileAndLeaveTheDatasetClosed) {
  TempDir dir;
  const std::string missing = dir.Path("missing.txt");
  // The names of the first case differ only in letter case and still collide; the message carries
  // the later spelling.
  struct Case {
    std::vector<const char*> schema;
    std::string expected;
  } cases[] = {
      {{"Code=3", "code=5"}, "A component named code already exists"},
      {{"Code=-1"}, "Invalid field size"},
  };
  for (const auto& c : cases) {
    TFixedFormatDataSet ds;
    ds.SetName("Texts");
    TStringList schema;
    for (const char* e : c.schema) schema.Add(e);
    ds.SetSchema(schema);
    ds.SetFileName(dir.Write("f.txt", "abc\r\n"));
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), c.expected);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
  }
  TFixedFormatDataSet ds;
  ds.SetFileName(missing);
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }),
            "Cannot open file \"" + missing + "\". " + FaultText(TFault::NoSuchFile));
  EXPECT_FALSE(ds.Active());
  // A refused open must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(FixedFormatDataSet, WithoutFileMustExistAMissingFileIsCreatedEmpty) {
  TempDir dir;
  TFixedFormatDataSet ds;
  ds.SetFileMustExist(false);
  ds.SetFileName(dir.Path("new.txt"));
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.Close();
  EXPECT_TRUE(std::filesystem::exists(dir.Path("new.txt")));
  EXPECT_EQ(std::filesystem::file_size(dir.Path("new.txt")), 0u);
}

TEST(FixedFormatDataSet, PropertiesRefuseChangesWhileOpen) {
  TempDir dir;
  TFixedFormatDataSet ds;
  ds.SetName("SdfDataSet1");
  ds.SetFileName(dir.Write("f.txt", "x\r\n"));
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.SetReadOnly(true); }),
            "SdfDataSet1: Cannot perform this operation on an open dataset");
  // The check runs before the value is stored, so a refused setter changes nothing.
  EXPECT_FALSE(ds.ReadOnly());
  EXPECT_EQ(ErrorOf([&] { ds.SetFileName("other"); }),
            "SdfDataSet1: Cannot perform this operation on an open dataset");
  ds.SetComponentState(csDesigning, true);  // in the designer the dataset closes instead
  ds.SetTrimSpace(false);
  EXPECT_FALSE(ds.Active());
  EXPECT_FALSE(ds.TrimSpace());
}

TEST(FixedFormatDataSet, ReopenSeesTheFileAsItIsNowWithIdsFromOne) {
  TempDir dir;
  TFixedFormatDataSet ds;
  ds.SetFileName(dir.Write("f.txt", "one\r\ntwo\r\n"));
  ds.Open();
  EXPECT_EQ(Column(ds, "Line"), (std::vector<std::string>{"one", "two"}));
  ds.Close();
  // The close above had no edits to write back, so this text stands when the dataset opens again.
  dir.Write("f.txt", "a much longer line\r\n");
  ds.Open();
  EXPECT_EQ(Column(ds, "Line"), (std::vector<std::string>{"a much longer line"}));
  // "a much longer line" has 18 characters; a definition kept from the first open would still say
  // 3.
  EXPECT_EQ(ds.FieldDefs().Items(0).Size(), 18);
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST(FixedFormatDataSet, WalksForwardAndBackwardOverManyRecords) {
  TempDir dir;
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 1; i <= 50; ++i) {
    lines.push_back("line " + std::to_string(i));
    bytes += lines.back() + "\r\n";
  }
  TFixedFormatDataSet ds;
  ds.SetFileName(dir.Write("f.txt", bytes));
  ds.Open();
  EXPECT_EQ(Column(ds, "Line"), lines);
  std::vector<std::string> backwards;
  // Prior on the first record is what sets Bof, so that record is collected before the loop ends.
  for (ds.Last(); !ds.Bof(); ds.Prior()) backwards.push_back(ds.FieldByName("Line").AsString());
  EXPECT_EQ(backwards, std::vector<std::string>(lines.rbegin(), lines.rend()));
  ds.First();
  EXPECT_EQ(ds.MoveBy(10), 10);
  EXPECT_EQ(ds.FieldByName("Line").AsString(), "line 11");
  // MoveBy returns the distance really moved: from record 11 there are ten records to go back.
  EXPECT_EQ(ds.MoveBy(-100), -10);
  EXPECT_TRUE(ds.Bof());
}

TEST(FixedFormatDataSet, ACurrentFetchOffTheLinesIsNoRecords) {
  TempDir dir;
  // Derives from the dataset to reach its protected members. Fetch puts the cursor before the
  // first line on each call, where gmCurrent has no line to return.
  struct Probe : TFixedFormatDataSet {
    TGetResult Fetch(bool check) {
      TRecordBuffer b = AllocRecordBuffer();
      CurrentIndex = -1;
      TGetResult r = grOK;
      try {
        r = GetRecord(b, gmCurrent, check);
      } catch (...) {
        FreeRecordBuffer(b);
        throw;
      }
      FreeRecordBuffer(b);
      return r;
    }
  } ds;
  ds.SetName("Named");
  ds.SetFileName(dir.Write("f.txt", "x\r\n"));
  ds.Open();
  EXPECT_EQ(ds.Fetch(false), grError);
  EXPECT_EQ(ErrorOf([&] { ds.Fetch(true); }), "No Records");
}

TEST(FixedFormatDataSet, DefinitionQueryWhileClosedKeepsFieldsAddedAfterADefaultOpen) {
  TempDir dir;
  TFixedFormatDataSet ds;
  ds.SetFileName(dir.Write("f.txt", "abc\r\n"));
  ds.Open();  // default fields
  ds.Close();
  TField& added = ds.AddField(std::make_unique<TStringField>("Line", 10));
  // Clearing the flag makes Update build the definitions again instead of keeping those of the
  // open.
  ds.FieldDefs().SetUpdated(false);
  ds.FieldDefs().Update();
  ASSERT_EQ(ds.Fields().Count(), 1);
  // Compares addresses: the very object that was added must survive, not a new field of the same
  // name.
  EXPECT_EQ(&ds.Fields()[0], &added);
  ds.Open();
  EXPECT_EQ(added.AsString(), "abc");
}

TEST(FixedFormatDataSet, DefinitionRebuildWhileOpenIsRefusedAndTheLayoutStays) {
  TempDir dir;
  // Each change alters the longest line, so a rebuild would give other widths than the buffers
  // were laid out for. With both lines deleted it would fall back to 250. In the delimited case
  // "ab,cd" makes both fields 5 wide, so "abcde" just fits A while the stored line grows.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TFixedFormatDataSet>()> make;
    std::string bytes;
    std::function<void(TDataSet&)> change;  // what makes a rebuild give other widths
    std::vector<Def> defs;
  } cases[] = {
      {"fixed, lines deleted",
       [] { return std::make_unique<TFixedFormatDataSet>(); },
       "ab\r\ncd\r\n",
       [](TDataSet& ds) {
         ds.Delete();
         ds.Delete();
       },
       {{"Line", 2}}},
      {"delimited with a schema, a longer line posted",
       [] {
         auto ds = std::make_unique<TSdfDataSet>();
         ds->SetSchema(SchemaOf({"A", "B"}));
         return ds;
       },
       "ab,cd\r\n",
       [](TDataSet& ds) {
         ds.Edit();
         ds.FieldByName("A").SetAsString("abcde");
         ds.Post();
       },
       {{"A", 5}, {"B", 5}}},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TFixedFormatDataSet> ds = c.make();
    ds->SetName("Named");
    ds->SetFileName(dir.Write("f.txt", c.bytes));
    ds->Open();
    c.change(*ds);
    EXPECT_EQ(ErrorOf([&] {
                ds->FieldDefs().SetUpdated(false);
                ds->FieldDefs().Update();
              }),
              "Named: Cannot perform this operation on an open dataset")
        << "case: " << c.what;
    // The refusal has to come before the definitions are touched, so they still show the widths of
    // the open.
    EXPECT_EQ(Defs(*ds), c.defs) << "case: " << c.what;
    ds->Append();  // the buffers still fit the layout
    ds->Fields()[0].SetAsString("xy");
    ds->Post();
    EXPECT_EQ(ds->Fields()[0].AsString(), "xy") << "case: " << c.what;
    // Writes the edited lines back to f.txt, which the next case overwrites with its own bytes
    // before opening.
    ds->Close();
  }
}
