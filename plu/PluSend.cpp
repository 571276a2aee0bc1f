#include "plu/PluSend.h"

#include <utility>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/launch/LaunchLock.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/PluExport.h"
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
    : Exception(runningSince.empty()
                    ? std::string("gonder.bat hâlâ çalışıyor; PLUDAT değiştirilmedi")
                    : "gonder.bat hâlâ çalışıyor (gönderim: " + runningSince +
                          "); PLUDAT değiştirilmedi"),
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
  const auto unsaid = [](const TFinding&) {};
  const TCheckSummary counts = summary ? *summary : CheckPluList(list, fields, unsaid, encoding);
  facts.Plus = counts.Plus;
  facts.Errors = counts.Errors();
  facts.Warnings = counts.Warnings();
  // The one search: what is recorded is what is started.
  facts.BatchFile = FindBatchFile(kTransferBatchFile);
  TSendRecord send = NewSendRecord(facts);

  TLaunchLock lock;
  TakeSendLock(lock, send.PluDatPath, send.Time);
  {
    TSendCopy copy(FJournal, send.Id);
    // By the name the face gave: a failed write names the file as the operator knows it.
    TSafeFileWriter writer(facts.PluDatPath);
    MakePluDat(
        list,
        [&](std::string_view piece) {
          writer.Write(piece);
          copy.Write(piece);
        },
        {}, encoding);
    writer.Commit();
    FSend = send;
    try {
      FJournal.RecordSend(FSend, copy);
    } catch (const std::exception& e) {
      // ESendJournalError, or anything else that fails there: the transfer goes on. The Id
      // is set all the same, so the ending can still be recorded.
      FJournalErrors.push_back(e.what());
    }
  }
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
