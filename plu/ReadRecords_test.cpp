// The export and the check read the list through ReadRecords: in bulk on a few threads where
// the list allows, else by the walk. Both ways must give the same bytes, the walk must be
// taken wherever it would do more than fetch and read, and a failure on any thread must leave
// the old PLUDAT as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "datasets/SdfData.h"
#include "datasets/TestReading.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "plu/PluCheck.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"

namespace fs = std::filesystem;

namespace {

class ReadRecordsTest : public testing::Test {
 protected:
  // Opens bytes as the window opens the list, in list or in another dataset set up the same.
  TPluListFields Open(TSdfDataSet& ds, const std::string& bytes) {
    const TPluListFields fields = SetUpPluList(ds);
    ds.SetFileName(temp.Write("PLU.CSV", bytes));
    ds.Open();
    return fields;
  }
  std::string Export(TSdfDataSet& ds, const TRecordReadOptions& options = {}) {
    WritePluDat(ds, temp.Path("PLUDAT"), options);
    return temp.Read("PLUDAT");
  }
  // The PLUDAT of the record-by-record walk: a scroll handler that does nothing refuses the
  // bulk reader.
  std::string ExportByWalk(const std::string& bytes) {
    TSdfDataSet ds;
    Open(ds, bytes);
    ds.AfterScroll = [](TDataSet&) {};
    return Export(ds);
  }
  static std::string Findings(TSdfDataSet& ds, const TPluListFields& fields) {
    std::string text;
    const TCheckSummary summary =
        CheckPluList(ds, fields, [&](const TFinding& f) { text += FindingLine(f) + "\n"; });
    return text + SummaryLine(summary);
  }
  int FilesIn() const {
    return static_cast<int>(
        std::distance(fs::directory_iterator(temp.Dir()), fs::directory_iterator()));
  }

  TempDir temp;
};

TEST_F(ReadRecordsTest, TheExportInBulkIsTheWalksByteForByteOnAnyThreadsAndChunks) {
  struct List {
    const char* what;
    std::string bytes;
  } const lists[] = {
      {"awkward lines", kAwkwardLines},
      {"a generated list", GeneratedPluList(3000, 20261224)},
      {"a header-like first line only", "SiraNo,Adi,Birim,UrunKodu"},
      {"no lines", ""},
  };
  for (const List& list : lists) {
    const std::string walked = ExportByWalk(list.bytes);
    ASSERT_FALSE(list.bytes.size() > 10 && walked.empty()) << list.what;
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      for (const std::size_t chunk :
           {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{0}}) {
        TSdfDataSet ds;
        Open(ds, list.bytes);
        EXPECT_EQ(Export(ds, {threads, chunk}), walked)
            << list.what << ", " << threads << " threads, chunks of " << chunk;
        // Left where the walk leaves it.
        EXPECT_TRUE(ds.Eof()) << list.what;
        EXPECT_EQ(ds.RecNo(), ds.IsEmpty() ? -1 : ds.RecordCount()) << list.what;
        EXPECT_FALSE(ds.ControlsDisabled());
      }
    }
  }
}

TEST_F(ReadRecordsTest, TheCheckInBulkFindsWhatTheWalkFinds) {
  for (const std::string& bytes : {kAwkwardLines, GeneratedPluList(3000, 7)}) {
    TSdfDataSet walked;
    const TPluListFields walkedFields = Open(walked, bytes);
    walked.AfterScroll = [](TDataSet&) {};
    TSdfDataSet bulk;
    const TPluListFields bulkFields = Open(bulk, bytes);
    const std::string expected = Findings(walked, walkedFields);
    EXPECT_NE(expected.find("error"), std::string::npos);
    EXPECT_EQ(Findings(bulk, bulkFields), expected);
  }
}

