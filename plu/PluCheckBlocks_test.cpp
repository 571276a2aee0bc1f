// The check in blocks of lines against the plain serial check: a list long enough for many
// blocks (and walked, a block a line), whose repeated codes, semicolon lines and title straddle the blocks' boundaries,
// gives the very findings, in the very order, with the very texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/classes/TestFiles.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/FieldReader.h"
#include "plu/PluCheck.h"
#include "plu/PluFindings.h"
#include "plu/TestLanguage.h"

namespace {

struct TSeen {
  int Line;
  TFindingKind Kind;
  std::string Text, Printed;
  bool operator==(const TSeen&) const = default;
};

std::string Shown(const std::vector<TSeen>& seen, std::size_t i) {
  return i < seen.size() ? std::to_string(seen[i].Line) + ": " + seen[i].Text : "(none)";
}

// The reference: a walk over the records one by one through TPluChecker, on this thread.
std::vector<TSeen> SerialFindings(TSdfDataSet& list, const TPluListFields& fields,
                                  TCheckSummary& summary) {
  std::vector<TSeen> seen;
  TPluChecker checker([&](const TFinding& f) { seen.push_back({f.Line, f.Kind, f.Text, {}}); });
  TFieldReader sequence(fields.Sequence), name(fields.Name), code(fields.Code),
      price(fields.Price), flag(fields.Flag);
  for (list.First(); !list.Eof(); list.Next()) {
    TPluRecordValues record;
    record.Line = list.RecNo();
    record.FieldCount = list.ActiveRecordFieldCount(8);
    record.Sequence = TrimView(sequence.Read());
    record.Name = TrimView(name.Read());
    record.Code = TrimView(code.Read());
    record.Price = TrimView(price.Read());
    record.Flag = TrimView(flag.Read());
    if (record.FieldCount == 0) record = {record.Line, 0, {}, {}, {}, {}, {}};
    checker.Check(record);
  }
  checker.CheckTextEnd(list.NulEnd());
  summary = checker.Finish();
  return seen;
}

// A list of lines lines whose codes repeat codes before them at distances from 1 line to
// most of the list (so within a block, at its edges and across many), as plain numbers,
// numbers out of order, texts and padded; with long names, blank and semicolon lines among
// them, and a title line first when title.
std::string ListWithRepeats(int lines, bool title) {
  std::string csv = title ? "No,Ad,Birim,Kod,,Fiyat,Adet,Bayrak\r\n" : "";
  const int distances[] = {1, 2, 255, 256, 257, 300, 511, 512, 513, 1000, 4095, 4096, 8191,
                           8192, 8193, 12000, 20000};
  std::vector<std::string> codes;
  for (int i = static_cast<int>(title); i < lines; ++i) {
    std::string code;
    if (i % 997 == 500) {
      csv += "\r\n";  // blank
      codes.emplace_back();
      continue;
    }
    if (i % 4001 == 77) {
      csv += std::to_string(i) + ";ELMA;KG;" + std::to_string(i) + "\r\n";
      codes.emplace_back();
      continue;
    }
    const int d = distances[static_cast<std::size_t>(i) % std::size(distances)];
    if (i % 3 == 0 && static_cast<int>(codes.size()) > d && !codes[codes.size() - d].empty())
      code = codes[codes.size() - d];  // a repeat
    else if (i % 7 == 1)
      code = "A-" + std::to_string(i);  // a text
    else if (i % 11 == 2)
      code = std::to_string(900000 - i);  // descending numbers
    else if (i % 13 == 3)
      code = "0" + std::to_string(i);  // a leading zero: not the number
    else
      code = std::to_string(100000 + i);
    codes.push_back(code);
    csv += std::to_string(i) + (i % 5 == 0 ? ",KASAR PEYNIRI TAM YAGLI" : ",ELMA") + ",KG," +
           (i % 17 == 0 ? " " + code + " " : code) + ",," + (i % 19 == 0 ? "0" : "1250") +
           ",1,1\r\n";
  }
  return csv;
}

}  // namespace

