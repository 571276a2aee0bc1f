/*
 * Checks the delimited dataset on the way from stored line to field value and back. The tests
 * write a small file into a temporary directory, set schema, delimiter or header flag while the
 * dataset is closed, then open it and compare what navigation and the fields return. The
 * SdfThreeSlots tests leave navigation out and call LineToRecord and RecordToLine directly, which
 * SdfProbe makes public. Settings have to come before Open, as an open dataset refuses a new
 * delimiter or header flag.
 */
#include <gtest/gtest.h>

#include <functional>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"
#include "platform/sysutils/Exception.h"
#include "platform/sysutils/StrUtils.h"

namespace {

// Opens the conversion pair to the test.
class SdfProbe : public TSdfDataSet {
 public:
  using TSdfDataSet::LineToRecord;
  using TSdfDataSet::RecordToLine;
};

TStringList ListOf(std::initializer_list<const char*> entries) {
  TStringList list;
  for (const char* e : entries) list.Add(e);
  return list;
}

// Reads the schema as it stands, blanks and empty entries included, where DefNames reads the field
// definitions made from it: after the header a,,c this gives three entries and DefNames two.
std::vector<std::string> SchemaEntries(const TFixedFormatDataSet& ds) {
  std::vector<std::string> out;
  for (int i = 0; i < ds.Schema().Count(); ++i) out.emplace_back(ds.Schema().Get(i));
  return out;
}

std::vector<std::string> DefNames(TDataSet& ds) {
  std::vector<std::string> out;
  for (int i = 0; i < ds.FieldDefs().Count(); ++i) out.push_back(ds.FieldDefs().Items(i).Name());
  return out;
}

// Every record's values, walked from the first record.
std::vector<std::vector<std::string>> Rows(TDataSet& ds) {
  std::vector<std::vector<std::string>> rows;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < ds.Fields().Count(); ++i) row.push_back(ds.Fields()[i].AsString());
    rows.push_back(row);
  }
  return rows;
}

// The three 12-character slots of a record text, trailing blanks removed.
std::vector<std::string> Slots(const std::string& text) {
  std::vector<std::string> out;
  // The text must reach the third slot: substr throws std::out_of_range when it is shorter than 24
  // characters.
  for (std::size_t i = 0; i < 36; i += 12) {
    std::string v = text.substr(i, 12);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    out.push_back(v);
  }
  return out;
}

}  // namespace

// An open dataset whose record text is three slots of 12 characters, starting at 0, 12 and 24. The
// file's content plays no part in the conversions, which the tests feed with lines of their own.
class SdfThreeSlots : public testing::Test {
 protected:
  void SetUp() override {
    ds.SetSchema(ListOf({"A=12", "B=12", "C=12"}));
    ds.SetFileName(dir.Write("data.csv", "x\r\n"));
    ds.Open();
  }
  // Declared before ds so that it is destroyed after it: members go in reverse order, and the
  // directory is removed only once the dataset is gone.
  TempDir dir;
  SdfProbe ds;
};

