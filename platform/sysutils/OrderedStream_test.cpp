#include "platform/sysutils/OrderedStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sysutils/ErrorText.h"

namespace {

// Pieces numbered as handed, each made into its square in its slot and used in order.
struct TSquares {
  std::vector<std::size_t> in, out;  // per slot: the piece, its square
  std::vector<std::size_t> used;
  std::size_t failAt = static_cast<std::size_t>(-1);     // a piece whose Make raises
  std::size_t useFailAt = static_cast<std::size_t>(-1);  // a piece whose Use raises
  TOrderedStream stream;

  explicit TSquares(unsigned threads,
                    std::function<std::thread(std::function<void()>)> startThread = {})
      : stream({threads,
                [this](std::size_t slot) {
                  if (in[slot] == failAt) throw std::runtime_error("piece " + std::to_string(failAt));
                  out[slot] = in[slot] * in[slot];
                },
                [this](std::size_t slot) {
                  if (in[slot] == useFailAt)
                    throw std::runtime_error("piece " + std::to_string(useFailAt));
                  used.push_back(out[slot]);
                },
                std::move(startThread)}) {
    in.resize(stream.SlotCount());
    out.resize(stream.SlotCount());
  }

  void HandAll(std::size_t pieces) {
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const std::size_t slot = stream.Free();
      in[slot] = piece;
      stream.Hand(slot);
    }
    stream.Finish();
  }
};

}  // namespace

TEST(OrderedStream, UsesEveryPieceOnceInTheOrderHandedWhateverTheThreads) {
  for (const unsigned threads : {1u, 2u, 3u, 8u})
    for (const std::size_t pieces : {0, 1, 2, 5, 1000}) {
      TSquares w(threads);
      EXPECT_EQ(w.stream.SlotCount(), 2 * std::size_t{threads});
      w.HandAll(pieces);
      std::vector<std::size_t> squares;
      for (std::size_t i = 0; i < pieces; ++i) squares.push_back(i * i);
      EXPECT_EQ(w.used, squares) << threads << " threads, " << pieces << " pieces";
    }
}

TEST(OrderedStream, WhatAPieceRaisedComesWhereItWouldBeUsed) {
  for (const bool inUse : {false, true})
    for (const unsigned threads : {1u, 4u}) {
      TSquares w(threads);
      (inUse ? w.useFailAt : w.failAt) = 37;
      // Raised from the stream; the helpers end with it (w's end joins them).
      EXPECT_EQ(ErrorOf([&] { w.HandAll(200); }), "piece 37")
          << (inUse ? "use, " : "make, ") << threads << " threads";
      // Every piece before it was used, none after it.
      ASSERT_EQ(w.used.size(), 37u) << (inUse ? "use, " : "make, ") << threads << " threads";
      EXPECT_EQ(w.used.back(), 36u * 36u);
    }
}

TEST(OrderedStream, AHelperPerPieceAfterTheFirstGoingOnWithThoseThatStarted) {
  // Threads that will not start after the first `starts`: the work is whole all the same, and
  // none is tried after one failed.
  for (const unsigned starts : {0u, 1u, 2u, 5u}) {
    unsigned asked = 0;
    TSquares w(6, [&](std::function<void()> body) {
      if (asked++ == starts)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    });
    w.HandAll(50);
    ASSERT_EQ(w.used.size(), 50u) << starts << " helpers start";
    EXPECT_EQ(w.used.back(), 49u * 49u);
    EXPECT_EQ(w.stream.Threads(), starts + 1);
    EXPECT_EQ(asked, std::min(starts + 1, 5u)) << starts << " helpers start";
  }
  // A single piece is made on the calling thread: no helper is asked for.
  unsigned asked = 0;
  TSquares w(6, [&](std::function<void()> body) {
    ++asked;
    return std::thread(std::move(body));
  });
  w.HandAll(1);
  EXPECT_EQ(w.used, std::vector<std::size_t>{0});
  EXPECT_EQ(asked, 0u);
  EXPECT_EQ(w.stream.Threads(), 1u);
}
