// One send of the PLU list to the scales: the one use case behind the window's "Dosya
// Hazirla-Gonder" and kelvaro-cli's export --send, so that both do the same and differ only in
// how they show it. In order:
//
//   1. One at a time per folder: the lock file "PLUDAT.lock" beside "PLUDAT" is taken
//      (TLaunchLock). While an earlier send's "gonder.bat" still runs in that folder, started
//      by any process (a window, a command that waits or not), the send is refused
//      (ESendRefused) and nothing is written, recorded or started: a second list must never
//      replace "PLUDAT" under a transfer that is still carrying it. A plain export takes the
//      same lock for its write (ExportPluDat).
//   2. The counts: the face's check of the very list it sends (the window's reload), or
//      the face's check made by the send in the same reading of the list as "PLUDAT"'s lines
//      (kelvaro-cli's --check: SendChecked), or, when it gives none, a check of its own, its
//      findings unsaid, made in that reading too.
//   3. "PLUDAT" written (complete or untouched: WritePluDat's rules) and, from the very same
//      pieces, its size, its digest and the journal's kept copy (TSendCopy), on threads of
//      their own beside the reading: nothing is read back by name, so no other process's
//      "PLUDAT" can slip into the record.
//   4. "gonder.bat" looked for once; the send recorded in the journal with what was found.
//   5. That very file started, watched; the lock is handed to its watcher, which holds it
//      until "gonder.bat" ends or dies, after this object and its process too.
//   6. Its ending recorded, once Poll or Wait learns it.
//
// A journal that cannot be written never stops or changes the transfer: what could not be
// written is kept as text (JournalErrors) for the face to show, and the transfer goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/launch/Launch.h"
#include "platform/sysutils/Exception.h"
#include "plu/PluCheck.h"
#include "plu/PluList.h"
#include "plu/SendJournal.h"

class TDataSet;
class TSdfDataSet;

// The lock file of a folder's sends, beside "PLUDAT".
inline constexpr char kSendLockSuffix[] = ".lock";
std::string SendLockPath(const std::string& pluDatPath);

// A send or an export refused because the "gonder.bat" of an earlier send still runs in the
// folder: "gonder.bat hâlâ çalışıyor (gönderim: 2026-12-23T10:15:00+03:00); PLUDAT
// değiştirilmedi" (without the parenthesis when that send's time cannot be read), in the
// language in force (Texts.h).
class ESendRefused : public Exception {
 public:
  explicit ESendRefused(const std::string& runningSince);
  // The running send's time, as its record has it; "" when not known.
  const std::string& RunningSince() const { return FRunningSince; }

 private:
  std::string FRunningSince;
};

// The ending a journal records for transfer: kNotStartedStatus when it did not start; once it
// has ended, its exit status (128 + N when signal N ended it, as a shell says it) and its last
// output lines joined by LF. None while it runs, or when its end was lost.
std::optional<TSendEnding> SendEndingOf(const std::string& id, const TLaunchReport& transfer);

// Writes "PLUDAT" at path from list as WritePluDat does (in encoding), under the folder's send
// lock: refused (ESendRefused, the file untouched) while a send's "gonder.bat" runs there.
// Raises what WritePluDat raises.
void ExportPluDat(TDataSet& list, const std::string& path = "PLUDAT",
                  TTextEncoding encoding = TTextEncoding::Bytes);

// Where a send's "PLUDAT" lines go, in order, as MakePluDat hands them.
using TPluDatPut = std::function<void(std::string_view piece)>;
// The face's own check of the list it sends, which the send runs in the reading that makes
// "PLUDAT"'s lines: it reads the list as CheckPluList does, hands pludat the lines when pludat
// is given (CheckPluList's pludat; when not, it only checks), and returns the counts.
using TSendCheck = std::function<TCheckSummary(const TPluDatPut& pludat)>;

class TPluSend {
 public:
  explicit TPluSend(TSendJournal journal = TSendJournal());
  TPluSend(const TPluSend&) = delete;
  TPluSend& operator=(const TPluSend&) = delete;

  // Sends list (open, with fields its persistent fields) as the steps above say and returns
  // as soon as it is known whether "gonder.bat" started; a transfer that does not start is
  // recorded as ended so (kNotStartedStatus). facts gives the list's name and where its bytes
  // lie, and where "PLUDAT" goes; its counts are summary's, or those of a check of list's own
  // when summary is none; its BatchFile is set here. Without its list digest, the send takes
  // that of list's open when it took one (SetDigestFile), asked for only once "PLUDAT" is
  // written, as it is taken beside the reading. "PLUDAT" carries the text in encoding
  // (WritePluDat), and a check of its own checks for it. Raises ESendRefused, and what
  // WritePluDat raises: then "PLUDAT" is as it was and nothing is recorded or started.
  // REQUIRES: called once.
  TLaunchResult Send(TSdfDataSet& list, const TPluListFields& fields, TSendFacts facts,
                     const std::optional<TCheckSummary>& summary = std::nullopt,
                     TTextEncoding encoding = TTextEncoding::Bytes);

  // As Send, with the face's check run in the same reading as "PLUDAT"'s lines (step 2 and
  // 3 at once), so that what is checked is what goes out and the list is read once. A list
  // with errors goes nowhere: "PLUDAT" stays as it was, nothing is recorded or started, and
  // none is returned. While an earlier send's "gonder.bat" runs in the folder, the list is only
  // checked, and ESendRefused raised unless it has errors. Counts() gives the check's counts.
  // Raises as Send. REQUIRES: called once, and Send not.
  std::optional<TLaunchResult> SendChecked(TSdfDataSet& list, TSendFacts facts,
                                           const TSendCheck& check);
  // The counts of the list sent (the face's, or its own check's), once its reading has ended.
  const TCheckSummary& Counts() const { return FCounts; }

  // As TWatchedLaunch's; the first call that learns of the end records it.
  bool Poll();
  bool Wait(int timeoutMs = -1);
  int EndFd() const { return FLaunch.EndFd(); }
  const TLaunchReport& Report() const { return FLaunch.Report(); }

  // The send as recorded (its Id, counts, digests and kept copy), once Send has written.
  const TSendRecord& Record() const { return FSend; }
  // The texts of the journal's failures so far (ESendJournalError's, mostly), oldest first.
  const std::vector<std::string>& JournalErrors() const { return FJournalErrors; }

 private:
  // Send's steps, with make(pludat) reading the list (check and lines); refuseErrors: the
  // counts' errors stop the send before anything is replaced.
  std::optional<TLaunchResult> Deliver(TSdfDataSet& list, TSendFacts facts,
                                       const TSendCheck& make, bool refuseErrors);
  void RecordEnding();

  TSendJournal FJournal;
  TWatchedLaunch FLaunch;
  TSendRecord FSend;
  TCheckSummary FCounts;
  bool FEndingRecorded = false;
  std::vector<std::string> FJournalErrors;
};
