#include "platform/sysutils/PieceFanOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Pieces of different sizes whose bytes say which piece they are, so that a slot reused
// before its consumers were done with it shows as a wrong piece.
std::string PieceNumber(std::size_t n) {
  return std::string(1 + n % 7, static_cast<char>('a' + n % 26)) + std::to_string(n) + ";";
}

std::string Stream(std::size_t pieces) {
  std::string all;
  for (std::size_t n = 0; n < pieces; ++n) all += PieceNumber(n);
  return all;
}

// A start that fails after `starts` threads.
TPieceFanOut::TStartThread FailingAfter(int starts) {
  return [starts, count = std::make_shared<int>(0)](std::function<void()> body) {
    if ((*count)++ >= starts) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
}

TEST(PieceFanOut, EveryConsumerGetsEveryPieceInOrder) {
  for (const int starts : {-1, 0, 1}) {  // -1: every thread starts
    for (const std::size_t pieces : {0, 1, 5, 500}) {
      std::vector<std::string> got(3);
      std::vector<TPieceFanOut::TConsumer> consumers;
      for (std::string& into : got)
        consumers.push_back([&into](std::string_view piece) { into += piece; });
      TPieceFanOut fan(std::move(consumers), starts < 0 ? TPieceFanOut::TStartThread{}
                                                        : FailingAfter(starts));
      std::string piece;
      for (std::size_t n = 0; n < pieces; ++n) {
        piece = PieceNumber(n);
        fan.Put(piece);
        piece.assign(piece.size(), '#');  // the piece need live only until Put returns
      }
      fan.Finish();
      for (const std::string& stream : got)
        EXPECT_EQ(stream, Stream(pieces)) << pieces << " pieces, starts " << starts;
    }
  }
}

TEST(PieceFanOut, TheFirstErrorStopsTheStreamAndIsRaisedAgain) {
  std::string written;
  std::atomic<int> digested{0};
  TPieceFanOut fan({[&](std::string_view piece) {
                      if (written.size() > 40) throw std::runtime_error("disk full");
                      written += piece;
                    },
                    [&](std::string_view) { ++digested; }});
  EXPECT_THROW(
      {
        for (std::size_t n = 0; n < 1000; ++n) fan.Put(PieceNumber(n));
        fan.Finish();
      },
      std::runtime_error);
  EXPECT_LE(written.size(), 60u);
  // The other consumer stops too, within the pieces that may wait.
  EXPECT_LT(digested.load(), 40);
}

TEST(PieceFanOut, DestroyedUnfinishedItDropsWhatWaits) {
  std::atomic<int> seen{0};
  {
    TPieceFanOut fan({[&](std::string_view) { ++seen; }});
    for (std::size_t n = 0; n < 3; ++n) fan.Put(PieceNumber(n));
  }
  EXPECT_LE(seen.load(), 3);
}

}  // namespace
