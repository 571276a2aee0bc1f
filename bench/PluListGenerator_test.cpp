/*
 * Checks the generated list from two sides: as records read back through the dataset, and as raw
 * text compared between different options. The first test writes a file in the fixture's
 * directory, while the second builds its lists in memory with Lines and needs no file.
 */
#include "bench/PluListGenerator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/StringList.h"
#include "plu/PluList.h"

namespace fs = std::filesystem;

namespace {

class PluListGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's directories.
    dir =
        fs::temp_directory_path() / ("kelvaro_plugen_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// The same lines that WritePluList would write, joined in one string.
std::string Lines(const TPluListOptions& options) {
  std::string out;
  for (std::int64_t i = 0; i < options.Lines; ++i) AppendPluLine(out, i, options);
  return out;
}

}  // namespace

// Read as the window reads it, the list has the columns the export relies on.
TEST_F(PluListGeneratorTest, ListReadsAsTwentyOneColumnsOfPluData) {
  TPluListOptions options;
  options.Lines = 3000;
  const std::string path = (dir / "PLU.CSV").string();
  const std::uint64_t written = WritePluList(path, options);
  EXPECT_EQ(written, fs::file_size(path));

  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(path);
  list.Open();
  EXPECT_EQ(list.RecordCount(), 3000);
  EXPECT_EQ(list.FieldDefs().Count(), 21);
  int quoted = 0, longNames = 0, turkish = 0;
  // The loop starts at the record where Open leaves the list, which must be the first, as n starts
  // at 1.
  for (int n = 1; !list.Eof(); ++n, list.Next()) {
    const std::string name = fields.Name.AsString();
    ASSERT_EQ(fields.Sequence.AsString(), std::to_string(n));
    // The code is 1000 plus the 0-based index, and the index is n - 1: record 1 has 1000.
    ASSERT_EQ(fields.Code.AsString(), std::to_string(999 + n));
    const std::string price = fields.Price.AsString();
    ASSERT_FALSE(price.empty());
    ASSERT_EQ(price.find_first_not_of("0123456789"), std::string::npos) << "price: " << price;
    ASSERT_TRUE(fields.Flag.AsString() == "0" || fields.Flag.AsString() == "1" ||
                fields.Flag.AsString() == "2");
    ASSERT_FALSE(name.empty());
    ASSERT_NE(name.front(), ' ');
    ASSERT_NE(name.back(), ' ');
    // A comma found here comes from a quoted name and shows that the reader did not split the
    // column at it. The comparison adds 0 or 1.
    quoted += name.find(',') != std::string::npos;
    longNames += name.size() > 17;
    turkish += std::any_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }
  // About 6 names in 100 are quoted, so some 180 of 3000 are expected; the bounds lie well below
  // the likely counts, so small changes to the words do not break them.
  EXPECT_GT(quoted, 50);
  EXPECT_GT(longNames, 300);
  EXPECT_GT(turkish, 300);
}

// The same seed gives the same bytes; the short list is the long one's beginning; the long
// line changes its own line only and is exactly as long as asked.
TEST_F(PluListGeneratorTest, FixedSeedPrefixAndLongLine) {
  TPluListOptions options;
  options.Lines = 200;
  const std::string list = Lines(options);
  EXPECT_EQ(Lines(options), list);
  TPluListOptions shorter = options;
  shorter.Lines = 20;
  // Holds because each line is seeded by its own index, not by the number of lines.
  EXPECT_EQ(list.substr(0, Lines(shorter).size()), Lines(shorter));
  TPluListOptions other = options;
  other.Seed += 1;
  EXPECT_NE(Lines(other), list);

  TPluListOptions withLong = options;
  withLong.LongLineAt = 100;
  TStringList plain, longer;
  plain.SetText(list);
  longer.SetText(Lines(withLong));
  // An assertion that stops the test, since the loop below reads 200 lines by index.
  ASSERT_EQ(longer.Count(), 200);
  for (int i = 0; i < 200; ++i) {
    if (i == 100)
      EXPECT_EQ(longer.Get(i).size(), 5000u);
    else
      EXPECT_EQ(longer.Get(i), plain.Get(i)) << "line " << i;
  }
  // The barcode stays the line's last column.
  const auto barcode = [](std::string_view line) { return line.substr(line.size() - 14); };
  // The last 14 bytes are the comma and the 13 digits, so this also shows that the padding went in
  // before them.
  EXPECT_EQ(barcode(longer.Get(100)), barcode(plain.Get(100)));
}
