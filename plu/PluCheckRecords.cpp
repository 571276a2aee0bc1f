#include "plu/PluCheckRecords.h"

#include "platform/db/Field.h"
#include "plu/ControlsDisabled.h"

namespace {

// The fields counted: up to the flag's. The values read are those CheckPluRecordsInBlocks reads,
// in its order.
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
  return CheckPluRecordsInBlocks(records, nul, EachFindingWhole(report), print, encoding,
                                 cancelled);
}

TCheckSummary CheckPluRecordsByLine(const TBulkRecords& records, const TStringList::TNulEnd& nul,
                                    TLineFindings& findings, TTextEncoding encoding,
                                    const std::function<bool()>& cancelled) {
  findings.Clear();
  return CheckPluRecordsInBlocks(
      records, nul,
      [&](std::span<const TFindingView> found) {
        for (const TFindingView& finding : found) findings.AddView(finding);
      },
      FindingRowText, encoding, cancelled);
}
