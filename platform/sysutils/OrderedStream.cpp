#include "platform/sysutils/OrderedStream.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sysutils/OrderedWork.h"

class TOrderedStream::TState {
 public:
  explicit TState(TSetUp setUp)
      : FSetUp(std::move(setUp)),
        FThreads(FSetUp.Threads ? FSetUp.Threads : DefaultWorkThreads()),
        FErrors(2 * std::size_t{FThreads}),
        FMade(FErrors.size(), false) {
    for (std::size_t slot = FErrors.size(); slot-- > 0;) FFree.push_back(slot);
  }

  ~TState() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FToHelpers.notify_all();
    for (std::thread& helper : FHelpers) helper.join();
  }

  std::size_t Slots() const { return FErrors.size(); }

  std::size_t Free() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (FFree.empty()) Step(lock);
    const std::size_t slot = FFree.back();
    FFree.pop_back();
    return slot;
  }

  void Hand(std::size_t slot) {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FToMake.push_back(slot);
      FInOrder.push_back(slot);
      // A helper for each piece waiting, up to the threads wanted; none while there is only
      // one piece (small work is done on the calling thread).
      if (!FNoMoreHelpers && FHelpers.size() + 1 < FThreads && FToMake.size() > FIdle &&
          FInOrder.size() > 1) {
        try {
          FHelpers.emplace_back([this] { Help(); });
        } catch (const std::system_error&) {
          FNoMoreHelpers = true;
        }
      }
    }
    FToHelpers.notify_one();
  }

  void Finish() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FInOrder.empty()) Step(lock);
  }

 private:
  // Under the lock, with none free: uses the oldest piece when made, else makes one, else
  // waits for a helper.
  void Step(std::unique_lock<std::mutex>& lock) {
    // Only a stream spent by an error has no slot free and none handed.
    if (FInOrder.empty()) throw std::logic_error("the ordered stream was used after it failed");
    const std::size_t oldest = FInOrder.front();
    if (FMade[oldest]) {
      FInOrder.pop_front();
      FMade[oldest] = false;
      lock.unlock();
      if (FErrors[oldest]) std::rethrow_exception(std::exchange(FErrors[oldest], nullptr));
      FSetUp.Use(oldest);
      lock.lock();
      FFree.push_back(oldest);
      return;
    }
    if (!FToMake.empty()) {
      MakeOne(lock);
      return;
    }
    FToCaller.wait(lock);
  }

  // Under the lock, with a piece to make: makes it without the lock.
  void MakeOne(std::unique_lock<std::mutex>& lock) {
    const std::size_t slot = FToMake.front();
    FToMake.pop_front();
    lock.unlock();
    try {
      FSetUp.Make(slot);
    } catch (...) {
      FErrors[slot] = std::current_exception();  // this slot's own: no other thread touches it
    }
    lock.lock();
    FMade[slot] = true;
    FToCaller.notify_one();  // only the calling thread waits for pieces made
  }

  void Help() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      ++FIdle;
      FToHelpers.wait(lock, [this] { return FStop || !FToMake.empty(); });
      --FIdle;
      if (FStop) return;
      MakeOne(lock);
    }
  }

  const TSetUp FSetUp;
  const unsigned FThreads;
  // Per slot: what its Make raised, written by its maker alone, read once FMade says so.
  std::vector<std::exception_ptr> FErrors;
  std::mutex FMutex;
  std::condition_variable FToHelpers;  // a piece handed, or the stream stopping
  std::condition_variable FToCaller;   // a piece made
  std::vector<std::size_t> FFree;
  std::deque<std::size_t> FToMake;   // handed, not yet taken by a maker
  std::deque<std::size_t> FInOrder;  // handed, not yet used: the order of use
  std::vector<bool> FMade;  // per slot: made, not yet used
  std::vector<std::thread> FHelpers;
  std::size_t FIdle = 0;  // helpers waiting for a piece
  bool FNoMoreHelpers = false;
  bool FStop = false;
};

TOrderedStream::TOrderedStream(TSetUp setUp) : F(std::make_unique<TState>(std::move(setUp))) {}
TOrderedStream::~TOrderedStream() = default;
std::size_t TOrderedStream::SlotCount() const { return F->Slots(); }
std::size_t TOrderedStream::Free() { return F->Free(); }
void TOrderedStream::Hand(std::size_t slot) { F->Hand(slot); }
void TOrderedStream::Finish() { F->Finish(); }
