#include "plu/PluSend.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/launch/LaunchLock.h"
#include "platform/sysutils/FileUtils.h"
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

// Hands pieces to put on a thread of its own, one after another in order, so that the write and
// the digest of "PLUDAT" run beside the check's part in line order instead of after it. A piece
// is copied (it lives only until Put returns), and at most kWaiting wait, which bounds the
// memory. The first error that put raises is raised again from the next Put or from Finish, and
// no later piece is put. Without a thread to be had, Put puts on the calling thread.
class TPieceThread {
 public:
  explicit TPieceThread(std::function<void(std::string_view)> put) : FPut(std::move(put)) {
    try {
      FThread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
    }
  }
  ~TPieceThread() {
    if (!FThread.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FDrop = true;  // a failed send: what waits is not wanted
    }
    FChanged.notify_all();
    FThread.join();
  }
  TPieceThread(const TPieceThread&) = delete;
  TPieceThread& operator=(const TPieceThread&) = delete;

  void Put(std::string_view piece) {
    if (!FThread.joinable()) return FPut(piece);
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FError || FWaiting.size() < kWaiting; });
    if (FError) std::rethrow_exception(FError);
    std::string bytes;
    if (!FSpare.empty()) {
      bytes = std::move(FSpare.back());
      FSpare.pop_back();
    }
    lock.unlock();
    bytes.assign(piece);
    lock.lock();
    FWaiting.push_back(std::move(bytes));
    lock.unlock();
    FChanged.notify_all();
  }

  // Returns once every piece is put; raises put's error.
  void Finish() {
    if (!FThread.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;  // once what waits is put
    }
    FChanged.notify_all();
    FThread.join();
    if (FError) std::rethrow_exception(FError);
  }

 private:
  static constexpr std::size_t kWaiting = 4;

  void Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      FChanged.wait(lock, [this] { return FStop || FDrop || !FWaiting.empty(); });
      if (FDrop || FError || FWaiting.empty()) return;
      std::string piece = std::move(FWaiting.front());
      FWaiting.pop_front();
      lock.unlock();
      std::exception_ptr error;
      try {
        FPut(piece);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) FError = error;
      FSpare.push_back(std::move(piece));
      FChanged.notify_all();
    }
  }

  const std::function<void(std::string_view)> FPut;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::string> FWaiting;
  std::vector<std::string> FSpare;
  bool FStop = false;
  bool FDrop = false;
  std::exception_ptr FError;
  std::thread FThread;
};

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
  // The one search: what is recorded is what is started.
  facts.BatchFile = FindBatchFile(kTransferBatchFile);
  TSendRecord send = NewSendRecord(facts);

  TLaunchLock lock;
  TakeSendLock(lock, send.PluDatPath, send.Time);
  {
    // By the name the face gave: a failed write names the file as the operator knows it. An
    // earlier send's kept copy may be a second name of the "PLUDAT" there: it is replaced,
    // never written into.
    TSafeFileWriter writer(facts.PluDatPath, TLinkedTarget::Replace);
    TSendCopy copy(FJournal, send.Id, &writer);
    // The pieces are written and digested on a thread of their own, beside the reading.
    TPieceThread pieces([&](std::string_view piece) {
      writer.Write(piece);
      copy.Write(piece);
    });
    const auto put = [&](std::string_view piece) { pieces.Put(piece); };
    // Without the face's counts the list is read once for both its check and "PLUDAT".
    TCheckSummary counts;
    if (summary) {
      counts = *summary;
      MakePluDat(list, put, {}, encoding);
    } else {
      counts = CheckPluList(list, fields, [](const TFinding&) {}, {}, put, encoding);
    }
    pieces.Finish();
    send.Plus = counts.Plus;
    send.Errors = counts.Errors();
    send.Warnings = counts.Warnings();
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
