#include "plu/PluCheckRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/classes/TestFiles.h"
#include "plu/TestLanguage.h"

namespace {

struct TChecked {
  std::vector<TFinding> Findings;
  TCheckSummary Summary;
};

// A list of n lines with a finding of almost every kind among them, some repeated codes (the
// checker's own finding) far apart, so that a check over many chunks on several threads shows
// any chunk out of order.
std::string ListWithFindings(int n) {
  std::string csv = "No,Name,Unit,Code,,Price,Tax,Flag\r\n";  // a title line
  for (int i = 0; i < n; ++i) {
    const int code = i % 97 == 5 ? 1000 + i / 3 : 100000 + i;
    std::string name = i % 5 == 0 ? "KASAR PEYNIRI TAM YAGLI" : "ELMA";
    if (i % 13 == 0) name = "\xC3\x87\xC4\xB0LEK \xCE\xA9";  // UTF-8, Ω has no Windows-1254 form
    if (i % 1009 == 7) {
      csv += "\r\n";  // blank
      continue;
    }
    if (i % 1013 == 9) {
      csv += "1;ELMA;KG;1001;;1250;1;1\r\n";
      continue;
    }
    csv += std::to_string(i) + "," + name + ",KG," + (i % 211 == 3 ? "" : std::to_string(code)) +
           ",," + (i % 11 == 0 ? "-5" : i % 17 == 0 ? "0" : "1250") + ",1," +
           (i % 19 == 0 ? "x" : "1") + (i % 23 == 0 ? "" : ",0,0,0") + "\r\n";
  }
  return csv;
}

void ExpectSame(const TChecked& by, const TChecked& walk, const std::string& what) {
  EXPECT_EQ(SummaryLine(by.Summary), SummaryLine(walk.Summary)) << what;
  ASSERT_EQ(by.Findings.size(), walk.Findings.size()) << what;
  for (std::size_t i = 0; i < by.Findings.size(); ++i) {
    EXPECT_EQ(FindingLine(by.Findings[i]), FindingLine(walk.Findings[i])) << what << ", " << i;
    EXPECT_EQ(by.Findings[i].Printed, walk.Findings[i].Printed) << what << ", " << i;
  }
}

}  // namespace

// Whatever the list, the check over the reader finds what CheckPluList finds, in its order and
// with its texts, and leaves the list where it stood.
TEST(PluCheckRecords, FindsWhatTheListsCheckFinds) {
  const TLanguageForTest turkish(TLanguage::Turkish);
  const struct {
    const char* name;
    std::string csv;
    TTextEncoding encoding;
  } cases[] = {
      {"empty", "", TTextEncoding::Bytes},
      {"one good line", "1,ELMA,KG,1001,,1250,1,1\r\n", TTextEncoding::Bytes},
      {"a NUL byte", std::string("1,ELMA,KG,1001,,1250,1,1\r\n2,MUZ,KG,10") + '\0' + "9,MUZ\r\n",
       TTextEncoding::Bytes},
      {"many chunks", ListWithFindings(30000), TTextEncoding::Bytes},
      {"many chunks, Windows-1254", ListWithFindings(30000), TTextEncoding::Windows1254},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    TSdfDataSet list;
    const TPluListFields fields = SetUpPluList(list);
    list.SetFileName(dir.Write("list.csv", c.csv));
    list.Open();
    const auto print = [](const TFinding& f) { return FindingLine(f) + "\n"; };
    TChecked walk;
    walk.Summary = CheckPluList(
        list, fields, [&](const TFinding& f) { walk.Findings.push_back(f); }, print, nullptr,
        c.encoding);

    if (list.RecordCount() > 2) list.SetRecNo(2);
    const int at = list.RecNo();
    const std::unique_ptr<TBulkRecords> records = PluCheckReader(list, fields);
    ASSERT_NE(records, nullptr) << c.name;
    TChecked by;
    by.Summary = CheckPluRecords(
        *records, list.NulEnd(), [&](const TFinding& f) { by.Findings.push_back(f); }, print,
        c.encoding);
    ExpectSame(by, walk, c.name);
    EXPECT_EQ(list.RecNo(), at) << c.name;

    TLineFindings lines, linesByWalk;
    const TCheckSummary summary = CheckPluRecordsByLine(*records, list.NulEnd(), lines, c.encoding);
    CheckPluListByLine(list, fields, linesByWalk, c.encoding);
    EXPECT_EQ(SummaryLine(summary), SummaryLine(walk.Summary)) << c.name;
    ASSERT_EQ(lines.Size(), linesByWalk.Size()) << c.name;
    for (const TFinding& f : walk.Findings) {
      if (f.Line == 0) continue;
      ASSERT_NE(lines.Find(f.Line), nullptr) << c.name << ", line " << f.Line;
      EXPECT_EQ(lines.Find(f.Line)->Text, linesByWalk.Find(f.Line)->Text) << c.name;
      EXPECT_EQ(lines.Find(f.Line)->Error, linesByWalk.Find(f.Line)->Error) << c.name;
    }
  }
}

// Cancelled, the check stops within a chunk or so of records on every thread and raises;
// what it found before stays with the caller.
TEST(PluCheckRecords, ACancelledCheckStopsSoonAndRaises) {
  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("list.csv", ListWithFindings(200000)));
  list.Open();
  const std::unique_ptr<TBulkRecords> records = PluCheckReader(list, fields);
  ASSERT_NE(records, nullptr);
  std::atomic<int> asked{0};
  int reported = 0;
  const auto cancelled = [&] { return ++asked > 3; };
  EXPECT_THROW(CheckPluRecords(*records, list.NulEnd(), [&](const TFinding&) { ++reported; }, {},
                               TTextEncoding::Bytes, cancelled),
               ECheckCancelled);
  TLineFindings all;
  const TCheckSummary summary = CheckPluRecordsByLine(*records, list.NulEnd(), all);
  // Of the chunks, three at most were begun: far fewer findings than the whole list's.
  EXPECT_LT(reported, (summary.Errors() + summary.Warnings()) / 4);
}

// Where the list's reading cannot be done in bulk (its values keep their blanks), there is no
// reader, and only the walk checks it.
TEST(PluCheckRecords, AListReadOtherwiseHasNoReader) {
  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetTrimSpace(false);
  list.SetFileName(dir.Write("list.csv", "1,ELMA,KG,1001,,1250,1,1\r\n"));
  list.Open();
  EXPECT_EQ(PluCheckReader(list, fields), nullptr);
}