TEST(PluCheckBlocks, RepeatsAcrossBlocksAreFoundAsTheSerialCheckFindsThem) {
  const TempDir dir;
  for (const TLanguage language : {TLanguage::English, TLanguage::Turkish}) {
    const TLanguageForTest inLanguage(language);
    for (const bool title : {false, true}) {
      const std::string what = std::string(title ? "with" : "without") + " a title, in " +
                               (language == TLanguage::English ? "English" : "Turkish");
      TSdfDataSet list;
      const TPluListFields fields = SetUpPluList(list);
      list.SetFileName(dir.Write("list.csv", ListWithRepeats(30000, title)));
      list.Open();
      TCheckSummary serialSummary;
      const std::vector<TSeen> serial = SerialFindings(list, fields, serialSummary);
      // The test shows something only with repeats across blocks (of at most 8192 lines):
      // "... repeats line N".
      if (language == TLanguage::English) {
        int farRepeats = 0;
        for (const TSeen& s : serial) {
          if (s.Kind != TFindingKind::RepeatedCode) continue;
          const std::size_t at = s.Text.rfind(' ');
          farRepeats += s.Line - std::stoi(s.Text.substr(at + 1)) > 8192;
        }
        ASSERT_GT(farRepeats, 100) << what;
      }

      const TPrintFinding print = [](const TFinding& f) { return FindingLine(f) + "\n"; };
      std::vector<TSeen> blocks;
      const TCheckSummary summary = CheckPluListInBlocks(
          list, fields,
          [&](std::span<const TFindingView> views) {
            ASSERT_FALSE(views.empty());
            for (const TFindingView& v : views)
              blocks.push_back({v.Line, v.Kind, std::string(v.Text), std::string(v.Printed)});
          },
          print);
      std::vector<TSeen> walked;
      CheckPluList(
          list, fields,
          [&](const TFinding& f) { walked.push_back({f.Line, f.Kind, f.Text, f.Printed}); });
      // A scroll handler refuses the bulk reader: the walk, whose every block is one line.
      std::vector<TSeen> lineByLine;
      list.AfterScroll = [](TDataSet&) {};
      CheckPluList(
          list, fields,
          [&](const TFinding& f) { lineByLine.push_back({f.Line, f.Kind, f.Text, f.Printed}); });
      list.AfterScroll = nullptr;

      EXPECT_EQ(SummaryLine(summary), SummaryLine(serialSummary)) << what;
      EXPECT_EQ(summary.Plus, serialSummary.Plus) << what;
      ASSERT_EQ(blocks.size(), serial.size()) << what;
      ASSERT_EQ(walked.size(), serial.size()) << what;
      ASSERT_EQ(lineByLine.size(), serial.size()) << what;
      for (std::size_t i = 0; i < serial.size(); ++i) {
        TSeen expected = serial[i];
        ASSERT_EQ(walked[i], expected) << what << ", finding " << i << ": " << Shown(walked, i)
                                       << " for " << Shown(serial, i);
        ASSERT_EQ(lineByLine[i], expected) << what << ", finding " << i << ": "
                                           << Shown(lineByLine, i) << " for " << Shown(serial, i);
        expected.Printed = print({expected.Line, expected.Kind, expected.Text});
        ASSERT_EQ(blocks[i], expected) << what << ", finding " << i << ": " << Shown(blocks, i)
                                       << " for " << Shown(serial, i);
      }
      // The window's gathering by line holds the same texts.
      TLineFindings byLine;
      CheckPluListByLine(list, fields, byLine);
      std::map<int, std::string> rows;
      for (const TSeen& s : serial)
        if (s.Line > 0)
          rows[s.Line] += (rows[s.Line].empty() ? "" : "\n") +
                          FindingRowText({s.Line, s.Kind, s.Text});
      ASSERT_EQ(byLine.Size(), rows.size()) << what;
      for (const auto& [line, text] : rows) {
        const TLineFindings::TLine* found = byLine.Find(line);
        ASSERT_NE(found, nullptr) << what << ", line " << line;
        EXPECT_EQ(found->Text, text) << what << ", line " << line;
      }
    }
  }
}

TEST(PluCheckBlocks, MergedCodeSetsAreTheSetOfAllTheirCodes) {
  // Blocks merged in order against one set fed every code in order: the same first lines and
  // the same repeats, whatever mix of ascending numbers, numbers below them and texts.
  const std::vector<std::vector<std::string>> blocks = {
      {"5", "7", "X", "7", "3"},  // within the block: 7 repeats; 3 lies below 7
      {"9", "10", "3", "X", "8", "0", "007"},  // above the last, then earlier codes
      {"2", "11", "12", "5", "Y", "Y"},          // not wholly above: one by one
      {"100", "200", "300"},                     // wholly above: appended
      {"150", "300", "1000000000000000000", "999999999999999999", "150"}};
  TCodeSet whole, merged;
  std::vector<std::pair<int, int>> wholeRepeats, mergedRepeats;
  int line = 0;
  for (const auto& codes : blocks) {
    TCodeSet block;
    std::vector<std::pair<int, int>> withinBlock;
    for (const std::string& code : codes) {
      ++line;
      if (const int first = whole.FirstLineOrAdd(code, line)) wholeRepeats.emplace_back(line, first);
      if (const int first = block.FirstLineOrAdd(code, line)) withinBlock.emplace_back(line, first);
    }
    std::map<int, int> across;  // the block's first line of a code, and the line before
    merged.Merge(block, [&](int before, int blockLine) { across[blockLine] = before; });
    for (const auto& [at, first] : withinBlock)
      mergedRepeats.emplace_back(at, across.count(first) ? across[first] : first);
    for (const auto& [blockLine, before] : across) mergedRepeats.emplace_back(blockLine, before);
    std::sort(mergedRepeats.begin(), mergedRepeats.end());
    EXPECT_EQ(merged.Size(), whole.Size()) << "after block " << line;
  }
  EXPECT_EQ(mergedRepeats, wholeRepeats);
  for (const auto& codes : blocks)
    for (const std::string& code : codes) EXPECT_EQ(merged.LineOf(code), whole.LineOf(code)) << code;
  merged.Clear();
  EXPECT_EQ(merged.Size(), 0u);
  EXPECT_EQ(merged.LineOf("5"), 0);
  EXPECT_EQ(merged.FirstLineOrAdd("5", 1), 0);
}
