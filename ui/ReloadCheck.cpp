#include "ui/ReloadCheck.h"

#include <system_error>
#include <utility>

TReloadCheck::TReloadCheck(QObject& context, std::function<void(TResult)> done)
    : FContext(context), FDone(std::move(done)) {}

TReloadCheck::~TReloadCheck() { Cancel(); }

void TReloadCheck::Start(std::unique_ptr<TBulkRecords> records, TStringList::TNulEnd nul,
                         TTextEncoding encoding, TLineFindings reused) {
  FRecords = std::move(records);
  FResult = {};
  FResult.Findings = std::move(reused);
  FCancelled.store(false, std::memory_order_relaxed);
  const std::uint64_t run = ++FRun;
  try {
    FThread = std::thread([this, run, nul, encoding] { Run(run, nul, encoding); });
  } catch (const std::system_error&) {
    Run(run, nul, encoding);  // no thread to be had: the check holds the window this once
  }
}

void TReloadCheck::Run(std::uint64_t run, TStringList::TNulEnd nul, TTextEncoding encoding) {
  if (OnStarted) OnStarted();
  try {
    FResult.Summary = CheckPluRecordsByLine(
        *FRecords, nul, FResult.Findings, encoding,
        [this] { return FCancelled.load(std::memory_order_relaxed); });
  } catch (const ECheckCancelled&) {
    return;  // nobody wants it
  } catch (...) {
    FResult.Summary = {};
    FResult.Error = std::current_exception();
  }
  // On the window's thread, once this thread has ended or nearly: joining it is then short.
  QMetaObject::invokeMethod(
      &FContext,
      [this, run] {
        if (run != FRun || !Running()) return;  // waited for or cancelled meanwhile
        Join();
        FDone(std::exchange(FResult, {}));
      },
      Qt::QueuedConnection);
}

void TReloadCheck::Join() {
  if (FThread.joinable()) FThread.join();
  FRecords.reset();
}

TReloadCheck::TResult TReloadCheck::Wait() {
  if (OnWaiting) OnWaiting();
  Join();
  return std::exchange(FResult, {});
}

void TReloadCheck::Cancel() {
  if (!Running()) return;
  FCancelled.store(true, std::memory_order_relaxed);
  if (OnWaiting) OnWaiting();
  Join();
  FResult = {};
}