// Each case goes from line to slots, to line, to slots. A quote closes a value only where a
// delimiter, CR, LF or the line's end follows, so in "Tea" ,5 the blank keeps it open and the
// whole line becomes the first value. The join trims values, leaves out trailing empty ones and
// puts quotes round a value that holds the delimiter, without doubling quotes inside. Rereading
// can therefore differ: the value "" is written as it is and comes back empty.
TEST_F(SdfThreeSlots, SplitAndJoinFollowTheLineFormat) {
  struct Case {
    const char* stored;
    std::vector<std::string> read;
    const char* written;
    std::vector<std::string> reread;
  } cases[] = {
      {" 10 , Tea ,250", {"10", "Tea", "250"}, "10,Tea,250", {"10", "Tea", "250"}},
      {"\"Tea, green\",5", {"Tea, green", "5", ""}, "\"Tea, green\",5", {"Tea, green", "5", ""}},
      {"\"Tea\",5", {"Tea", "5", ""}, "Tea,5", {"Tea", "5", ""}},
      {"\" a \",b", {" a", "b", ""}, "a,b", {"a", "b", ""}},
      {"\"say \"\"hi\"\"\",x",
       {"say \"\"hi\"\"", "x", ""},
       "say \"\"hi\"\",x",
       {"say \"\"hi\"\"", "x", ""}},
      {"\"a\"\",b\"", {"a\"", "b\"", ""}, "a\",b\"", {"a\"", "b\"", ""}},
      {"\"Tea\" ,5", {"\"Tea\" ,5", "", ""}, "\"\"Tea\" ,5\"", {"\"Tea\" ,5", "", ""}},
      {"\"abc,1", {"\"abc,1", "", ""}, "\"\"abc,1\"", {"\"abc,1", "", ""}},
      {"\"\"\"\"", {"\"\"", "", ""}, "\"\"", {"", "", ""}},
      {"1,2,3,4", {"1", "2", "3"}, "1,2,3", {"1", "2", "3"}},
      {"1,,3,,", {"1", "", "3"}, "1,,3", {"1", "", "3"}},
      {"Apples and pears,3",
       {"Apples and p", "3", ""},
       "Apples and p,3",
       {"Apples and p", "3", ""}},
      {",,", {"", "", ""}, "", {"", "", ""}},
      // A quote before CR or LF closes too; what follows it up to the delimiter is dropped.
      {"\"a\"\rb,c", {"a", "c", ""}, "a,c", {"a", "c", ""}},
      {"\"a\nb\",c", {"a\nb", "c", ""}, "a\nb,c", {"a\nb", "c", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string text = ds.LineToRecord(c.stored);
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(Slots(text), c.read);
    const std::string line = ds.RecordToLine(text.c_str());
    EXPECT_EQ(line, c.written);
    EXPECT_EQ(Slots(ds.LineToRecord(line)), c.reread);
  }
}

TEST_F(SdfThreeSlots, PlainValueKeepsItsTrailingBlankInTheSlot) {
  const std::string text = ds.LineToRecord(" 10 , Tea ,250");
  EXPECT_EQ(text.substr(0, 3), "10 ");
  EXPECT_EQ(text.substr(12, 4), "Tea ");
}

// The blank in front of 10 is lost in the split itself, while the rest of the slot is read as
// stored: two digits and four blanks for the width of 6.
TEST(SdfDataSet, WithoutTrimSpaceAFieldReadsItsWholeSlot) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetSchema(ListOf({"A=6", "B=6"}));
  ds.SetTrimSpace(false);
  ds.SetFileName(dir.Write("d.csv", " 10 ,Tea\r\nlonger,x\r\n"));
  ds.Open();
  ds.Last();
  ds.First();  // the buffer that held the longer values is reused
  EXPECT_EQ(ds.FieldByName("A").AsString(), "10    ");
  EXPECT_EQ(ds.FieldByName("B").AsString(), "Tea   ");
}

// The zero sits at 14, two characters into the slot that starts at 12, so "de" is still joined and
// "zzz" at 24 is not reached.
TEST_F(SdfThreeSlots, JoinStopsAtTheFirstZeroByte) {
  std::string text(36, ' ');
  text.replace(0, 3, "abc");
  text[14] = '\0';  // inside the second slot
  text.replace(12, 2, "de");
  text.replace(24, 3, "zzz");
  EXPECT_EQ(ds.RecordToLine(text.data()), "abc,de");
}

// The value holds the delimiter, so the join puts quotes round it but does not double the one
// inside. On rereading, that inner quote stands before a delimiter and closes the value at a,
// which makes b" the second value.
TEST_F(SdfThreeSlots, ValueWithQuoteBeforeDelimiterShiftsLaterValuesOnRereading) {
  std::string text(36, ' ');
  text.replace(0, 4, "a\",b");
  const std::string line = ds.RecordToLine(text.c_str());
  EXPECT_EQ(line, "\"a\",b\"");
  EXPECT_EQ(Slots(ds.LineToRecord(line)), (std::vector<std::string>{"a", "b\"", ""}));
}

// A tab has code 9, one of the codes 1 to 32 passed over in front of a value. The second tab is
// thus skipped as a blank and b lands in y, where two commas would have left y empty.
TEST(SdfDataSet, TabDelimiterPassesOverEmptyFields) {
  TempDir dir;
  SdfProbe ds;
  ds.SetDelimiter('\t');
  ds.SetFirstLineAsSchema(true);
  ds.SetFileName(dir.Write("t.txt", "x\ty\r\na\t\tb\r\n"));
  ds.Open();
  EXPECT_EQ(DefNames(ds), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Rows(ds), (std::vector<std::vector<std::string>>{{"a", "b"}}));
}

// The schema keeps the names as scanned, while the field definitions are trimmed and have no entry
// for an empty name. A quoted name also ends sooner than a quoted value: "x""y" gives x here, but
// in a record it would run on to the quote before the comma.
TEST(SdfDataSet, HeaderLineGivesTheFieldNames) {
  struct Case {
    const char* header;
    std::vector<std::string> schema;
    std::vector<std::string> defs;
  } cases[] = {
      {"Code, Name ,\"Unit, price\"",
       {"Code", "Name ", "Unit, price"},
       {"Code", "Name", "Unit, price"}},
      {"\"x\"\"y\",z", {"x", "z"}, {"x", "z"}},
      {"a,b,", {"a", "b"}, {"a", "b"}},
      {"a,,c", {"a", "", "c"}, {"a", "c"}},
      {"\"open", {"\"open"}, {"\"open"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The directory is named after the test, so each pass uses the same path; it is removed at the
    // end of the pass, before the next one creates it again.
    TempDir dir;
    TSdfDataSet ds;
    ds.SetFirstLineAsSchema(true);
    ds.SetFileName(dir.Write("h.csv", std::string(c.header) + "\r\n1,2,3\r\n"));
    ds.Open();
    EXPECT_EQ(SchemaEntries(ds), c.schema);
    EXPECT_EQ(DefNames(ds), c.defs);
  }
}

// Values are dealt out by position among the field definitions, not among the header's columns.
// Two definitions are left here, so 1 goes to a, 2 to c, and 3 has no field.
TEST(SdfDataSet, EmptyHeaderNameDropsItsFieldSoLaterValuesMoveUp) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFirstLineAsSchema(true);
  ds.SetFileName(dir.Write("h.csv", "a,,c\r\n1,2,3\r\n"));
  ds.Open();
  EXPECT_EQ(ds.FieldByName("a").AsString(), "1");
  EXPECT_EQ(ds.FieldByName("c").AsString(), "2");
}

// Header names pass through the schema's name=size form, so a=-1 is a name with the size -1 and is
// refused. Names that differ only in case count as duplicates. Either error comes out of Open and
// leaves the dataset closed.
TEST(SdfDataSet, HeaderFailuresFailTheOpen) {
  struct Case {
    const char* header;
    const char* error;
  } cases[] = {
      {"Code,code", "A component named code already exists"},
      {"a=-1,b", "Invalid field size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    TempDir dir;
    TSdfDataSet ds;
    ds.SetFirstLineAsSchema(true);
    ds.SetFileName(dir.Write("h.csv", std::string(c.header) + "\r\n1,2\r\n"));
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), c.error);
    EXPECT_FALSE(ds.Active());
  }
}

TEST(SdfDataSet, WithoutHeaderTheFirstLineIsARecordAndNamesAreNumbered) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("d.csv", "a,b,c\r\nd,e,f\r\n"));
  ds.Open();
  EXPECT_EQ(SchemaEntries(ds), (std::vector<std::string>{"Field1", "Field2", "Field3"}));
  EXPECT_EQ(Rows(ds), (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d", "e", "f"}}));
}

// The first Open puts Field1 and Field2 into the schema and Close leaves them there. The second
// file is read with that schema, so the third value of its line is dropped.
TEST(SdfDataSet, NumberedNamesStayForLaterOpensOfAnotherFile) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("two.csv", "a,b\r\n"));
  ds.Open();
  ds.Close();
  ds.SetFileName(dir.Write("three.csv", "1,2,3\r\n"));
  ds.Open();
  EXPECT_EQ(DefNames(ds), (std::vector<std::string>{"Field1", "Field2"}));
  EXPECT_EQ(Rows(ds), (std::vector<std::vector<std::string>>{{"1", "2"}}));
}

