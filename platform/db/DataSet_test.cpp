// The record-set host's contract, over a tiny in-memory dataset of its own: the buffer window
// that data links see, scrolling, resync, disabled controls, state switches and error events.
#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/db/DataSource.h"
#include "platform/sysutils/ErrorText.h"
#include "platform/sysutils/Exception.h"

namespace {

// The longest text a record can hold. The buffer adds one byte for the ending zero, which puts
// Info at offset 16; a new width should keep that offset a multiple of Info's alignment.
constexpr int kWidth = 15;

// Records are short texts; a buffer holds the text, a zero byte, the record's index and flag.
class TMemoryDataSet : public TDataSet {
 public:
  // The stored data. Tests also change it directly, and the window then shows the old copies until
  // something fetches again.
  std::vector<std::string> Rows;
  // Counts successful fetches only; running into either end adds nothing.
  int Fetches = 0;
  std::function<void()> PostHook;  // runs first in every post

 protected:
  struct Info {
    std::int32_t Index;
    TBookmarkFlag Flag;
  };
  static Info& InfoOf(TRecordBuffer b) { return *reinterpret_cast<Info*>(b + kWidth + 1); }

  // The trailing parentheses zero the buffer, as the host expects.
  TRecordBuffer AllocRecordBuffer() override { return new char[kWidth + 1 + sizeof(Info)](); }
  void FreeRecordBuffer(TRecordBuffer& b) override {
    delete[] b;
    b = nullptr;
  }
  // Moves FCursor first and then copies the row under it. At an end the cursor is parked just
  // outside the rows, so turning round works: with 10 rows, gmNext from 9 parks it at 10, and
  // gmPrior from there returns row 9. With no rows both directions report an end.
  TGetResult GetRecord(TRecordBuffer b, TGetMode mode, bool doCheck) override {
    const int count = static_cast<int>(Rows.size());
    if (mode == gmNext) {
      if (FCursor >= count - 1) return FCursor = count, grEOF;
      ++FCursor;
    } else if (mode == gmPrior) {
      if (FCursor <= 0) return FCursor = -1, grBOF;
      --FCursor;
    } else if (FCursor < 0 || FCursor >= count) {
      (void)doCheck;
      return grError;
    }
    ++Fetches;
    std::strncpy(b, Rows[static_cast<std::size_t>(FCursor)].c_str(), kWidth);
    // strncpy adds no zero when the text has 15 characters or more.
    b[kWidth] = '\0';
    InfoOf(b) = {FCursor, bfCurrent};
    return grOK;
  }
  // The order matters: marking the definitions out of date makes Update build them again,
  // CreateFields works from them, and BindFields needs both. The bookmark size is that of
  // Info::Index, 4 bytes.
  void InternalOpen() override {
    FOpen = true;
    FCursor = -1;
    FieldDefs().SetUpdated(false);
    FieldDefs().Update();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    SetBookmarkSize(4);
  }
  void InternalClose() override {
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    FOpen = false;
  }
  void InternalInitFieldDefs() override {
    FieldDefs().Clear();
    FieldDefs().Add("V", ftString, kWidth);
  }
  bool IsCursorOpen() const override { return FOpen; }
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = static_cast<int>(Rows.size()); }
  int GetRecordCount() const override { return static_cast<int>(Rows.size()); }
  // Reads the index stored in the active buffer, not FCursor, which may stand on another row of
  // the window. Index 0 is record 1.
  int GetRecNo() const override {
    TRecordBuffer b = ActiveBuffer();
    return b ? InfoOf(b).Index + 1 : -1;
  }
  // The text at the start of the buffer is the whole value, whichever field asks. A null dest only
  // asks whether there is a value.
  bool GetFieldData(const TField&, char* dest) const override {
    TRecordBuffer b = ActiveBuffer();
    if (!b) return false;
    if (dest) std::strcpy(dest, b);
    return true;
  }
  // Changes the active buffer alone; Rows keeps the old text until InternalPost, which is why a
  // cancel can bring it back. A null value is stored as an empty text, and the zero at kWidth is
  // left in place.
  void SetFieldData(TField& field, const char* value) override {
    std::strncpy(ActiveBuffer(), value ? value : "", kWidth);
    DataEvent(deFieldChange, &field);
  }
  void GetBookmarkData(TRecordBuffer b, void* data) const override {
    std::memcpy(data, &InfoOf(b).Index, 4);
  }
  void SetBookmarkData(TRecordBuffer b, const void* data) override {
    std::memcpy(&InfoOf(b).Index, data, 4);
  }
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer b) const override { return InfoOf(b).Flag; }
  void SetBookmarkFlag(TRecordBuffer b, TBookmarkFlag flag) override { InfoOf(b).Flag = flag; }
  // A bookmark is a row position, so after rows are removed it can name a different row, or raise
  // when it lies past the end.
  void InternalGotoBookmark(const void* bookmark) override {
    std::int32_t index;
    std::memcpy(&index, bookmark, 4);
    if (index < 0 || index >= static_cast<int>(Rows.size())) DatabaseError("Bookmark not found");
    FCursor = index;
  }
  void InternalSetToRecord(TRecordBuffer b) override {
    if (State() != dsInsert) InternalGotoBookmark(&InfoOf(b).Index);
  }
  // The hook runs before Rows is touched, so a post that it fails changes nothing. For an edit,
  // DoInternalPost has already put the cursor on the active record.
  void InternalPost() override {
    if (PostHook) PostHook();
    if (State() == dsEdit)
      Rows[static_cast<std::size_t>(FCursor)] = ActiveBuffer();
    else
      InternalAddRecord(ActiveBuffer(), false);
  }
  void InternalAddRecord(TRecordBuffer b, bool append) override {
    if (append) InternalLast();
    // The cursor may be parked outside the rows: -1 becomes 0, the front, and the row count stays
    // as it is, which inserts at the end.
    const int at = std::clamp(FCursor, 0, static_cast<int>(Rows.size()));
    Rows.insert(Rows.begin() + at, b);
    FCursor = at;
  }
  void InternalDelete() override {
    Rows.erase(Rows.begin() + FCursor);
    // Removing the last of 10 rows leaves the cursor at 9 with 9 rows, so it steps back to 8;
    // removing a single row leaves -1.
    if (FCursor >= static_cast<int>(Rows.size())) --FCursor;
  }

 public:
  ~TMemoryDataSet() override { CloseOnDestroy(); }
  using TDataSet::RestoreState;
  using TDataSet::SetTempState;

 private:
  bool FOpen = false;
  // Counted from 0; -1 is before the first row and Rows.size() after the last.
  int FCursor = -1;
};

