/*
 * Checks that a code set gives back the right line for each code, whichever way the code is
 * stored. The tables of cases mix ascending numbers, which go to the sorted array, with late
 * numbers, leading zeros, letters and 19 digits, which go by text to the hash table. One test
 * covers first lines, one covers growth under shuffled codes, and the last covers replacing lines
 * with Put and reading them back with LineOf. Lines are index + 1 throughout, because 0 means that
 * a code is new.
 */
#include "plu/CodeSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

TEST(CodeSet, FindsTheFirstLineOfEveryRepeatInAnyOrder) {
  const struct {
    const char* what;
    std::vector<std::string> codes;
    std::vector<int> firstLines;  // per code: FirstLineOrAdd with line = its index + 1
  } cases[] = {
      {"ascending", {"1", "2", "10"}, {0, 0, 0}},
      {"repeat of an ascending one", {"5", "7", "5"}, {0, 0, 1}},
      {"out of order, then repeated", {"5", "3", "9", "3", "5"}, {0, 0, 0, 2, 1}},
      {"leading zero is another text", {"100", "0100", "0100", "100"}, {0, 0, 2, 1}},
      {"texts", {"A1", "a1", "A1"}, {0, 0, 1}},
      {"19 digits go by text", {"1234567890123456789", "2", "1234567890123456789"}, {0, 0, 1}},
      {"zero", {"0", "00", "0"}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    TCodeSet set;
    std::vector<int> got;
    for (std::size_t i = 0; i < c.codes.size(); ++i)
      got.push_back(set.FirstLineOrAdd(c.codes[i], static_cast<int>(i) + 1));
    EXPECT_EQ(got, c.firstLines) << c.what;
  }
}

// Enough codes out of order to make the table grow several times.
TEST(CodeSet, ShuffledCodesAreAllFoundAgain) {
  std::vector<int> values(20000);
  for (int i = 0; i < 20000; ++i) values[static_cast<std::size_t>(i)] = i;
  // The fixed seed keeps the order the same from run to run, so a failure can be repeated. In
  // shuffled order few numbers are above all before them, so nearly all 20000 go to the table.
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  TCodeSet set;
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(set.FirstLineOrAdd(std::to_string(values[i]), static_cast<int>(i) + 1), 0);
  EXPECT_EQ(set.Size(), values.size());
  for (std::size_t i = 0; i < values.size(); i += 997)
    EXPECT_EQ(set.FirstLineOrAdd(std::to_string(values[i]), 99999), static_cast<int>(i) + 1);
}

TEST(CodeSet, PutKeepsTheLastLineOfEachCodeAndLineOfFindsIt) {
  const struct {
    const char* what;
    std::vector<std::string> codes;                  // Put with line = its index + 1
    std::vector<std::pair<std::string, int>> lines;  // LineOf afterwards
  } cases[] = {
      {"ascending", {"1", "2", "10"}, {{"1", 1}, {"2", 2}, {"10", 3}, {"3", 0}, {"11", 0}}},
      {"repeat of an ascending one", {"5", "7", "5"}, {{"5", 3}, {"7", 2}}},
      {"out of order, then repeated", {"5", "3", "9", "3", "5"}, {{"5", 5}, {"3", 4}, {"9", 3}}},
      {"leading zero is another text", {"100", "0100", "0100"}, {{"100", 1}, {"0100", 3}}},
      {"texts", {"A1", "a1", "A1"}, {{"A1", 3}, {"a1", 2}, {"a", 0}}},
      {"19 digits go by text",
       {"1234567890123456789", "2", "1234567890123456789"},
       {{"1234567890123456789", 3}, {"2", 2}}},
      {"nothing put", {}, {{"1", 0}, {"A", 0}, {"", 0}}},
  };
  // Put with the key worked out beforehand (KeyOf) does the same.
  for (const bool keyed : {false, true})
    for (const auto& c : cases) {
      TCodeSet set;
      std::map<std::string, int> had;  // Put gives the line the code had before
      for (std::size_t i = 0; i < c.codes.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        const std::string& code = c.codes[i];
        // For a code not met before, had[code] inserts 0, which is what Put returns for a new one.
        // For 5, 7, 5 the expected returns are 0, 0, 1.
        EXPECT_EQ(keyed ? set.Put(code, TCodeSet::KeyOf(code), line) : set.Put(code, line),
                  had[code])
            << c.what << ": " << code << (keyed ? " (keyed)" : "");
        had[code] = line;
      }
      // Kept across the whole list, absent codes included, so a stale position must still lead to
      // the right line or to 0.
      std::size_t near = 0;  // LineOf from where the one before was found: the same lines
      for (const auto& [code, line] : c.lines) {
        EXPECT_EQ(set.LineOf(code), line) << c.what << ": " << code << (keyed ? " (keyed)" : "");
        EXPECT_EQ(set.LineOf(code, near), line) << c.what << ": " << code << " (near)";
      }
    }
}
