#include "platform/sysutils/OrderedStream.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

unsigned DefaultWorkThreads() {
  unsigned cores = 0;
#ifdef __linux__
  // The cores this process may run on (taskset, a container's share), not all the machine's.
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

class TOrderedStream::TState {
 public:
  explicit TState(TSetUp setUp)
      : FSetUp(std::move(setUp)),
        FThreads(FSetUp.Threads ? FSetUp.Threads : DefaultWorkThreads()),
        FErrors(SlotsFor(FThreads)),
        FMade(FErrors.size(), false) {
    for (std::size_t slot = FErrors.size(); slot-- > 0;) FFree.push_back(slot);
    // No growth once a thread is started: a thread dropped unjoined would end the process.
    FHelpers.reserve(FThreads - 1);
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
  unsigned Threads() const { return static_cast<unsigned>(FHelpers.size()) + 1; }

  std::size_t Free() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (FFree.empty()) Step(lock);
    const std::size_t slot = FFree.back();
    FFree.pop_back();
    return slot;
  }

  void Hand(std::size_t slot) {
    bool another = false;
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FToMake.push_back(slot);
      FInOrder.push_back(slot);
      // None while a single piece waits: small work is done on the calling thread.
      another = FInOrder.size() > 1;
    }
    FToHelpers.notify_one();
    if (another && !FNoMoreHelpers && FHelpers.size() + 1 < FThreads) StartHelper();
  }

  void Finish() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FInOrder.empty()) Step(lock);
  }

 private:
  // On the calling thread alone, as everything that touches FHelpers and FNoMoreHelpers.
  void StartHelper() {
    try {
      std::function<void()> body = [this] { Help(); };
      FHelpers.push_back(FSetUp.StartThread ? FSetUp.StartThread(std::move(body))
                                            : std::thread(std::move(body)));
    } catch (const std::system_error&) {
      FNoMoreHelpers = true;  // no more threads now: go on with those that started
    }
  }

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
      FToHelpers.wait(lock, [this] { return FStop || !FToMake.empty(); });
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
  bool FNoMoreHelpers = false;
  bool FStop = false;
};

TOrderedStream::TOrderedStream(TSetUp setUp) : F(std::make_unique<TState>(std::move(setUp))) {}
TOrderedStream::~TOrderedStream() = default;
std::size_t TOrderedStream::SlotCount() const { return F->Slots(); }
std::size_t TOrderedStream::Free() { return F->Free(); }
void TOrderedStream::Hand(std::size_t slot) { F->Hand(slot); }
void TOrderedStream::Finish() { F->Finish(); }
unsigned TOrderedStream::Threads() const { return F->Threads(); }