// A view of n rows that records what it was told and what its rows hold.
class RecordingLink : public TDataLink {
 public:
  std::vector<std::string> Events;

  // Makes each buffered row the link's active record in turn, so that the field reads from that
  // row, then puts the saved one back so the tests can still check ActiveRecord().
  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    const int saved = ActiveRecord();
    for (int i = 0; i < RecordCount(); ++i) {
      SetActiveRecord(i);
      rows.push_back(DataSet()->Fields()[0].AsString());
    }
    SetActiveRecord(saved);
    return rows;
  }

 protected:
  void ActiveChanged() override { Events.push_back("active"); }
  void DataSetChanged() override { Events.push_back("changed"); }
  void DataSetScrolled(int distance) override {
    Events.push_back("scrolled " + std::to_string(distance));
  }
  void RecordChanged(TField*) override { Events.push_back("record"); }
  void EditingChanged() override { Events.push_back("editing"); }
};

class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    ds.SetName("Mem");
    for (int i = 1; i <= 10; ++i) ds.Rows.push_back("r" + std::to_string(i));
    source.SetDataSet(&ds);
    link.SetDataSource(&source);
    link.SetBufferCount(3);
  }
  std::string Current() const { return ds.Fields()[0].AsString(); }

  // Declared first and so destroyed last, after the source and link that refer to it.
  TMemoryDataSet ds;
  TDataSource source;
  RecordingLink link;
};

using Rows = std::vector<std::string>;

}  // namespace

TEST_F(HostTest, WindowFollowsTheCursorAsTheViewScrolls) {
  ds.Open();
  EXPECT_EQ(link.Shown(), (Rows{"r1", "r2", "r3"}));
  EXPECT_EQ(link.ActiveRecord(), 0);
  // Still inside the three rows, so only the active record moves.
  ds.MoveBy(2);
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(link.Shown(), (Rows{"r1", "r2", "r3"}));
  link.Events.clear();
  ds.Next();  // one beyond the window: it scrolls by one
  EXPECT_EQ(link.Shown(), (Rows{"r2", "r3", "r4"}));
  EXPECT_EQ(Current(), "r4");
  EXPECT_EQ(link.Events, (Rows{"scrolled 1"}));
  ds.Last();
  EXPECT_EQ(link.Shown(), (Rows{"r8", "r9", "r10"}));
  EXPECT_TRUE(ds.Eof());
  // From r10 there are nine records to go back over, and the result reports those, not the 20
  // asked for.
  EXPECT_EQ(ds.MoveBy(-20), -9);
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(Current(), "r1");
}

