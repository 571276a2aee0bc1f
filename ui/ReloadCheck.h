// The reload's check of the list, on a thread of its own, so that the window stays usable while
// it runs (the grid, find, the status line): the window starts it once the list's first page is
// painted, and its result reaches the window's thread through the event loop (a queued call),
// or at once when the window waits for it (a send or F8 needs its counts and marks). A check no
// longer wanted (a second reload, the window going) is cancelled: it stops at its next chunk of
// records, and nothing of it is delivered.
//
// The check reads the list's stored lines through the dataset's bulk reader (PluCheckReader)
// while the window's thread moves the list's cursor and fetches its records: the reader never
// looks at the cursor, and nothing changes a stored line while the list is open (the window only
// reads it), so both threads only read the lines. The window closes the list only after the
// check has ended (Wait or Cancel).
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "plu/PluCheckRecords.h"

class TReloadCheck {
 public:
  struct TResult {
    TCheckSummary Summary;
    TLineFindings Findings;
    // What the check raised, if it did: Findings then hold those found before, Summary is empty.
    std::exception_ptr Error;
  };

  // done gets, on context's thread and through its event loop, the result of each check that
  // ended while nobody waited for it; never that of a check cancelled or waited for.
  // REQUIRES: context outlives this object.
  TReloadCheck(QObject& context, std::function<void(TResult)> done);
  TReloadCheck(const TReloadCheck&) = delete;
  TReloadCheck& operator=(const TReloadCheck&) = delete;
  // Cancels a check still running.
  ~TReloadCheck();

  // Checks the records of records (PluCheckReader's) and the list's NulEnd() nul, for a "PLUDAT"
  // in encoding, on a thread of its own; where no thread can start, here and now (the result
  // still comes through the event loop). The result's findings are made in reused (the last
  // check's, whose lines that thread lets go of, so that the window's thread need not).
  // REQUIRES: !Running(); the list stays open and unchanged until the check has ended.
  void Start(std::unique_ptr<TBulkRecords> records, TStringList::TNulEnd nul,
             TTextEncoding encoding, TLineFindings reused = {});
  // Whether a check was started whose result has not been delivered, waited for or cancelled.
  bool Running() const { return FRecords != nullptr; }
  // Waits for the check to end and returns its result, which done then never gets.
  // REQUIRES: Running().
  TResult Wait();
  // Stops the check, if one is running, and waits for its thread to end.
  void Cancel();

  // Test seams: OnStarted runs on the check's thread before it reads a record; OnWaiting on the
  // caller's thread as Wait or Cancel begin to wait for that thread.
  std::function<void()> OnStarted;
  std::function<void()> OnWaiting;

 private:
  void Run(std::uint64_t run, TStringList::TNulEnd nul, TTextEncoding encoding);
  // Waits for the thread; the result is then the caller's.
  void Join();

  QObject& FContext;
  const std::function<void(TResult)> FDone;
  std::unique_ptr<TBulkRecords> FRecords;  // the running check's reader
  std::thread FThread;
  std::atomic<bool> FCancelled{false};
  // Counts the checks started, on the window's thread: a queued call of a check that was
  // waited for or cancelled finds it moved on.
  std::uint64_t FRun = 0;
  TResult FResult;  // written by the check's thread, read on the window's once it has ended
};
