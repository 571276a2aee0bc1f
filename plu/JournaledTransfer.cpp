/*
 * Runs a transfer and journals it in two steps: the send before the launch, then its ending once
 * the launch is over. Start makes the record whose Id the ending carries, so it has to come before
 * Poll or Wait. An exception from either journal call is kept as text in FJournalErrors and does
 * not stop the transfer.
 */
#include "plu/JournaledTransfer.h"

#include <utility>

#include "plu/Transfer.h"

std::optional<TSendEnding> SendEndingOf(const std::string& id, const TLaunchReport& transfer) {
  int status = 0;
  switch (transfer.End) {
    case TLaunchEnd::NotStarted:
      return TSendEnding{id, "", kNotStartedStatus, ""};
    case TLaunchEnd::Exited:
      status = transfer.ExitStatus;
      break;
    case TLaunchEnd::Killed:
      // An ExitStatus of 9 gives 137, the way shells report a process ended by a signal.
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

TJournaledTransfer::TJournaledTransfer(TSendJournal journal) : FJournal(std::move(journal)) {}

TLaunchResult TJournaledTransfer::Start(TSendFacts facts) {
  facts.BatchFile = FindBatchFile(kTransferBatchFile);
  FSend = NewSendRecord(facts);
  try {
    FJournal.RecordSend(FSend);
  } catch (const std::exception& e) {
    // ESendJournalError, or anything else that fails there: the transfer goes on. The Id is
    // set all the same, so the ending can still be recorded.
    FJournalErrors.push_back(e.what());
  }
  const TLaunchResult started = StartTransfer(FLaunch);
  // A launch that did not start gets its ending here, without waiting for a Poll or Wait.
  if (started != TLaunchResult::Started) RecordEnding();
  return started;
}

bool TJournaledTransfer::Poll() {
  const bool ended = FLaunch.Poll();
  if (ended) RecordEnding();
  return ended;
}

bool TJournaledTransfer::Wait(int timeoutMs) {
  const bool ended = FLaunch.Wait(timeoutMs);
  if (ended) RecordEnding();
  return ended;
}

void TJournaledTransfer::RecordEnding() {
  if (FEndingRecorded) return;
  // Set before the journal is tried, so later calls of Poll or Wait neither write a second ending
  // nor retry one that failed.
  FEndingRecorded = true;
  const std::optional<TSendEnding> ending = SendEndingOf(FSend.Id, FLaunch.Report());
  if (!ending) return;
  try {
    FJournal.RecordEnding(*ending);
  } catch (const std::exception& e) {
    FJournalErrors.push_back(e.what());
  }
}
