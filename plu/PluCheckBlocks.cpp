// The walk of the check over the list in blocks of lines: CheckPluListInBlocks (and
// CheckPluList on top of it), and CheckPluRecordsInBlocks over a bulk reader made before.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/sysutils/StrUtils.h"
#include "plu/CheckRules.h"
#include "plu/FieldReader.h"
#include "plu/PluCheck.h"
#include "plu/PluCheckRecords.h"
#include "plu/PluExport.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A finding of a block, its texts in the block's buffers.
struct TBlockFinding {
  int Line;
  TFindingKind Kind;
  std::size_t TextAt, TextSize, PrintedAt, PrintedSize;
};

// A record of a block that has a product code: what the merge with the blocks before needs
// when it finds the code there.
struct TCodedRecord {
  int Line;
  std::string_view Code;
  int RepeatOf;             // the line of the block whose code it repeats; 0: the code's first
  std::size_t FindingAt;    // where among the block's findings its repeat's is or goes
};

// One slot's block of lines as its reading thread checked it. Its vectors and buffers are
// kept from block to block, so that a block costs no allocation once the first ones have
// grown; what a block made is made, kept and let go of on the one thread that fills the slot
// at the time (handed over with the slot), never freed finding by finding elsewhere.
struct alignas(64) TBlock {
  bool Reported = false;  // the next record starts the slot afresh
  std::vector<TBlockFinding> Found;
  std::string Texts, Printed;
  std::vector<TCodedRecord> Coded;
  TCodeSet Codes;  // of this block alone, with their first lines in it
  std::array<int, kFindingKinds> ByKind{};
  int Lines = 0;
  std::size_t FirstSemicolons = kNone;  // the finding of the block's first such line
  TRecordFound Record;  // one record's, in the making
  TChunkLines PluDat;

  void Clear() {
    Found.clear();
    Texts.clear();
    Printed.clear();
    Coded.clear();
    Codes.Clear();
    ByKind = {};
    Lines = 0;
    FirstSemicolons = kNone;
    PluDat.Clear();
  }

  void Add(int line, TFindingKind kind, std::string text, const TPrintFinding& print) {
    const TFinding finding{line, kind, std::move(text)};
    const std::string printed = print ? print(finding) : std::string();
    Found.push_back({line, kind, Texts.size(), finding.Text.size(), Printed.size(), printed.size()});
    Texts += finding.Text;
    Printed += printed;
    ++ByKind[static_cast<std::size_t>(kind)];
  }

  // The findings of one record in their order, with the repeated code's test against this
  // block's lines before it.
  void Check(const TPluRecordValues& record, const TPrintFinding& print, TTextEncoding encoding) {
    ++Lines;
    CheckRecordInOrder(
        record, encoding, record.Line == 1, Record,
        [&](TFindingKind kind, std::string text) { Add(record.Line, kind, std::move(text), print); },
        [this] {
          // The block's first says why; the merge takes that back when a block before said it.
          const bool first = FirstSemicolons == kNone;
          if (first) FirstSemicolons = Found.size();
          return first;
        },
        [&] {
          const int first = Codes.FirstLineOrAdd(record.Code, record.Line);
          Coded.push_back({record.Line, record.Code, first, Found.size()});
          if (first)
            Add(record.Line, TFindingKind::RepeatedCode, RepeatedCodeText(record.Code, first),
                print);
        });
  }
};

// A finding that the merge of a block with those before makes or makes anew: a code first in
// its block that an earlier block had, a repeat within the block of such a code (it repeats
// the earlier block's line), a semicolons line whose hint an earlier block gave.
struct TMerged {
  std::size_t At;  // the block's finding it replaces, or that it goes before
  bool Insert;
  TFinding Finding;
  std::string Printed;
};

}  // namespace

