#include "platform/sysutils/ByteScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Blocks of every length up to 70 at every offset of a buffer, drawn from a few bytes so that
// the ones looked for come often, next to each other, at the ends and not at all; bytes above
// 127 too, which a signed comparison would get wrong.
std::vector<std::string> Blocks() {
  static const char kAlphabet[] = {'\r', '\n', '\0', ',', 'a', ' ', '\x80', '\xFF', '"'};
  std::uint64_t state = 42;
  std::vector<std::string> blocks;
  for (std::size_t length = 0; length <= 70; ++length)
    for (int draw = 0; draw < 40; ++draw) {
      std::string block;
      for (std::size_t i = 0; i < length; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        block += kAlphabet[(state >> 33) % (draw < 5 ? 3 : sizeof kAlphabet)];
      }
      blocks.push_back(block);
    }
  return blocks;
}

template <std::size_t N>
void HoldsTheVectorPathAgainstThePlainOne(const byte_scan::TByteSet<N>& set) {
  const auto plainHolds = [&](char c) { return set.Holds(c); };
  for (const std::string& block : Blocks()) {
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    for (std::size_t i = 0; i + 16 <= block.size(); ++i)
      ASSERT_EQ(set.Mask16(begin + i), set.Mask16Plain(begin + i)) << "block: " << block;
    for (const char* p = begin; p <= end; ++p) {
      ASSERT_EQ(set.Find(p, end), std::find_if(p, end, plainHolds)) << "block: " << block;
      ASSERT_EQ(set.Count(p, end), static_cast<std::size_t>(std::count_if(p, end, plainHolds)))
          << "block: " << block;
    }
    std::vector<std::size_t> offsets, expected;
    set.ForEach(begin, block.size(), [&](std::size_t at) {
      offsets.push_back(at);
      return true;
    });
    for (std::size_t i = 0; i < block.size(); ++i)
      if (plainHolds(block[i])) expected.push_back(i);
    ASSERT_EQ(offsets, expected) << "block: " << block;
    // Stopping: the calls end with the one that returns false.
    if (expected.size() > 1) {
      offsets.clear();
      set.ForEach(begin, block.size(), [&](std::size_t at) {
        offsets.push_back(at);
        return offsets.size() < 2;
      });
      ASSERT_EQ(offsets, std::vector<std::size_t>(expected.begin(), expected.begin() + 2));
    }
    // The repeated scan, from every start and then on past each find, as the split uses it.
    for (const char* start = begin; start <= end; ++start) {
      byte_scan::TRepeatedScan<N> scan(begin, end, set);
      for (const char* p = start;; ++p) {
        const char* found = scan.Next(p);
        ASSERT_EQ(found, std::find_if(p, end, plainHolds)) << "block: " << block;
        p = found;
        if (p == end) break;
      }
    }
  }
}

}  // namespace

TEST(ByteScan, EveryVectorStepGivesWhatThePlainLoopGives) {
  HoldsTheVectorPathAgainstThePlainOne(byte_scan::TByteSet(','));
  HoldsTheVectorPathAgainstThePlainOne(byte_scan::TByteSet('\0'));
  HoldsTheVectorPathAgainstThePlainOne(byte_scan::TByteSet('\xFF'));
  HoldsTheVectorPathAgainstThePlainOne(byte_scan::TByteSet('\r', '\n'));
  HoldsTheVectorPathAgainstThePlainOne(byte_scan::TByteSet('\r', '\n', '\0'));
}

TEST(ByteScan, StorePadded16KeepsTheValueAndBlanksTheRest) {
  const std::string from = "ABCDEFGHIJKLMNOPQRS";
  for (std::size_t n = 0; n < 16; ++n) {
    std::string vector(20, 'x'), plain(20, 'x');
    byte_scan::StorePadded16(vector.data(), from.data(), n);
    byte_scan::StorePadded16Plain(plain.data(), from.data(), n);
    EXPECT_EQ(vector, plain) << "n: " << n;
    EXPECT_EQ(vector, from.substr(0, n) + std::string(16 - n, ' ') + "xxxx") << "n: " << n;
  }
}
