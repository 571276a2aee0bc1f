// The check of CheckPluList run over the list's bulk reader rather than over the list itself,
// for a face that checks the list on threads of its own while it shows the list and moves it
// meanwhile (the window's reload): the check reads only the stored lines and never touches the
// dataset, so the dataset's own thread may move its cursor and fetch its records meanwhile. The
// findings, their order and texts, and the summary are those CheckPluList gives for the list.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <span>

#include "platform/db/BulkRecords.h"
#include "plu/PluCheck.h"
#include "plu/PluFindings.h"

// The reader the check reads list's records through (the sequence number, name, product code,
// price and flag, each record's fields counted up to the flag's); null where list offers none,
// and then only CheckPluList checks it. Made with list's controls disabled for the moment; the
// list stays on its record. The reader reads list's stored lines: while it lives list is neither
// changed nor closed (moving it is fine).
// REQUIRES: list is open, set up by SetUpPluList; fields are its fields.
std::unique_ptr<TBulkRecords> PluCheckReader(TSdfDataSet& list, const TPluListFields& fields);

// What CheckPluRecords raises once cancelled says so.
class ECheckCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the check was cancelled"; }
};

// CheckPluListInBlocks on the records of records (made by PluCheckReader) and nul, the list's
// NulEnd(): the findings handed to report a stretch of lines at a time, on the calling thread;
// the reading, the rules and the texts on up to DefaultWorkThreads() threads, the calling one
// among them. cancelled, when given, is asked once a block of lines, on any of those threads;
// once it says true the check stops and raises ECheckCancelled. Raises what report and print
// raise, as CheckPluList does.
TCheckSummary CheckPluRecordsInBlocks(
    const TBulkRecords& records, const TStringList::TNulEnd& nul,
    const std::function<void(std::span<const TFindingView>)>& report,
    const TPrintFinding& print = {}, TTextEncoding encoding = TTextEncoding::Bytes,
    const std::function<bool()>& cancelled = {});

// The same, each finding handed to report whole, as CheckPluList hands them.
TCheckSummary CheckPluRecords(const TBulkRecords& records, const TStringList::TNulEnd& nul,
                              const std::function<void(const TFinding&)>& report,
                              const TPrintFinding& print = {},
                              TTextEncoding encoding = TTextEncoding::Bytes,
                              const std::function<bool()>& cancelled = {});

// CheckPluListByLine's gathering of the findings by line (findings emptied first, holding those
// found before an error or the cancel), over CheckPluRecordsInBlocks.
TCheckSummary CheckPluRecordsByLine(const TBulkRecords& records, const TStringList::TNulEnd& nul,
                                    TLineFindings& findings,
                                    TTextEncoding encoding = TTextEncoding::Bytes,
                                    const std::function<bool()>& cancelled = {});
