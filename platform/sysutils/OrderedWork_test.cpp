#include "platform/sysutils/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// Pieces whose content is their number, checked where they are used: the order, that each
// slot still holds its own piece, and that no piece is made before its slot is free.
struct TNumberedWork {
  std::vector<std::size_t> slots;
  std::vector<std::size_t> used;
  std::atomic<std::size_t> usedCount{0};
  std::atomic<bool> madeTooEarly{false};
  TOrderedWork work;

  TNumberedWork(std::size_t pieces, unsigned threads)
      : slots(TOrderedWork::SlotCount(threads), static_cast<std::size_t>(-1)) {
    work.Pieces = pieces;
    work.Threads = threads;
    work.Make = [this](std::size_t piece, std::size_t slot) {
      if (piece >= usedCount + slots.size()) madeTooEarly = true;
      slots[slot] = piece;
    };
    work.Use = [this](std::size_t piece, std::size_t slot) {
      used.push_back(slots[slot] == piece ? piece : static_cast<std::size_t>(-1));
      ++usedCount;
    };
  }
};

std::vector<std::size_t> Numbers(std::size_t n) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(i);
  return out;
}

TEST(OrderedWork, UsesEveryPieceOnceInOrderWhateverTheThreads) {
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    for (const std::size_t pieces : {0, 1, 2, 5, 300}) {
      TNumberedWork w(pieces, threads);
      const unsigned took = RunOrderedWork(w.work);
      EXPECT_EQ(w.used, Numbers(pieces)) << threads << " threads, " << pieces << " pieces";
      EXPECT_FALSE(w.madeTooEarly) << threads << " threads, " << pieces << " pieces";
      EXPECT_GE(took, 1u);
      EXPECT_LE(took, std::max<unsigned>(1, std::min<unsigned>(threads, pieces)));
    }
  }
}

TEST(OrderedWork, GoesOnWithTheThreadsThatStarted) {
  for (const unsigned starts : {0u, 1u, 2u}) {
    TNumberedWork w(50, 6);
    unsigned started = 0;
    w.work.StartThread = [&](std::function<void()> body) {
      if (started == starts)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(std::move(body));
    };
    EXPECT_EQ(RunOrderedWork(w.work), starts + 1);
    EXPECT_EQ(w.used, Numbers(50)) << starts << " helpers started";
  }
}

TEST(OrderedWork, AFailureOnAHelperThreadIsTheWorksFailure) {
  // Every piece that a helper makes fails; the calling thread, once it has a piece in hand,
  // waits until a helper has failed, so that the failure surely comes from a helper.
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable failed;
  bool helperFailed = false;
  std::vector<std::size_t> used;
  TOrderedWork work;
  work.Pieces = 200;
  work.Threads = 4;
  work.Make = [&](std::size_t, std::size_t) {
    std::unique_lock<std::mutex> lock(mutex);
    if (std::this_thread::get_id() != caller) {
      helperFailed = true;
      failed.notify_all();
      throw std::runtime_error("helper failed");
    }
    failed.wait_for(lock, std::chrono::seconds(20), [&] { return helperFailed; });
  };
  work.Use = [&](std::size_t piece, std::size_t) { used.push_back(piece); };
  try {
    RunOrderedWork(work);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "helper failed");
  }
  EXPECT_TRUE(helperFailed);
  // Pieces before the failed one may have been used; never all of them.
  EXPECT_LT(used.size(), 200u);
  EXPECT_EQ(used, Numbers(used.size()));
}

TEST(OrderedWork, AFailureStopsTheUseOfLaterPieces) {
  struct Case {
    const char* what;
    bool inMake;
  } const cases[] = {{"make", true}, {"use", false}};
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 3u}) {
      std::vector<std::size_t> used;
      TOrderedWork work;
      work.Pieces = 100;
      work.Threads = threads;
      work.Make = [&](std::size_t piece, std::size_t) {
        if (c.inMake && piece == 40) throw std::runtime_error("piece 40");
      };
      work.Use = [&](std::size_t piece, std::size_t) {
        if (!c.inMake && piece == 40) throw std::runtime_error("piece 40");
        used.push_back(piece);
      };
      EXPECT_THROW(RunOrderedWork(work), std::runtime_error) << c.what << ", " << threads;
      // Every piece before it, in order, whichever thread made the failing one.
      EXPECT_EQ(used, Numbers(40)) << c.what << ", " << threads;
    }
  }
}

TEST(OrderedWork, DefaultThreadsAreBounded) {
  const unsigned threads = DefaultWorkThreads();
  EXPECT_GE(threads, 1u);
  EXPECT_LE(threads, 8u);
}

}  // namespace
