#include "plu/PluSend.h"

#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/launch/LaunchLock.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/sysutils/PieceFanOut.h"
#include "platform/sysutils/ScopeGuard.h"
#include "plu/PluExport.h"
#include "plu/Texts.h"
#include "plu/Transfer.h"

namespace {

// Takes the folder's send lock for what is about to replace "PLUDAT" at pluDatPath; raises
// ESendRefused while another holds it. A lock file that cannot be made at all (a folder where
// no file may be made) stops nothing: the write then says what is wrong with the folder.
void TakeSendLock(TLaunchLock& lock, const std::string& pluDatPath, const std::string& note) {
  const std::string path = SendLockPath(pluDatPath);
  if (lock.Take(path, note) == TLockResult::Held) throw ESendRefused(TLaunchLock::ReadNote(path));
}

}  // namespace

std::string SendLockPath(const std::string& pluDatPath) {
  return ExpandFileName(pluDatPath) + kSendLockSuffix;
}

ESendRefused::ESendRefused(const std::string& runningSince)
    : Exception(runningSince.empty() ? Says(TText::SendRefused)
                                     : Says(TText::SendRefusedSince, {runningSince})),
      FRunningSince(runningSince) {}

std::optional<TSendEnding> SendEndingOf(const std::string& id, const TLaunchReport& transfer) {
  int status = 0;
  switch (transfer.End) {
    case TLaunchEnd::NotStarted:
      return TSendEnding{id, "", kNotStartedStatus, ""};
    case TLaunchEnd::Exited:
      status = transfer.ExitStatus;
      break;
    case TLaunchEnd::Killed:
      status = 128 + transfer.ExitStatus;
      break;
    case TLaunchEnd::Running:
    case TLaunchEnd::Lost:
      return std::nullopt;
  }
  std::string output;
  for (const std::string& line : transfer.Output) output += (output.empty() ? "" : "\n") + line;
  return TSendEnding{id, "", status, std::move(output)};
}

void ExportPluDat(TDataSet& list, const std::string& path, TTextEncoding encoding) {
  TLaunchLock lock;
  TakeSendLock(lock, path, "");
  WritePluDat(list, path, {}, encoding);
}

TPluSend::TPluSend(TSendJournal journal) : FJournal(std::move(journal)) {}

TLaunchResult TPluSend::Send(TSdfDataSet& list, const TPluListFields& fields, TSendFacts facts,
                             const std::optional<TCheckSummary>& summary, TTextEncoding encoding) {
  // Without the face's counts the list is read once for both its check and "PLUDAT".
  return *Deliver(
      list, std::move(facts),
      [&](const TPluDatPut& pludat) {
        if (!summary)  // only the counts: no finding's text is copied
          return CheckPluListInBlocks(
              list, fields, [](std::span<const TFindingView>) {}, {}, pludat, encoding);
        MakePluDat(list, pludat, {}, encoding);
        return *summary;
      },
      false);
}

std::optional<TLaunchResult> TPluSend::SendChecked(TSdfDataSet& list, TSendFacts facts,
                                                   const TSendCheck& check) {
  return Deliver(list, std::move(facts), check, true);
}

std::optional<TLaunchResult> TPluSend::Deliver(TSdfDataSet& list, TSendFacts facts,
                                               const TSendCheck& make, bool refuseErrors) {
  // The one search: what is recorded is what is started.
  facts.BatchFile = FindBatchFile(kTransferBatchFile);
  TSendRecord send = NewSendRecord(facts);

  TLaunchLock lock;
  try {
    TakeSendLock(lock, send.PluDatPath, send.Time);
  } catch (const ESendRefused&) {
    // A list with errors is refused for them, as when the check came before the lock.
    if (refuseErrors && (FCounts = make(nullptr)).Errors() > 0) return std::nullopt;
    throw;
  }
  {
    // By the name the face gave: a failed write names the file as the operator knows it. An
    // earlier send's kept copy may be a second name of the "PLUDAT" there: it is replaced,
    // never written into.
    TSafeFileWriter writer(facts.PluDatPath, TLinkedTarget::Replace);
    TSendCopy copy(FJournal, send.Id, &writer);
    // The pieces are written, digested and (where the copy needs its own bytes) copied on
    // threads of their own, beside the reading and beside each other.
    std::vector<TPieceFanOut::TConsumer> consumers = {
        [&writer](std::string_view piece) { writer.Write(piece); },
        [&copy](std::string_view piece) { copy.Digest(piece); }};
    if (!copy.SharesSource())
      consumers.push_back([&copy](std::string_view piece) { copy.Keep(piece); });
    TPieceFanOut pieces(std::move(consumers));
    FCounts = make([&pieces](std::string_view piece) { pieces.Put(piece); });
    pieces.Finish();
    // What was written goes with the writer, uncommitted: "PLUDAT" stays as it was.
    if (refuseErrors && FCounts.Errors() > 0) return std::nullopt;
    send.Plus = FCounts.Plus;
    send.Errors = FCounts.Errors();
    send.Warnings = FCounts.Warnings();
    writer.Commit();
    // The list's own digest, when its open took one, is asked for last: it was taken beside
    // everything before.
    if (send.ListSha256.empty() && list.FileBytes() >= 0) {
      send.ListBytes = list.FileBytes();
      send.ListSha256 = list.FileSha256();
    }
    FSend = send;
    try {
      FJournal.RecordSendUnpruned(FSend, copy);
    } catch (const std::exception& e) {
      // ESendJournalError, or anything else that fails there: the transfer goes on. The Id
      // is set all the same, so the ending can still be recorded.
      FJournalErrors.push_back(e.what());
    }
  }
  // The old copies go once "gonder.bat" has started: it needs none of them, and letting go
  // of a large file takes the file system a while. They are gone when Send returns. (Not on a
  // thread beside the start: a process forked while another thread runs inherits a thread
  // that never ends, which ThreadSanitizer rightly reports.)
  const TScopeGuard pruned([this] { FJournal.PruneCopies(FSend.Id); });
  if (FSend.BatchFile.empty()) {
    RecordEnding();
    return TLaunchResult::NotFound;
  }
  const TLaunchResult started = FLaunch.Start(FSend.BatchFile, &lock);
  if (started != TLaunchResult::Started) RecordEnding();
  return started;
}

bool TPluSend::Poll() {
  const bool ended = FLaunch.Poll();
  if (ended) RecordEnding();
  return ended;
}

bool TPluSend::Wait(int timeoutMs) {
  const bool ended = FLaunch.Wait(timeoutMs);
  if (ended) RecordEnding();
  return ended;
}

void TPluSend::RecordEnding() {
  if (FEndingRecorded) return;
  FEndingRecorded = true;
  const std::optional<TSendEnding> ending = SendEndingOf(FSend.Id, FLaunch.Report());
  if (!ending) return;
  try {
    FJournal.RecordEnding(*ending);
  } catch (const std::exception& e) {
    FJournalErrors.push_back(e.what());
  }
}
