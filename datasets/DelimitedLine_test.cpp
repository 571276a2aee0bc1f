// The split and the value rule on their own: against a plain reading of the line format, one
// character at a time, on lines long enough for every 16-byte step and its edges.
#include "datasets/DelimitedLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The delimited line format read character by character, as its rules are written.
std::vector<std::string> ReadPlainly(const std::string& line, char delimiter, std::size_t fields) {
  std::vector<std::string> values;
  std::size_t p = 0;
  const std::size_t end = line.size();
  const auto skipped = [](char c) { return c >= 1 && c <= 32; };
  while (values.size() < fields) {
    while (p < end && skipped(line[p])) ++p;
    if (p == end) break;
    if (line[p] == '"') {
      std::size_t q = p + 1;
      while (q < end && !(line[q] == '"' && (q + 1 == end || line[q + 1] == delimiter ||
                                             line[q + 1] == '\r' || line[q + 1] == '\n')))
        ++q;
      if (q == end) {
        values.push_back(line.substr(p));
        break;
      }
      values.push_back(line.substr(p + 1, q - p - 1));
      p = q;
      while (p < end && line[p] != delimiter) ++p;
    } else {
      std::size_t q = p;
      while (q < end && line[q] != delimiter) ++q;
      values.push_back(line.substr(p, q - p));
      p = q;
    }
    if (p == end) break;
    ++p;
  }
  return values;
}

std::vector<std::string> Split(std::string_view line, char delimiter, std::size_t fields) {
  std::vector<std::string> values;
  const std::size_t reached =
      SplitDelimitedLine(line, delimiter, fields, [&](std::size_t f, std::string_view value) {
        EXPECT_EQ(f, values.size());
        values.emplace_back(value);
      });
  EXPECT_EQ(reached, values.size());
  return values;
}

TEST(DelimitedLine, SplitsAsTheLineFormatReadsOnAnyLine) {
  // Lines from a few characters that matter, of every length up to a few 16-byte steps; the
  // line is copied into a block of its own so that no read past it goes unnoticed (ASan).
  const char alphabet[] = {'a', 'b', ',', ',', ';', '"', '"', ' ', '\t', '\x01', '\r', '\n', 'x'};
  std::uint64_t state = 1;
  for (int n = 0; n < 20000; ++n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t length = (state >> 33) % 70;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      line += alphabet[(state >> 33) % sizeof alphabet];
    }
    const std::vector<char> block(line.begin(), line.end());
    const std::string_view exact(block.data(), block.size());
    for (const char delimiter : {',', ';', '\t'}) {
      for (const std::size_t fields : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        ASSERT_EQ(Split(exact, delimiter, fields), ReadPlainly(line, delimiter, fields))
            << testing::PrintToString(line) << " by " << testing::PrintToString(delimiter) << ", "
            << fields << " fields";
      }
    }
  }
}

TEST(DelimitedLine, FieldTextStopsAtItsLimitAndTheFirstZeroByte) {
  struct Case {
    std::string slot;
    std::size_t limit;
    bool trimSpace;
    std::string text;
  } const cases[] = {
      {"abc   ", 6, true, "abc"},
      {"abc   ", 6, false, "abc   "},
      {"  abc\t ", 7, true, "  abc\t"},  // only trailing blanks go
      {"      ", 6, true, ""},
      {"abcdef", 3, true, "abc"},
      {std::string("ab\0cd", 5), 5, false, "ab"},
      {std::string(20, 'x') + std::string(" \0yyy", 5), 25, true, std::string(20, 'x')},
      {std::string(40, 'x') + '\0', 41, false, std::string(40, 'x')},
      {std::string(40, 'x') + '\0', 17, false, std::string(17, 'x')},
      {std::string(33, ' ') + "z", 34, true, std::string(33, ' ') + "z"},
      {"", 0, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldText(c.slot.data(), c.limit, c.trimSpace), c.text)
        << testing::PrintToString(c.slot) << ", limit " << c.limit;
    // Inside a longer text (a value in its line), whatever follows the slot and wherever the
    // text ends after it: the same text, though the bytes after the slot are read.
    for (const char after : {'x', ' ', '\0'}) {
      for (std::size_t more : {0, 1, 15, 16, 17, 40}) {
        const std::string text = c.slot + std::string(more, after);
        EXPECT_EQ(FieldTextWithin(text.data(), c.limit, c.trimSpace, text.data() + text.size()),
                  c.text)
            << testing::PrintToString(c.slot) << ", limit " << c.limit << ", followed by "
            << more << " of " << int(after);
      }
    }
  }
}

}  // namespace