namespace {

// How the block check gets its records: the reading of ReadRecordSlots (prepare, take,
// finish), over the dataset or over a bulk reader made before.
using TSlotReading = std::function<void(
    const std::function<void(std::size_t)>& prepare,
    const std::function<void(const TReadRecord&, std::size_t)>& take,
    const std::function<void(std::size_t)>& finish)>;

TCheckSummary CheckInBlocks(const TSlotReading& read, std::size_t records,
                            const TStringList::TNulEnd& nul,
                            const std::function<void(std::span<const TFindingView>)>& report,
                            const TPrintFinding& print,
                            const std::function<void(std::string_view piece)>& pludat,
                            TTextEncoding encoding, const std::function<bool()>& cancelled) {
  // The records are read (split) ahead on a few threads where the list allows, each thread
  // checking its block of lines whole (ExamineRules and the repeats within the block) and
  // making the findings' texts; here, in line order, each block's codes are merged into the
  // set of those before (an append for a list in ascending order), which changes only the
  // findings of codes that an earlier block had. PLUDAT's lines, when asked for, are made on
  // the reading threads too, from the very values MakePluDat reads.
  TCheckSummary summary;
  TCodeSet codes;
  codes.Reserve(records);
  bool semicolonsSaid = false;
  const bool making = static_cast<bool>(pludat);
  std::vector<TBlock> blocks;
  std::vector<std::pair<int, int>> repeats;  // (line in the block, line before it)
  std::vector<TMerged> merged;
  std::vector<TFindingView> views;
  const auto addMerged = [&](std::size_t at, bool insert, int line, TFindingKind kind,
                             std::string text) {
    TMerged& m = merged.emplace_back(TMerged{at, insert, {line, kind, std::move(text)}, {}});
    if (print) m.Printed = print(m.Finding);
  };
  const auto stopIfCancelled = [&cancelled] {
    if (cancelled && cancelled()) throw ECheckCancelled();
  };
  read(
      [&blocks](std::size_t count) { blocks.resize(count); },
      [&blocks, &print, making, encoding, &stopIfCancelled](const TReadRecord& r,
                                                             std::size_t slot) {
        TBlock& b = blocks[slot];
        if (std::exchange(b.Reported, false)) {
          stopIfCancelled();  // once a block, on the reading threads
          b.Clear();
        }
        // Trimmed once, for the check and for PLUDAT's lines (as MakePluDat reads them).
        TPluRecordValues values;
        values.Sequence = TrimView(r.Values[0]);
        values.Name = TrimView(r.Values[1]);
        values.Code = TrimView(r.Values[2]);
        values.Price = TrimView(r.Values[3]);
        values.Flag = TrimView(r.Values[4]);
        TPluRecordValues record;
        if (r.FieldCount > 0) record = values;  // a blank line's values are all empty
        record.Line = r.RecNo;  // the record id: the line's number in the file
        record.FieldCount = r.FieldCount;
        b.Check(record, print, encoding);
        if (making)
          AppendPluDatLines(b.PluDat, values.Name, values.Code, values.Price, values.Flag,
                            encoding);
      },
      [&](std::size_t slot) {
        stopIfCancelled();
        TBlock& b = blocks[slot];
        summary.Lines += b.Lines;
        for (std::size_t k = 0; k < kFindingKinds; ++k) summary.ByKind[k] += b.ByKind[k];
        repeats.clear();
        merged.clear();
        codes.Merge(b.Codes, [&repeats](int line, int blockLine) {
          repeats.emplace_back(blockLine, line);
        });
        if (!repeats.empty()) {
          std::sort(repeats.begin(), repeats.end());
          for (const TCodedRecord& c : b.Coded) {
            const int first = c.RepeatOf ? c.RepeatOf : c.Line;
            const auto at = std::lower_bound(repeats.begin(), repeats.end(), std::pair{first, 0});
            if (at == repeats.end() || at->first != first) continue;
            const bool insert = c.RepeatOf == 0;
            if (insert) ++summary.ByKind[static_cast<std::size_t>(TFindingKind::RepeatedCode)];
            addMerged(c.FindingAt, insert, c.Line, TFindingKind::RepeatedCode,
                      RepeatedCodeText(c.Code, at->second));
          }
        }
        if (b.FirstSemicolons != kNone && std::exchange(semicolonsSaid, true))
          addMerged(b.FirstSemicolons, false, b.Found[b.FirstSemicolons].Line,
                    TFindingKind::SemicolonSeparated, SemicolonsText(false));
        // Before each finding of the block, what goes before it, in line order; then it, or
        // what replaces it.
        std::stable_sort(merged.begin(), merged.end(), [](const TMerged& a, const TMerged& b) {
          return a.At != b.At ? a.At < b.At : a.Insert > b.Insert;
        });
        views.clear();
        std::size_t m = 0;
        for (std::size_t i = 0; i <= b.Found.size(); ++i) {
          bool replaced = false;
          for (; m < merged.size() && merged[m].At == i; ++m) {
            const TMerged& x = merged[m];
            views.push_back({x.Finding.Line, x.Finding.Kind, x.Finding.Text, x.Printed});
            replaced = replaced || !x.Insert;
          }
          if (i == b.Found.size()) break;
          if (replaced) continue;
          const TBlockFinding& f = b.Found[i];
          views.push_back({f.Line, f.Kind, std::string_view(b.Texts).substr(f.TextAt, f.TextSize),
                           std::string_view(b.Printed).substr(f.PrintedAt, f.PrintedSize)});
        }
        if (!views.empty()) report(views);
        if (making) pludat(b.PluDat.View());
        b.Reported = true;
      });
  // The findings on the text's end and the whole list.
  const auto wholeList = [&](int line, TFindingKind kind, std::string text) {
    ++summary.ByKind[static_cast<std::size_t>(kind)];
    const TFinding finding{line, kind, std::move(text)};
    const std::string printed = print ? print(finding) : std::string();
    const TFindingView view{line, kind, finding.Text, printed};
    report(std::span<const TFindingView>(&view, 1));
  };
  if (nul.Line > 0) wholeList(nul.Line, TFindingKind::NulByte, NulByteText(nul.BytesAfter));
  summary.Plus = static_cast<int>(codes.Size());
  if (summary.Plus == 0) wholeList(0, TFindingKind::NoPlu, NoPluText());
  return summary;
}

}  // namespace

