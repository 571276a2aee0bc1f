// Record numbers, bookmarks and filtering over the text datasets.
#include <gtest/gtest.h>

#include <functional>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"
#include "platform/sysutils/Exception.h"

namespace {

// The record numbers and first-field values of every record, walked forward.
std::vector<std::pair<int, std::string>> Walk(TDataSet& ds) {
  std::vector<std::pair<int, std::string>> out;
  // RecNo gives the record's id, so after a delete the numbers have gaps. The walk leaves the
  // dataset at its end; a test that needs a position must set it again.
  for (ds.First(); !ds.Eof(); ds.Next()) out.emplace_back(ds.RecNo(), ds.Fields()[0].AsString());
  return out;
}

std::vector<std::string> WalkBack(TDataSet& ds) {
  std::vector<std::string> out;
  for (ds.Last(); !ds.Bof(); ds.Prior()) out.push_back(ds.Fields()[0].AsString());
  return out;
}

// Routes the application's exception handler into a list for one test.
class CapturedErrors {
 public:
  CapturedErrors() {
    SetApplicationExceptionHandler([this](const std::exception& e) { Texts.push_back(e.what()); });
  }
  // The handler holds this object's address, so it is removed before the object goes.
  ~CapturedErrors() { SetApplicationExceptionHandler(nullptr); }
  std::vector<std::string> Texts;
};

// Five delimited lines "a1" ... "a5", the dataset open on the first.
class FiveLines : public testing::Test {
 protected:
  void SetUp() override {
    ds.SetName("Five");
    ds.SetFileName(dir.Write("five.csv", "a1\r\na2\r\na3\r\na4\r\na5\r\n"));
    // Both events add to one count, so one move counts 2 and an ignored one 0.
    ds.BeforeScroll = [this](TDataSet&) { ++scrolls; };
    ds.AfterScroll = [this](TDataSet&) { ++scrolls; };
    ds.Open();
    scrolls = 0;
  }
  std::string Current() { return ds.Fields()[0].AsString(); }

  TempDir dir;
  TSdfDataSet ds;
  int scrolls = 0;
};

}  // namespace

TEST_F(FiveLines, RecordNumbersAreLinePositions) {
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Last();
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(SdfNavigation, EmptyOrClosedDatasetHasNoRecordNumber) {
  TempDir dir;
  TSdfDataSet ds;
  // Neither a closed dataset nor an open empty one has an active record buffer, which GetRecNo
  // reports as -1.
  EXPECT_EQ(ds.RecNo(), -1);
  ds.SetFileName(dir.Write("e.csv", ""));
  ds.Open();
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_TRUE(ds.Eof());
}

TEST_F(FiveLines, SetRecNoMovesToALinePositionAndIgnoresOthers) {
  // The file has 5 lines, so 6 and -1 are out of range, and in the row from 4 to 4 the number is
  // already shown; all three return before any event. 0 passes the range check: CurrentIndex
  // becomes -1 and the first line is shown, with both events.
  struct Case {
    int from, to;
    std::string shown;
    int scrollEvents;
  } cases[] = {
      {1, 5, "a5", 2},  {1, 3, "a3", 2}, {2, 6, "a2", 0},
      {2, -1, "a2", 0}, {4, 4, "a4", 0}, {4, 0, "a1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    ds.SetRecNo(c.from);
    scrolls = 0;
    ds.SetRecNo(c.to);
    EXPECT_EQ(Current(), c.shown);
    EXPECT_EQ(scrolls, c.scrollEvents);
  }
}

TEST(SdfNavigation, SetRecNoOnAClosedDatasetIsRefused) {
  TSdfDataSet ds;
  ds.SetName("Shut");
  // CheckBrowseMode comes before the range test, so a closed dataset raises the error whatever the
  // number.
  EXPECT_EQ(ErrorOf([&] { ds.SetRecNo(1); }),
            "Shut: Cannot perform this operation on a closed dataset");
}

TEST_F(FiveLines, SetRecNoPostsAPendingEdit) {
  ds.Edit();
  ds.Fields()[0].SetAsString("zz");
  ds.SetRecNo(3);
  EXPECT_EQ(ds.State(), dsBrowse);
  ds.SetRecNo(1);
  EXPECT_EQ(Current(), "zz");
}

TEST_F(FiveLines, RecordIdsStayWithTheirLinesAfterDeleteAndAppend) {
  ds.SetRecNo(2);
  ds.Delete();
  EXPECT_EQ(Walk(ds),
            (std::vector<std::pair<int, std::string>>{{1, "a1"}, {3, "a3"}, {4, "a4"}, {5, "a5"}}));
  ds.First();
  ds.SetRecNo(3);  // the third line now, whose id is 4
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_EQ(Current(), "a4");
  ds.SetRecNo(2);
  ASSERT_EQ(ds.RecNo(), 3);
  scrolls = 0;
  ds.SetRecNo(3);  // the record shown already has number 3
  EXPECT_EQ(Current(), "a3");
  EXPECT_EQ(scrolls, 0);

  ds.First();
  ds.Insert();
  ds.Fields()[0].SetAsString("new");
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 6);  // one above the highest id issued, wherever it stands
}

TEST_F(FiveLines, BookmarkFindsItsLineUntilTheLineIsDeleted) {
  ds.SetRecNo(3);
  const TBookmark mark = ds.Bookmark();
  // The bookmark is the 32-bit record id alone. The line is looked up by it, so a3 is found at
  // index 1 below although it stood at index 2 when marked.
  ASSERT_EQ(mark.size(), 4u);
  ds.First();
  ds.Delete();  // a line before it goes
  ds.Last();
  ds.Append();
  ds.Fields()[0].SetAsString("tail");
  ds.Post();
  ds.GotoBookmark(mark);
  EXPECT_EQ(Current(), "a3");
  EXPECT_TRUE(ds.BookmarkValid(mark));
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(mark));
  const std::string shown = Current();
  // The lookup fails before CurrentIndex is assigned, so the shown record stays.
  EXPECT_EQ(ErrorOf([&] { ds.GotoBookmark(mark); }), "Bookmark not found");
  EXPECT_EQ(Current(), shown);
}