TEST_F(HostTest, WalkingFetchesEachRecordOnce) {
  ds.Open();
  // Opening has already filled the window, so the count starts again here.
  ds.Fetches = 0;
  int seen = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) ++seen;
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(ds.Fetches, 10);
}

TEST_F(HostTest, OpenAndCloseTellTheLinks) {
  ds.Open();
  ds.Close();
  EXPECT_EQ(link.Events, (Rows{"active", "active"}));
  EXPECT_FALSE(link.Active());
}

TEST_F(HostTest, DisabledControlsHearNothingUntilTheLastEnable) {
  ds.Open();
  link.Events.clear();
  ds.DisableControls();
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  // Undoes one of the two disables, so the links still hear nothing.
  ds.EnableControls();
  EXPECT_TRUE(link.Events.empty());
  ds.EnableControls();
  EXPECT_EQ(link.Events, (Rows{"changed"}));
  EXPECT_EQ(link.Shown(), (Rows{"r8", "r9", "r10"}));
}

TEST_F(HostTest, ResyncRefetchesAroundTheCursor) {
  ds.Open();
  ds.MoveBy(5);
  // Row 5 is r6, the current record; its buffer still holds the old text.
  ds.Rows[5] = "new6";
  ds.Resync(0);
  EXPECT_EQ(Current(), "new6");
  const TBookmark mark = ds.Bookmark();
  ds.Last();
  ds.GotoBookmark(mark);  // resyncs exact and centred
  EXPECT_EQ(link.ActiveRecord(), 1);
  EXPECT_EQ(link.Shown(), (Rows{"r5", "new6", "r7"}));
  // The bookmarked position 5 no longer exists among three rows, and rmExact raises instead of
  // settling for a neighbour.
  ds.Rows.resize(3);  // the current record has gone
  EXPECT_EQ(ErrorOf([&] { ds.Resync(rmExact); }), "Mem: Record not found");
}

TEST_F(HostTest, NavigationRefusalsNameTheDataset) {
  EXPECT_EQ(ErrorOf([&] { ds.First(); }), "Mem: Cannot perform this operation on a closed dataset");
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("W"); }), "Mem: Field 'W' not found");
}

TEST_F(HostTest, EditPostAndCancelTellTheLinksAndKeepTheRecord) {
  ds.Open();
  ds.Next();
  link.Events.clear();
  ds.Edit();
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Fields()[0].SetAsString("x");
  EXPECT_TRUE(ds.Modified());
  ds.Cancel();
  EXPECT_EQ(Current(), "r2");
  EXPECT_EQ(ds.State(), dsBrowse);
  ds.Edit();
  ds.Fields()[0].SetAsString("y");
  ds.Next();  // moving on posts the changed record
  EXPECT_EQ(ds.Rows[1], "y");
  EXPECT_EQ(link.Events.front(), "editing");
  EXPECT_NE(std::find(link.Events.begin(), link.Events.end(), "record"), link.Events.end());
}

TEST_F(HostTest, TempStateKeepsTheOuterChangeMark) {
  ds.Open();
  ds.Edit();
  ds.Fields()[0].SetAsString("z");
  // The inner state starts with a clear mark and RestoreState brings back the outer one. If it
  // were lost, CheckBrowseMode would cancel the user's change instead of posting it.
  const TDataSetState old = ds.SetTempState(dsCalcFields);
  EXPECT_FALSE(ds.Modified());
  ds.RestoreState(old);
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_TRUE(ds.Modified());
}

TEST_F(HostTest, PostErrorEventDecidesWhatHappens) {
  ds.Open();
  int calls = 0;
  ds.PostHook = [&] {
    ++calls;
    DatabaseError("busy");
  };
  ds.OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
    // The first failure makes calls 1 and asks for a retry; the second makes it 2 and aborts.
    action = calls < 2 ? daRetry : daAbort;
  };
  ds.Edit();
  ds.Fields()[0].SetAsString("w");
  EXPECT_THROW(ds.Post(), EAbort);  // retried once, then aborted silently
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ds.State(), dsEdit);
  // Without a handler the error itself comes out, and the dataset is still in dsEdit, so the last
  // Post can store the same change.
  ds.OnPostError = nullptr;
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "busy");
  ds.PostHook = nullptr;
  ds.Post();
  EXPECT_EQ(ds.Rows[0], "w");
}

TEST(HostExceptions, ApplicationHandlerIgnoresSilentAbort) {
  std::vector<std::string> seen;
  SetApplicationExceptionHandler([&](const std::exception& e) { seen.push_back(e.what()); });
  HandleApplicationException(EAbort());
  HandleApplicationException(Exception("shown"));
  // The handler refers to the local list, so it must be removed before the test ends.
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"shown"}));
}