// Record numbers are line numbers: the header keeps 1, and the three records are 2 to 4 in either
// direction of travel.
TEST(SdfDataSet, HeaderLineIsPassedOverInBothDirectionsAndKeepsIdOne) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFirstLineAsSchema(true);
  ds.SetFileName(dir.Write("h.csv", "n\r\nx\r\ny\r\nz\r\n"));
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 4);  // the header line counts
  std::vector<std::string> forward, backward;
  std::vector<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    forward.push_back(ds.FieldByName("n").AsString());
    ids.push_back(ds.RecNo());
  }
  for (ds.Last(); !ds.Bof(); ds.Prior()) backward.push_back(ds.FieldByName("n").AsString());
  EXPECT_EQ(forward, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(backward, (std::vector<std::string>{"z", "y", "x"}));
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4}));
}

TEST(SdfDataSet, HeaderOnlyFileHasNoRecords) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFirstLineAsSchema(true);
  ds.SetFileName(dir.Write("h.csv", "a,b\r\n"));
  ds.Open();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  ds.Last();
  EXPECT_TRUE(ds.Eof());
}

// Number 1 belongs to the header, which cannot be the current record, so the move goes on to the
// line after it. Last comes first because the dataset would otherwise stand on x already.
TEST(SdfDataSet, MovingToTheHeaderByNumberLandsOnTheFirstRecord) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFirstLineAsSchema(true);
  ds.SetFileName(dir.Write("h.csv", "n\r\nx\r\ny\r\n"));
  ds.Open();
  ds.Last();
  ds.SetRecNo(1);
  EXPECT_EQ(ds.FieldByName("n").AsString(), "x");
}