TEST_F(FiveLines, BookmarksCompareByLinePosition) {
  ds.SetRecNo(2);
  const TBookmark second = ds.Bookmark();
  ds.SetRecNo(4);
  const TBookmark fourth = ds.Bookmark();
  EXPECT_LT(ds.CompareBookmarks(second, fourth), 0);
  EXPECT_GT(ds.CompareBookmarks(fourth, second), 0);
  EXPECT_EQ(ds.CompareBookmarks(fourth, fourth), 0);
  // A record inserted before the second line comes before it, although its id is higher.
  ds.SetRecNo(2);
  ds.Insert();
  ds.Fields()[0].SetAsString("x");
  ds.Post();
  // The new record stands at index 1 and pushes the line of id 2 to index 2, so the result is -1
  // although its own id is 6.
  EXPECT_LT(ds.CompareBookmarks(ds.Bookmark(), second), 0);
}

TEST_F(FiveLines, BookmarkFromAnEarlierOpenNamesWhateverLineHasItsIdNow) {
  ds.SetRecNo(5);
  const TBookmark mark = ds.Bookmark();
  ds.Close();
  ds.SetFileName(dir.Write("three.csv", "b1\r\nb2\r\nb3\r\n"));
  ds.Open();
  // The mark carries only the id 5 and nothing of the file it was taken in. None of the three new
  // lines has that id.
  EXPECT_FALSE(ds.BookmarkValid(mark));
  EXPECT_EQ(ErrorOf([&] { ds.GotoBookmark(mark); }), "Bookmark not found");
}

TEST(SdfNavigation, FilterShowsOnlyAcceptedRecordsInBothDirections) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("f.csv", ",x\r\nb,1\r\n,y\r\nd,2\r\ne,3\r\n,z\r\n"));
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = !d.Fields()[0].AsString().empty(); };
  ds.SetFiltered(true);
  ds.Open();
  EXPECT_EQ(Walk(ds), (std::vector<std::pair<int, std::string>>{{2, "b"}, {4, "d"}, {5, "e"}}));
  EXPECT_EQ(WalkBack(ds), (std::vector<std::string>{"e", "d", "b"}));
  // RecordCount counts the loaded lines without regard to the filter, so it stays 6 with 3 records
  // shown.
  EXPECT_EQ(ds.RecordCount(), 6);
}

