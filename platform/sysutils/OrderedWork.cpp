#include "platform/sysutils/OrderedWork.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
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

namespace {

// What the threads share; every member is guarded by Mutex.
class TWorkState {
 public:
  TWorkState(const TOrderedWork& work, std::size_t slots)
      : FWork(work), FSlots(slots), FReady(slots, false) {}

  // A helper's life: make whatever piece may be made, until none is left or the work stops.
  void Help() {
    for (;;) {
      std::size_t piece = 0;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FFreed.wait(lock, [&] { return FStop || FNext >= FWork.Pieces || SlotFree(); });
        if (!Claim(piece)) return;
      }
      Make(piece);
    }
  }

  // The calling thread's part: each piece in order, making pieces itself while it waits.
  void UseInOrder() {
    for (std::size_t piece = 0; piece < FWork.Pieces; ++piece) {
      const std::size_t slot = piece % FSlots;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FStop && !FReady[slot]) {
          std::size_t other = 0;
          if (Claim(other)) {
            lock.unlock();
            Make(other);
            lock.lock();
          } else {
            FMade.wait(lock);
          }
        }
        if (FStop) return;
      }
      FWork.Use(piece, slot);
      {
        const std::lock_guard<std::mutex> lock(FMutex);
        FReady[slot] = false;
        FUsed = piece + 1;
      }
      FFreed.notify_all();
    }
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FFreed.notify_all();
    FMade.notify_all();
  }

  std::exception_ptr Error() {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FError;
  }

 private:
  // Piece i goes to slot i % FSlots, free once piece i - FSlots has been used.
  bool SlotFree() const { return FNext < FUsed + FSlots; }

  // Under the lock: takes the next piece when it may be made now.
  bool Claim(std::size_t& piece) {
    if (FStop || FNext >= FWork.Pieces || !SlotFree()) return false;
    piece = FNext++;
    return true;
  }

  // Without the lock.
  void Make(std::size_t piece) {
    try {
      FWork.Make(piece, piece % FSlots);
    } catch (...) {
      {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (!FError) FError = std::current_exception();
      }
      Stop();
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FReady[piece % FSlots] = true;
    }
    FMade.notify_all();
  }

  const TOrderedWork& FWork;
  const std::size_t FSlots;
  std::mutex FMutex;
  std::condition_variable FMade;   // a piece is ready, or the work stopped
  std::condition_variable FFreed;  // a slot is free, or the work stopped
  std::vector<bool> FReady;        // per slot: holds a made piece that is not yet used
  std::size_t FNext = 0;           // the next piece to make
  std::size_t FUsed = 0;           // pieces used
  bool FStop = false;
  std::exception_ptr FError;
};

// Ends the helpers however the calling thread leaves: they finish the piece in hand and stop.
class THelpers {
 public:
  explicit THelpers(TWorkState& state) : FState(state) {}
  THelpers(const THelpers&) = delete;
  THelpers& operator=(const THelpers&) = delete;
  ~THelpers() { Join(); }

  void Add(std::thread thread) { FThreads.push_back(std::move(thread)); }
  unsigned Count() const { return static_cast<unsigned>(FThreads.size()); }
  void Join() {
    FState.Stop();
    for (std::thread& thread : FThreads)
      if (thread.joinable()) thread.join();
  }

 private:
  TWorkState& FState;
  std::vector<std::thread> FThreads;
};

}  // namespace

unsigned RunOrderedWork(const TOrderedWork& work) {
  const unsigned wanted = work.Threads ? work.Threads : DefaultWorkThreads();
  TWorkState state(work, TOrderedWork::SlotCount(wanted));
  THelpers helpers(state);
  // More helpers than pieces to share would only wait.
  const std::size_t helpersWanted =
      std::min<std::size_t>(wanted - 1, work.Pieces > 0 ? work.Pieces - 1 : 0);
  for (std::size_t i = 0; i < helpersWanted; ++i) {
    try {
      std::function<void()> body = [&state] { state.Help(); };
      helpers.Add(work.StartThread ? work.StartThread(std::move(body))
                                   : std::thread(std::move(body)));
    } catch (const std::system_error&) {
      break;  // no more threads now: go on with those that started
    }
  }
  const unsigned took = helpers.Count() + 1;
  state.UseInOrder();
  helpers.Join();
  if (const std::exception_ptr error = state.Error()) std::rethrow_exception(error);
  return took;
}