TEST_F(ReadRecordsTest, WhereTheWalkWouldDoMoreItIsTheWalkThatRuns) {
  const std::string csv =
      "1,ELMA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,1\r\n3,AYVA,KG,1003,,700,1,2\r\n";
  const std::string plain = ExportByWalk(csv);
  const auto lines = [&](const std::string& code) {
    // The two lines of the record with this product code, as the plain list gives them.
    const std::size_t at = plain.find("WHFA" + code + "\t");
    return plain.substr(at, plain.find("\r\n", plain.find("\r\n", at) + 2) + 2 - at);
  };

  {  // filtered: the filter runs per record, and what it rejects is not exported
    TSdfDataSet ds;
    const TPluListFields fields = Open(ds, csv);
    int asked = 0;
    ds.OnFilterRecord = [&](TDataSet&, bool& accept) {
      ++asked;
      accept = fields.Code.AsString() != "1002";
    };
    ds.SetFiltered(true);
    EXPECT_EQ(Export(ds), lines("1001") + lines("1003"));
    EXPECT_GE(asked, 3);
  }
  for (const bool before : {true, false}) {  // scroll events, fired at every move
    TSdfDataSet ds;
    Open(ds, csv);
    int scrolls = 0;
    (before ? ds.BeforeScroll : ds.AfterScroll) = [&](TDataSet&) { ++scrolls; };
    EXPECT_EQ(Export(ds), plain);
    EXPECT_EQ(scrolls, 4) << (before ? "BeforeScroll" : "AfterScroll");  // First, Next × 3
  }
  {  // calculated fields, computed at every fetch
    TSdfDataSet ds;
    auto calc = std::make_unique<TStringField>("Calc", 5);
    calc->SetFieldKind(fkCalculated);
    ds.AddField(std::move(calc));
    Open(ds, csv);
    int computed = 0;
    ds.OnCalcFields = [&](TDataSet&) { ++computed; };
    EXPECT_EQ(Export(ds), plain);
    EXPECT_GE(computed, 3);
  }
  {  // editing: the walk's first move posts the edit, which is then exported
    TSdfDataSet ds;
    const TPluListFields fields = Open(ds, csv);
    ds.Edit();
    fields.Code.SetAsString("4242");
    const std::string exported = Export(ds);
    EXPECT_NE(exported.find("WHFA4242\t"), std::string::npos);
    EXPECT_EQ(exported.find("WHFA1001\t"), std::string::npos);
    EXPECT_EQ(ds.State(), dsBrowse);
  }
  {  // a subclass that reads its lines otherwise
    TSemicolonList ds;
    std::string semicolons = csv;
    for (char& c : semicolons)
      if (c == ',') c = ';';
    Open(ds, semicolons);
    EXPECT_EQ(Export(ds), plain);
  }
  {  // a field whose AsString is its own
    TSdfDataSet ds;
    ds.AddField(std::make_unique<TLoudField>("Field4", 65));
    Open(ds, csv);
    EXPECT_NE(Export(ds).find("WHFA1001!\t"), std::string::npos);
  }
}

// Gives the list's records in bulk, but a record read off the calling thread (or, with
// failOnCaller, one read on it) fails.
class TFailingList : public TSdfDataSet {
 public:
  bool FailOnCaller = false;

 protected:
  bool FetchSplitsInPlace() const override { return true; }
  std::unique_ptr<TBulkRecords> InternalBulkRecords(const std::vector<const TField*>& fields,
                                                    int countUpTo) override {
    return std::make_unique<TFailing>(*this, TSdfDataSet::InternalBulkRecords(fields, countUpTo));
  }

 private:
  class TFailing : public TBulkRecords {
   public:
    TFailing(const TFailingList& list, std::unique_ptr<TBulkRecords> records)
        : FList(list), FRecords(std::move(records)), FCaller(std::this_thread::get_id()) {}
    std::size_t Count() const override { return FRecords->Count(); }
    TBulkRecord Read(std::size_t record, std::string_view* values) const override {
      std::unique_lock<std::mutex> lock(FMutex);
      if (FList.FailOnCaller) {
        if (record == Count() / 2) throw EDatabaseError("record lost");
      } else if (std::this_thread::get_id() != FCaller) {
        FHelperFailed = true;
        FFailed.notify_all();
        throw EDatabaseError("record lost");
      } else {
        // The calling thread waits for a helper's failure, so that it surely comes first.
        FFailed.wait_for(lock, std::chrono::seconds(20), [&] { return FHelperFailed; });
      }
      return FRecords->Read(record, values);
    }

   private:
    const TFailingList& FList;
    const std::unique_ptr<TBulkRecords> FRecords;
    const std::thread::id FCaller;
    mutable std::mutex FMutex;
    mutable std::condition_variable FFailed;
    mutable bool FHelperFailed = false;
  };
};

TEST_F(ReadRecordsTest, AFailureOnAnyThreadFailsTheExportAndLeavesTheOldPludat) {
  std::string csv;
  for (int i = 1; i <= 400; ++i)
    csv += std::to_string(i) + ",URUN,KG," + std::to_string(1000 + i) + ",,1250,1,1\r\n";
  for (const bool onCaller : {false, true}) {
    TFailingList ds;
    Open(ds, csv);
    ds.FailOnCaller = onCaller;
    WriteFileBytes(temp.Path("PLUDAT"), "old PLUDAT");
    try {
      WritePluDat(ds, temp.Path("PLUDAT"), {4, 1});
      ADD_FAILURE() << "no error, failing on the calling thread: " << onCaller;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "record lost");
    }
    EXPECT_EQ(temp.Read("PLUDAT"), "old PLUDAT") << onCaller;
    EXPECT_EQ(FilesIn(), 2) << onCaller;  // PLU.CSV and PLUDAT: no temporary file is left
    EXPECT_FALSE(ds.ControlsDisabled()) << onCaller;
  }
}

}  // namespace
