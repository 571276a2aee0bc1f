// The bulk reader against the walk: for every record the same values, record number and field
// count, whatever the line holds and however the dataset is set up; and refused wherever a walk
// would do more than fetch and read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datasets/SdfData.h"
#include "datasets/TestReading.h"
#include "platform/classes/TestFiles.h"
#include "platform/db/DataSource.h"

namespace {

// One record as either reader gives it. The comparison covers all three members, so a wrong record
// number or field count fails a test just as a wrong value does. The values are copies and stay
// valid when the dataset moves on.
struct TRow {
  int RecNo;
  int FieldCount;
  std::vector<std::string> Values;
  bool operator==(const TRow&) const = default;
};

// GoogleTest finds this function by the type of its argument and uses it to show rows when a
// comparison fails.
void PrintTo(const TRow& row, std::ostream* out) {
  *out << "#" << row.RecNo << " (" << row.FieldCount << " fields)";
  // PrintToString escapes control characters, so a CR or a zero byte in a value can be seen in the
  // message.
  for (const std::string& v : row.Values) *out << " [" << testing::PrintToString(v) << "]";
}

std::vector<const TField*> AllFields(const TDataSet& ds) {
  std::vector<const TField*> fields;
  for (int i = 0; i < ds.Fields().Count(); ++i) fields.push_back(&ds.Fields()[i]);
  return fields;
}

// The reference that the bulk reader is held to: it moves through the dataset record by record and
// asks each field for its text. With upTo at 0 no fields are counted and -1 stands for the count,
// which the bulk reader has to give as well.
std::vector<TRow> Walked(TSdfDataSet& ds, const std::vector<const TField*>& fields, int upTo) {
  std::vector<TRow> rows;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TRow row{ds.RecNo(), upTo > 0 ? ds.ActiveRecordFieldCount(upTo) : -1, {}};
    for (const TField* f : fields) row.Values.push_back(f->AsString());
    rows.push_back(row);
  }
  return rows;
}

// Gives the bulk reader's records in the same form as Walked, so that the two can be compared
// directly. A refusal counts as a failure here; ADD_FAILURE is used because the ASSERT macros
// cannot leave a function that returns a value.
std::vector<TRow> ReadInBulk(TSdfDataSet& ds, const std::vector<const TField*>& fields, int upTo) {
  const std::unique_ptr<TBulkRecords> bulk = ds.BulkRecords(fields, upTo);
  if (!bulk) {
    ADD_FAILURE() << "no bulk reader";
    return {};
  }
  std::vector<TRow> rows;
  // One view for each field, in the order of fields, written anew by each Read; the texts are
  // therefore copied into the row before the next record is read.
  std::vector<std::string_view> values(fields.size());
  for (std::size_t r = 0; r < bulk->Count(); ++r) {
    const TBulkRecord read = bulk->Read(r, values.data());
    rows.push_back(TRow{read.RecNo, read.FieldCount, {values.begin(), values.end()}});
  }
  return rows;
}

// One way to set up the dataset, run against the same lines as the others. In a schema entry the
// number after "=" is the width of the slot, and upTo is the depth to which a line's fields are
// counted, 0 for no count.
struct TSetUp {
  const char* what;
  const char* header;  // a first line in front of the list's
  std::vector<const char*> schema;
  char delimiter;
  // Persistent string fields (name, Size); none: the default fields, as wide as their slots.
  std::vector<std::pair<const char*, int>> fields;
  int upTo;
};

// The rows differ in what cuts a value short. Where Size and slot disagree the smaller one holds:
// C has a slot of 200 but Size 4 and gives at most 4 bytes, A has a slot of 6 and Size 100 and
// gives at most 6, and the second field on A gives at most 2. That row also lists its fields in
// another order than the schema.
const TSetUp kSetUps[] = {
    {"the PLU list: 21 fields as wide as the longest line, Size 65",
     "",
     {"Field1",  "Field2",  "Field3",  "Field4",  "Field5",  "Field6",  "Field7",
      "Field8",  "Field9",  "Field10", "Field11", "Field12", "Field13", "Field14",
      "Field15", "Field16", "Field17", "Field18", "Field19", "Field20", "Field21"},
     ',',
     {{"Field1", 65}, {"Field2", 65}, {"Field4", 65}, {"Field8", 65}, {"Field6", 65}},
     8},
    {"default fields from the first line", "", {}, ',', {}, 30},
    {"narrow and empty slots", "", {"A=3", "B=0", "C=5", "D", "E=1"}, ',', {}, 2},
    {"Size below and above the slot",
     "",
     {"A=6", "B=6", "C=200"},
     ',',
     {{"C", 4}, {"A", 100}, {"B", 6}, {"A", 2}},
     0},
    {"a header line", "Code, Name ,\"Unit, price\",Flag\r\n", {}, ',', {}, 3},
    {"semicolons", "", {"A", "B", "C"}, ';', {}, 3},
    {"TABs", "", {"A", "B", "C", "D"}, '\t', {}, 4},
};

