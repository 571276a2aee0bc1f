#include "platform/sysutils/OrderedStream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sysutils/ErrorText.h"

namespace {

// Pieces numbered as handed, each made into its square in its slot and used in order.
struct TSquares {
  std::vector<std::size_t> in, out;  // per slot: the piece, its square
  std::vector<std::size_t> used;
  std::size_t failAt = static_cast<std::size_t>(-1);  // a piece whose Make raises
  TOrderedStream stream;

  explicit TSquares(unsigned threads)
      : stream({threads,
                [this](std::size_t slot) {
                  if (in[slot] == failAt) throw std::runtime_error("piece " + std::to_string(failAt));
                  out[slot] = in[slot] * in[slot];
                },
                [this](std::size_t slot) { used.push_back(out[slot]); }}) {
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
  for (const unsigned threads : {1u, 4u}) {
    TSquares w(threads);
    w.failAt = 37;
    EXPECT_EQ(ErrorOf([&] { w.HandAll(200); }), "piece 37") << threads << " threads";
    // Every piece before it was used, none after it.
    ASSERT_EQ(w.used.size(), 37u) << threads << " threads";
    EXPECT_EQ(w.used.back(), 36u * 36u);
  }
}
