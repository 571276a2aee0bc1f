/*
 * Thin layers over CheckPluRecordsInBlocks: after PluCheckReader has made the reader, one check
 * hands findings on singly and the other gathers them by line, with cancelled passed through
 * unchanged.
 */
#include "plu/PluCheckRecords.h"

#include "plu/CheckRules.h"
#include "plu/ControlsDisabled.h"

std::unique_ptr<TBulkRecords> PluCheckReader(TSdfDataSet& list, const TPluListFields& fields) {
  // The dataset offers its reader only where no view would follow a walk.
  TControlsDisabled controls(list);
  // A null reader is passed on as it is, and the controls are enabled again either way.
  std::unique_ptr<TBulkRecords> reader = list.BulkRecords(CheckedFields(fields), kFieldsUpToFlag);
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
  // Adding() already takes findings in blocks, so EachFindingWhole is not needed here;
  // FindingRowText stands where CheckPluRecords takes the caller's print.
  return CheckPluRecordsInBlocks(records, nul, findings.Adding(), FindingRowText, encoding,
                                 cancelled);
}
