/*
 * Hands pieces to consumer threads through a ring of kWaiting slots. Put fills the next slot and
 * then raises FPut; each Run loop follows with its own count in FDone, and the slowest count
 * decides when a slot may be filled again. One condition variable carries news both ways, so every
 * change wakes all waiters.
 */
#include "platform/sysutils/PieceFanOut.h"

#include <algorithm>
#include <system_error>
#include <utility>

TPieceFanOut::TPieceFanOut(std::vector<TConsumer> consumers, const TStartThread& startThread)
    : FConsumers(std::move(consumers)), FSlots(kWaiting), FDone(FConsumers.size(), 0) {
  try {
    for (std::size_t i = 0; i < FConsumers.size(); ++i) {
      const auto body = [this, i] { Run(i); };
      FThreads.push_back(startThread ? startThread(body) : std::thread(body));
    }
  } catch (const std::system_error&) {
    Stop(true);  // all on the calling thread, or none
    FThreads.clear();
  }
}

TPieceFanOut::~TPieceFanOut() { Stop(true); }

void TPieceFanOut::Stop(bool drop) {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FEnded = true;
    FDrop = FDrop || drop;
  }
  FChanged.notify_all();
  for (std::thread& thread : FThreads)
    if (thread.joinable()) thread.join();
}

void TPieceFanOut::Put(std::string_view piece) {
  if (FThreads.empty()) {
    for (const TConsumer& consume : FConsumers) consume(piece);
    return;
  }
  std::unique_lock<std::mutex> lock(FMutex);
  // With 6 pieces put and the slowest consumer at 0, 6 - 0 is not below 6, so Put waits: piece 6
  // would overwrite slot 0.
  FChanged.wait(lock, [this] {
    return FError || FPut - *std::min_element(FDone.begin(), FDone.end()) < kWaiting;
  });
  if (FError) std::rethrow_exception(FError);
  const std::size_t at = FPut;
  lock.unlock();
  FSlots[at % kWaiting].assign(piece);  // the slot keeps its memory from piece to piece
  lock.lock();
  ++FPut;
  lock.unlock();
  FChanged.notify_all();
}

void TPieceFanOut::Finish() {
  if (FThreads.empty()) return;
  Stop(false);
  FThreads.clear();
  // The threads are joined by now, so FError can be read without the mutex.
  if (FError) std::rethrow_exception(FError);
}

void TPieceFanOut::Run(std::size_t consumer) {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FChanged.wait(lock,
                  [&] { return FDrop || FError || FEnded || FDone[consumer] < FPut; });
    if (FDrop || FError || FDone[consumer] == FPut) return;
    // The view stays good without the lock: this slot cannot be refilled until FDone is raised
    // below.
    const std::string_view piece = FSlots[FDone[consumer] % kWaiting];
    lock.unlock();
    std::exception_ptr error;
    try {
      FConsumers[consumer](piece);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !FError) FError = error;
    ++FDone[consumer];
    lock.unlock();
    FChanged.notify_all();
    lock.lock();
  }
}