// A blank first line holds no names. Open then clears the flag itself, keeps the schema set
// beforehand and treats the line as data, so it is read as a record of two empty values.
TEST(SdfDataSet, BlankFirstLineSwitchesTheHeaderOff) {
  for (const char* bytes : {"", "   \r\na,b\r\n"}) {
    SCOPED_TRACE(bytes);
    TempDir dir;
    TSdfDataSet ds;
    ds.SetSchema(ListOf({"P", "Q"}));
    ds.SetFirstLineAsSchema(true);
    ds.SetFileName(dir.Write("b.csv", bytes));
    ds.Open();
    EXPECT_FALSE(ds.FirstLineAsSchema());
    EXPECT_EQ(SchemaEntries(ds), (std::vector<std::string>{"P", "Q"}));
    if (*bytes) {
      EXPECT_EQ(Rows(ds), (std::vector<std::vector<std::string>>{{"", ""}, {"a", "b"}}));
    }
  }
}

// A refused setter must also leave the old value in place, which the last two checks confirm. The
// prefix of the message is the name given to the dataset.
TEST(SdfDataSet, PropertiesRefuseChangesWhileOpen) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetName("Sdf");
  ds.SetFileName(dir.Write("d.csv", "a\r\n"));
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.SetDelimiter(';'); }),
            "Sdf: Cannot perform this operation on an open dataset");
  EXPECT_EQ(ErrorOf([&] { ds.SetFirstLineAsSchema(true); }),
            "Sdf: Cannot perform this operation on an open dataset");
  EXPECT_EQ(ds.Delimiter(), ',');
  EXPECT_FALSE(ds.FirstLineAsSchema());
}

// The second and third lines fill fewer fields than the first, so text left over from an earlier
// fetch would show up in the empty ones.
TEST(SdfDataSet, FetchedBufferIsReusedWithoutLeavingOldValuesBehind) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("d.csv", "long value,second long,third\r\nx\r\n,y\r\n"));
  ds.Open();
  EXPECT_EQ(Rows(ds), (std::vector<std::vector<std::string>>{
                          {"long value", "second long", "third"}, {"x", "", ""}, {"", "y", ""}}));
}