TEST(SdfNavigation, FilterSeesTheCandidateRecordAndItsLinePosition) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("f.csv", "p\r\nq\r\nr\r\n"));
  std::vector<std::pair<int, std::string>> seen;
  ds.OnFilterRecord = [&](TDataSet& d, bool& accept) {
    EXPECT_EQ(d.State(), dsFilter);
    seen.emplace_back(d.RecNo(), d.Fields()[0].AsString());
    accept = true;
  };
  ds.SetFiltered(true);
  ds.Open();
  ds.Last();
  ds.SetRecNo(2);
  ASSERT_FALSE(seen.empty());
  // The number put in the id's place is 1-based, so 2 stands for index 1, the "q".
  for (const auto& [number, value] : seen) EXPECT_EQ(value, std::string(1, "pqr"[number - 1]));
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(SdfNavigation, FilterRejectingEverythingLeavesTheDatasetEmpty) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("f.csv", "p\r\nq\r\nr\r\n"));
  ds.Open();
  ds.SetRecNo(2);
  const TBookmark mark = ds.Bookmark();
  ds.OnFilterRecord = [](TDataSet&, bool& accept) { accept = false; };
  ds.SetFiltered(true);
  ds.First();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_TRUE(ds.IsEmpty());
  // The line with this id is still loaded, so the lookup succeeds; the error comes from the fetch,
  // which finds nothing to show.
  EXPECT_EQ(ErrorOf([&] { ds.GotoBookmark(mark); }), "No Records");
}

TEST(SdfNavigation, BookmarkOfAFilteredOutLineGoesToTheNextAcceptedOne) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("f.csv", "p\r\nq\r\nr\r\n"));
  ds.Open();
  ds.SetRecNo(2);
  const TBookmark mark = ds.Bookmark();
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.Fields()[0].AsString() != "q"; };
  ds.SetFiltered(true);
  ds.First();
  // The cursor is set on q, at index 1; the filter rejects it and the fetch goes on forward to r.
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.Fields()[0].AsString(), "r");
}

TEST(SdfNavigation, FilterChangesOnlyLaterFetches) {
  TempDir dir;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("f.csv", "p\r\nq\r\nr\r\n"));
  bool rejectQ = false;
  ds.OnFilterRecord = [&](TDataSet& d, bool& accept) {
    accept = !(rejectQ && d.Fields()[0].AsString() == "q");
  };
  ds.SetFiltered(true);
  ds.Open();
  EXPECT_EQ(Walk(ds).size(), 3u);
  // The handler reads the flag by reference and the dataset is not told of the change. The second
  // walk sees it because it fetches the lines again.
  rejectQ = true;
  EXPECT_EQ(Walk(ds).size(), 2u);
}

TEST(SdfNavigation, FilterExceptionIsReportedOnceAndTheFetchGoesOn) {
  TempDir dir;
  CapturedErrors errors;
  TSdfDataSet ds;
  ds.SetFileName(dir.Write("f.csv", "p\r\nbad\r\nworse\r\ns\r\n"));
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) {
    const std::string v = d.Fields()[0].AsString();
    if (v == "worse") accept = false;
    if (v == "bad" || v == "worse") throw Exception("filter broke on " + v);
  };
  ds.SetFiltered(true);
  ds.Open();
  // Opening already fetches and may have run the filter on the failing lines; only the reports of
  // the walk below are to count.
  errors.Texts.clear();
  std::vector<std::string> shown;
  ds.First();
  shown.push_back(ds.Fields()[0].AsString());
  ds.Next();
  shown.push_back(ds.Fields()[0].AsString());
  ds.Next();
  shown.push_back(ds.Fields()[0].AsString());
  // "bad" stays (the flag was still true); "worse" goes (it was set false before the throw).
  EXPECT_EQ(shown, (std::vector<std::string>{"p", "bad", "s"}));
  EXPECT_EQ(errors.Texts,
            (std::vector<std::string>{"filter broke on bad", "filter broke on worse"}));
  // A scope guard in FilterRecord puts the state back, also after a handler that throws.
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(SdfNavigation, FixedWidthDatasetHasTheSameRecordNumbersAndBookmarks) {
  TempDir dir;
  // The base class by itself, with the whole line as its first field. Numbers and bookmarks depend
  // on the record info, not on how a line is split.
  TFixedFormatDataSet ds;
  ds.SetFileName(dir.Write("f.txt", "one\r\ntwo\r\nthree\r\n"));
  ds.Open();
  ds.SetRecNo(3);
  EXPECT_EQ(ds.Fields()[0].AsString(), "three");
  const TBookmark mark = ds.Bookmark();
  ds.First();
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.RecNo(), 3);
}