TCheckSummary CheckPluListInBlocks(TSdfDataSet& list, const TPluListFields& fields,
                                   const std::function<void(std::span<const TFindingView>)>& report,
                                   const TPrintFinding& print,
                                   const std::function<void(std::string_view piece)>& pludat,
                                   TTextEncoding encoding) {
  return CheckInBlocks(
      [&](const auto& prepare, const auto& take, const auto& finish) {
        ReadRecordSlots(list, CheckedFields(fields), kFieldsUpToFlag, {}, prepare, take, finish);
      },
      static_cast<std::size_t>(std::max(list.RecordCount(), 0)), list.NulEnd(), report, print,
      pludat, encoding, {});
}

TCheckSummary CheckPluRecordsInBlocks(
    const TBulkRecords& records, const TStringList::TNulEnd& nul,
    const std::function<void(std::span<const TFindingView>)>& report, const TPrintFinding& print,
    TTextEncoding encoding, const std::function<bool()>& cancelled) {
  return CheckInBlocks(
      [&](const auto& prepare, const auto& take, const auto& finish) {
        ReadBulkSlots(records, kCheckedValues, {}, prepare, take, finish);
      },
      records.Count(), nul, report, print, nullptr, encoding, cancelled);
}

std::function<void(std::span<const TFindingView>)> EachFindingWhole(
    const std::function<void(const TFinding&)>& report) {
  // One finding whose texts are given each view's in turn: no allocation per finding.
  return [&report, finding = TFinding{0, TFindingKind::BlankLine, {}}](
             std::span<const TFindingView> views) mutable {
    for (const TFindingView& view : views) {
      finding.Line = view.Line;
      finding.Kind = view.Kind;
      finding.Text.assign(view.Text);
      finding.Printed.assign(view.Printed);
      report(finding);
    }
  };
}

TCheckSummary CheckPluList(TSdfDataSet& list, const TPluListFields& fields,
                           const std::function<void(const TFinding&)>& report,
                           const TPrintFinding& print,
                           const std::function<void(std::string_view piece)>& pludat,
                           TTextEncoding encoding) {
  return CheckPluListInBlocks(list, fields, EachFindingWhole(report), print, pludat, encoding);
}