class BulkRecordsTest : public testing::TestWithParam<TSetUp> {
 protected:
  // Opens the bytes, after the set-up's header line, in a dataset set up as the test says.
  void Open(const std::string& bytes) {
    const TSetUp& s = GetParam();
    // A new dataset for each call, so that a test can open several files in turn without adding
    // the persistent fields twice. All settings are made before Open.
    owner = std::make_unique<TSdfDataSet>();
    TStringList schema;
    for (const char* entry : s.schema) schema.Add(entry);
    ds().SetSchema(schema);
    ds().SetDelimiter(s.delimiter);
    // An empty header stands for a list without a title line, whose first line is then a record.
    ds().SetFirstLineAsSchema(*s.header != '\0');
    for (const auto& [name, size] : s.fields)
      ds().AddField(std::make_unique<TStringField>(name, size));
    ds().SetFileName(dir.Write("list.csv", s.header + bytes));
    ds().Open();
  }
  TSdfDataSet& ds() { return *owner; }
  void ExpectBulkIsTheWalk(const char* when) {
    const std::vector<const TField*> fields = AllFields(ds());
    const int upTo = GetParam().upTo;
    // The walk runs first and leaves the dataset at its end, so the bulk reading that follows also
    // shows that it does not depend on the current record.
    const std::vector<TRow> walked = Walked(ds(), fields, upTo);
    EXPECT_EQ(ReadInBulk(ds(), fields, upTo), walked) << GetParam().what << ", " << when;
    // Counted to other depths too, with the fields in another order and one field twice.
    if (!fields.empty()) {
      const std::vector<const TField*> some = {fields.back(), fields.front(), fields.back()};
      for (const int depth : {1, 2, 1000}) {
        EXPECT_EQ(ReadInBulk(ds(), some, depth), Walked(ds(), some, depth))
            << GetParam().what << ", " << when << ", counted up to " << depth;
      }
    }
  }

  TempDir dir;
  std::unique_ptr<TSdfDataSet> owner;
};

TEST_P(BulkRecordsTest, GivesWhatTheWalkReadsOnAwkwardLines) {
  Open(kAwkwardLines);
  ExpectBulkIsTheWalk("as loaded");
}

TEST_P(BulkRecordsTest, GivesWhatTheWalkReadsOnEditedLines) {
  Open(kAwkwardLines);
  // Posted values become lines through the join: a lone CR or LF inside a value, a quote
  // before a CR, a delimiter that makes the join quote the value.
  TField& first = ds().Fields()[0];
  ds().SetRecNo(3);
  ds().Edit();
  first.SetAsString("x\ry");
  ds().Post();
  ds().Append();
  first.SetAsString("\"q\"\rz");
  ds().Post();
  ds().Append();
  first.SetAsString(std::string("a\nb") + GetParam().delimiter + "c");
  ds().Post();
  // Deleting a record in the middle moves the later ones up by one, so a reader that kept the
  // numbers or lines from loading would no longer agree with the walk.
  ds().SetRecNo(5);
  ds().Delete();
  ExpectBulkIsTheWalk("after edits");
}