// Fields without a size in the schema are as wide as the longest line: "1," and 5,000 letters make
// 5,002, and 21 such slots give the total below.
TEST(SdfDataSet, OneLongLineMakesEveryFieldWideAndStillReads) {
  TempDir dir;
  TSdfDataSet ds;
  TStringList schema;
  for (int i = 1; i <= 21; ++i) schema.Add(Format("Field%d", i));
  ds.SetSchema(schema);
  const std::string longName(5000, 'N');
  std::string lastField;
  for (int i = 1; i <= 21; ++i) lastField += i == 21 ? "last" : std::to_string(i) + ",";
  ds.SetFileName(dir.Write("w.csv", "1," + longName + "\r\n" + lastField + "\r\n"));
  ds.Open();
  EXPECT_EQ(ds.FieldDefs().Items(20).Size(), 5002);  // 105,042 bytes of record text
  EXPECT_EQ(ds.FieldByName("Field2").AsString(), longName);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("Field21").AsString(), "last");
  EXPECT_EQ(ds.FieldByName("Field2").AsString(), "2");
}

TEST(SdfDataSet, RecordTooWideToAllocateFailsTheOpenClearly) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetName("Wide");
  TStringList schema;
  for (int i = 1; i <= 64; ++i) schema.Add(Format("F%d=$7FFFFFFF", i));  // 128 GiB a record
  ds.SetSchema(schema);
  ds.SetFileName(dir.Write("w.csv", "a\r\n"));
  // The open has to end in the dataset's own message. Searching with rfind from position 0 matches
  // only at the start, so the byte count after the prefix is not compared.
  const std::string error = ErrorOf([&] { ds.Open(); });
  EXPECT_EQ(error.rfind("Wide: Cannot allocate a record buffer of ", 0), 0u) << error;
  EXPECT_FALSE(ds.Active());
}

TEST(SdfDataSet, SubclassWithItsOwnLineToRecordIsFetchedThroughIt) {
  class Upper : public TSdfDataSet {
   protected:
    // With true here the fetch would split straight into the buffer and pass by the LineToRecord
    // below, and the values would stay in lower case.
    bool FetchSplitsInPlace() const override { return false; }
    std::string LineToRecord(std::string_view line) const override {
      std::string text = TSdfDataSet::LineToRecord(line);
      for (char& c : text) c = UpCaseAscii(c);
      return text;
    }
  };
  TempDir dir;
  Upper ds;
  ds.SetFileName(dir.Write("d.csv", "abc,de\r\nf\r\n"));
  ds.Open();
  EXPECT_EQ(ds.Fields()[0].AsString(), "ABC");
  EXPECT_EQ(ds.Fields()[1].AsString(), "DE");
  ds.Next();
  EXPECT_EQ(ds.Fields()[0].AsString(), "F");
  EXPECT_EQ(ds.Fields()[1].AsString(), "");
}

// The empty middle value of a,,c counts, an unclosed quote turns the whole line into one field,
// and six values are cut to the limit of 4.
TEST(SdfDataSet, ActiveRecordFieldCountIsWhatTheSplitReaches) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetSchema(ListOf({"A", "B", "C", "D"}));
  EXPECT_EQ(ds.ActiveRecordFieldCount(4), -1);  // closed
  const struct {
    const char* line;
    int fields;
  } cases[] = {
      {"a,b,c", 3}, {"a,b,", 2},      {"a,,c", 3},        {" \t ", 0},
      {"", 0},      {"\"a,b\",c", 2}, {"\"a,b,c,d,e", 1}, {"a,b,c,d,e,f", 4},
  };
  // Line n of the file is case n, so the loop over the cases and Next move in step; passing over a
  // blank line would shift the counts after it.
  std::string file;
  for (const auto& c : cases) file += std::string(c.line) + "\r\n";
  ds.SetFileName(dir.Write("n.csv", file));
  ds.Open();
  ds.First();
  for (const auto& c : cases) {
    EXPECT_EQ(ds.ActiveRecordFieldCount(4), c.fields) << "line: " << c.line;
    ds.Next();
  }
  ds.SetRecNo(1);  // reached by number, not by a walk
  // The line a,b,c reaches three fields, but the count stops at the given limit of 2.
  EXPECT_EQ(ds.ActiveRecordFieldCount(2), 2);
  ds.Insert();
  EXPECT_EQ(ds.ActiveRecordFieldCount(4), -1);
  ds.Cancel();
}
