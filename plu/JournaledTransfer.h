// A send's transfer written down in the send journal (SendJournal.h), the same way from every
// face: the send's record once "PLUDAT" is complete and before "gonder.bat" starts, then its
// ending, once the watched launch knows it (Transfer.h). The face never waits for it unless it
// chooses to (Wait).
//
// A journal that cannot be written never stops or changes the transfer: what could not be
// written is kept as text (JournalErrors) for the face to show, and the transfer goes on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/launch/Launch.h"
#include "plu/SendJournal.h"

// The ending a journal records for transfer: kNotStartedStatus when it did not start; once it
// has ended, its exit status (128 + N when signal N ended it, as a shell says it) and its last
// output lines joined by LF. None while it runs, or when its end was lost.
std::optional<TSendEnding> SendEndingOf(const std::string& id, const TLaunchReport& transfer);

class TJournaledTransfer {
 public:
  explicit TJournaledTransfer(TSendJournal journal = TSendJournal());
  TJournaledTransfer(const TJournaledTransfer&) = delete;
  TJournaledTransfer& operator=(const TJournaledTransfer&) = delete;

  // Records the send of facts (their BatchFile set to where "gonder.bat" is found now), then
  // starts "gonder.bat" watched (StartTransfer(launch)) and returns at once with the start's
  // result. A transfer that does not start is recorded as ended so (kNotStartedStatus).
  // REQUIRES: called once, after "PLUDAT" is complete.
  TLaunchResult Start(TSendFacts facts);

  // As TWatchedLaunch's; the first call that learns of the end records it.
  bool Poll();
  bool Wait(int timeoutMs = -1);
  int EndFd() const { return FLaunch.EndFd(); }
  const TLaunchReport& Report() const { return FLaunch.Report(); }

  // The send as recorded (its Id, digests and kept copy), once Start has run.
  const TSendRecord& Send() const { return FSend; }
  // The texts of the journal's failures so far (ESendJournalError's, mostly), oldest first.
  const std::vector<std::string>& JournalErrors() const { return FJournalErrors; }

 private:
  void RecordEnding();

  TSendJournal FJournal;
  TWatchedLaunch FLaunch;
  TSendRecord FSend;
  bool FEndingRecorded = false;
  std::vector<std::string> FJournalErrors;
};