TEST_P(BulkRecordsTest, GivesWhatTheWalkReadsOnTinyFiles) {
  for (const char* bytes : {"", "\r\n", "only one line", "a,b\r\nc,d\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    Open(bytes);
    ExpectBulkIsTheWalk("a tiny file");
    // A failed EXPECT inside the helper does not end this loop; stopping here keeps one fault from
    // being reported again for each file that follows.
    if (testing::Test::HasFailure()) return;
  }
}

// A new row in kSetUps goes through all three parameterized tests with no further code.
INSTANTIATE_TEST_SUITE_P(SetUps, BulkRecordsTest, testing::ValuesIn(kSetUps));

TEST(BulkRecords, IsRefusedWhereAWalkWouldDoMoreThanFetchAndRead) {
  // Declared outside the loop because one case hands its field to the other datasets, and the
  // field has to outlive that use.
  TSdfDataSet other;
  const TField& foreign = other.AddField(std::make_unique<TStringField>("A", 5));
  // Each case changes one thing, either the state of the dataset or the list of fields asked for.
  struct Case {
    const char* what;
    std::function<void(TSdfDataSet&, std::vector<const TField*>&)> setUp;
  } const cases[] = {
      {"filtered", [](TSdfDataSet& ds, auto&) { ds.SetFiltered(true); }},
      {"BeforeScroll", [](TSdfDataSet& ds, auto&) { ds.BeforeScroll = [](TDataSet&) {}; }},
      {"AfterScroll", [](TSdfDataSet& ds, auto&) { ds.AfterScroll = [](TDataSet&) {}; }},
      {"OnCalcFields", [](TSdfDataSet& ds, auto&) { ds.OnCalcFields = [](TDataSet&) {}; }},
      {"editing",
       [](TSdfDataSet& ds, auto&) {
         // The changed value is not posted, so the dataset is still editing when the bulk reader
         // is asked for.
         ds.Edit();
         ds.Fields()[0].SetAsString("changed");
       }},
      {"inserting", [](TSdfDataSet& ds, auto&) { ds.Insert(); }},
      {"a field of another dataset",
       [&](TSdfDataSet&, std::vector<const TField*>& fields) { fields.push_back(&foreign); }},
      {"no field at all",
       [](TSdfDataSet&, std::vector<const TField*>& fields) { fields.push_back(nullptr); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TSdfDataSet ds;
    ds.SetFileName(dir.Write("list.csv", "a,b\r\nc,d\r\n"));
    ds.Open();
    std::vector<const TField*> fields = AllFields(ds);
    // Shows that the same dataset and fields do get a reader before the change, so the refusal
    // below can only come from the change.
    ASSERT_NE(ds.BulkRecords(fields), nullptr) << c.what << ": refused before the set-up";
    c.setUp(ds, fields);
    EXPECT_EQ(ds.BulkRecords(fields), nullptr) << c.what;
  }
}

TEST(BulkRecords, IsRefusedForFieldsAndDatasetsThatReadOtherwise) {
  TempDir dir;
  const std::string path = dir.Write("list.csv", "a,b\r\n");
  const auto open = [&](TSdfDataSet& ds) {
    ds.SetFileName(path);
    ds.Open();
  };
  {
    TSdfDataSet ds;  // a calculated field
    auto calc = std::make_unique<TStringField>("Calc", 5);
    calc->SetFieldKind(fkCalculated);
    ds.AddField(std::make_unique<TStringField>("Field1", 5));
    ds.AddField(std::move(calc));
    open(ds);
    // Only the plain field is asked for: a calculated field anywhere in the dataset is enough for
    // a refusal.
    EXPECT_EQ(ds.BulkRecords({&ds.Fields()[0]}), nullptr) << "calculated field";
  }
  {
    TSdfDataSet ds;  // a field whose AsString is its own
    ds.AddField(std::make_unique<TLoudField>("Field1", 5));
    open(ds);
    EXPECT_EQ(ds.BulkRecords({&ds.Fields()[0]}), nullptr) << "field subclass";
  }
  {
    TSemicolonList ds;
    open(ds);
    EXPECT_EQ(ds.BulkRecords(AllFields(ds)), nullptr) << "dataset subclass";
  }
  {
    TSdfDataSet ds;  // a value keeps the blanks that fill its slot
    ds.SetTrimSpace(false);
    open(ds);
    EXPECT_EQ(ds.BulkRecords(AllFields(ds)), nullptr) << "TrimSpace off";
  }
  {
    TSdfDataSet ds;
    // Even an empty list of fields gets no reader while the dataset is closed.
    EXPECT_EQ(ds.BulkRecords({}), nullptr) << "closed";
  }
}

TEST(BulkRecords, IsRefusedWhileAViewWouldBeToldOfTheMoves) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("list.csv", "a,b\r\n"));
  ds.Open();
  // Dataset, source and link are declared in this order so that they are destroyed in reverse,
  // each before the one it refers to.
  TDataSource source(&ds);
  EXPECT_NE(ds.BulkRecords(AllFields(ds)), nullptr) << "a source without views";
  TDataLink link;
  link.SetDataSource(&source);
  EXPECT_EQ(ds.BulkRecords(AllFields(ds)), nullptr) << "a view";
  // The view stays attached; with controls disabled it is not told of moves, and the reader is
  // given again.
  ds.DisableControls();
  EXPECT_NE(ds.BulkRecords(AllFields(ds)), nullptr) << "a view, controls disabled";
  ds.EnableControls();
}

}  // namespace
