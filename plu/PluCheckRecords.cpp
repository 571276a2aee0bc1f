#include "plu/PluCheckRecords.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/db/Field.h"
#include "platform/sysutils/OrderedWork.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/ControlsDisabled.h"
#include "plu/FieldReader.h"

namespace {

// The values the reader gives, in this order, and the fields counted: up to the flag's.
enum TValue { kSequence, kName, kCode, kPrice, kFlag, kValues };
constexpr int kFieldsUpToFlag = PluListColumn(TPluRole::Flag).Number;

}  // namespace

std::unique_ptr<TBulkRecords> PluCheckReader(TSdfDataSet& list, const TPluListFields& fields) {
  // The dataset offers its reader only where no view would follow a walk.
  TControlsDisabled controls(list);
  std::unique_ptr<TBulkRecords> reader = list.BulkRecords(
      {&fields.Sequence, &fields.Name, &fields.Code, &fields.Price, &fields.Flag},
      kFieldsUpToFlag);
  controls.Enable();
  return reader;
}

TCheckSummary CheckPluRecords(const TBulkRecords& records, const TStringList::TNulEnd& nul,
                              const std::function<void(const TFinding&)>& report,
                              const TPrintFinding& print, TTextEncoding encoding,
                              const std::function<bool()>& cancelled) {
  TPluChecker checker(report, encoding);
  const std::size_t count = records.Count();
  checker.Reserve(count);
  // As CheckPluList reads them: chunks of records examined on the threads, each record's
  // findings with their texts, then checked here in line order. A slot's records (and the texts
  // they hold) are let go of when the slot is next filled, on a reading thread.
  using TExamined = std::pair<TPluRecordValues, TRecordFindings>;
  struct alignas(64) TSlot {
    std::vector<TExamined> Records;
  };
  TOrderedWork work;
  work.Threads = DefaultWorkThreads();
  const std::size_t chunk = std::clamp<std::size_t>(count / (8 * std::size_t{work.Threads}), 256,
                                                    kMaxChunkRecords);
  work.Pieces = (count + chunk - 1) / chunk;
  std::vector<TSlot> slots(TOrderedWork::SlotCount(work.Threads));
  const auto stopIfCancelled = [&cancelled] {
    if (cancelled && cancelled()) throw ECheckCancelled();
  };
  work.Make = [&](std::size_t piece, std::size_t slot) {
    stopIfCancelled();
    TSlot& s = slots[slot];
    s.Records.clear();
    std::array<std::string_view, kValues> values;
    const std::size_t end = std::min(count, (piece + 1) * chunk);
    for (std::size_t r = piece * chunk; r < end; ++r) {
      const TBulkRecord read = records.Read(r, values.data());
      TPluRecordValues& record = s.Records.emplace_back().first;
      record.Line = read.RecNo;  // the record id: the line's number in the file
      record.FieldCount = read.FieldCount;
      if (record.FieldCount > 0) {  // a blank line's values are all empty
        record.Sequence = TrimView(values[kSequence]);
        record.Name = TrimView(values[kName]);
        record.Code = TrimView(values[kCode]);
        record.Price = TrimView(values[kPrice]);
        record.Flag = TrimView(values[kFlag]);
      }
      s.Records.back().second = ExamineRecord(record, print, encoding);
    }
  };
  work.Use = [&](std::size_t, std::size_t slot) {
    stopIfCancelled();
    for (auto& [record, examined] : slots[slot].Records) checker.Check(record, examined);
  };
  RunOrderedWork(work);
  checker.CheckTextEnd(nul);
  return checker.Finish();
}

TCheckSummary CheckPluRecordsByLine(const TBulkRecords& records, const TStringList::TNulEnd& nul,
                                    TLineFindings& findings, TTextEncoding encoding,
                                    const std::function<bool()>& cancelled) {
  findings.Clear();
  return CheckPluRecords(
      records, nul, [&](const TFinding& finding) { findings.Add(finding); }, FindingRowText,
      encoding, cancelled);
}
