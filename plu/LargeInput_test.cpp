// Inputs far from a shop's list: the program must answer them within bounded memory, with a
// clear error where it cannot go on, and never crash. Each case runs in a child process, whose
// peak memory is then known.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Opens the file as the window and kelvaro-cli do and writes PLUDAT from it beside it. Returns
// 0, or 2 after printing the error.
int ExportList(const std::string& csv, const std::string& pludat, std::string* error = nullptr) {
  TSdfDataSet list;
  SetUpPluList(list);
  list.SetFileName(csv);
  try {
    list.Open();
    WritePluDat(list, pludat);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}

TEST(LargeInputTest, AHundredMegabyteLineIsRefusedClearlyAndKeepsTheOldPluDat) {
  SKIP_ON_WINDOWS("without fork one piece of work's peak memory cannot be measured apart");
  TempDir dir;
  const std::string csv = dir.Write(
      "PLU.CSV", "1," + std::string(100'000'000, 'A') + ",KG,1001,,1250,1,1\r\n2,ELMA\r\n");
  const std::string pludat = dir.Write("PLUDAT", "old PLUDAT");
  const TChildRun run = RunInChild([&] {
    std::string error;
    if (ExportList(csv, pludat, &error) != 2) return 1;
    // Every one of the 21 fields is as wide as the longest line.
    return error.rfind("SdfDataSet1: Cannot allocate a record buffer of 2100000", 0) == 0 &&
                   error.find("the record is too wide") != std::string::npos
               ? 0
               : 1;
  });
  EXPECT_EQ(run.Status, 0);
  // The file's bytes once and its line list; no record buffer of 2.1 GB.
  if (kPeakMemoryIsTheProgramsOwn) {
    EXPECT_LT(run.PeakBytes, 400 * kMiB);
  }
  EXPECT_EQ(dir.Read("PLUDAT"), "old PLUDAT");
}

TEST(LargeInputTest, ABinaryFileIsExportedAsLinesWithoutFault) {
  SKIP_ON_WINDOWS("without fork one piece of work's peak memory cannot be measured apart");
  TempDir dir;
  std::mt19937 random(20261223);
  std::string bytes(4 * kMiB, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  for (std::size_t i = 0; i < bytes.size(); ++i)  // no NUL: the list ends at the first one
    if (bytes[i] == '\0') bytes[i] = static_cast<char>(1 + i % 255);
  const std::string csv = dir.Write("PLU.CSV", bytes);
  const TChildRun run = RunInChild([&] { return ExportList(csv, dir.Path("PLUDAT")); });
  EXPECT_EQ(run.Status, 0);
  if (kPeakMemoryIsTheProgramsOwn) {
    EXPECT_LT(run.PeakBytes, 400 * kMiB);
  }
  // Two lines a PLU, one PLU a line of the file (a line break about every 128 bytes).
  const std::string pludat = dir.Read("PLUDAT");
  std::size_t lineEnds = 0;
  for (std::size_t at = 0; (at = pludat.find("\r\n", at)) != std::string::npos; at += 2) ++lineEnds;
  EXPECT_EQ(lineEnds % 2, 0u);
  EXPECT_GT(lineEnds, 2 * bytes.size() / 1024);
  EXPECT_EQ(pludat.rfind("WHF", 0), 0u);
  EXPECT_EQ(dir.Read("PLU.CSV"), bytes);
}

TEST(LargeInputTest, TenMillionEmptyLinesOpenAndReachTheEndWithinBoundedMemory) {
  SKIP_ON_WINDOWS("without fork one piece of work's peak memory cannot be measured apart");
  TempDir dir;
  constexpr int kLines = 10'000'000;
  std::string bytes;
  bytes.reserve(2 * kLines);
  for (int i = 0; i < kLines; ++i) bytes += "\r\n";
  const std::string csv = dir.Write("PLU.CSV", bytes);
  bytes = {};
  const TChildRun run = RunInChild([&] {
    TSdfDataSet list;
    const TPluListFields fields = SetUpPluList(list);
    list.SetFileName(csv);
    list.Open();
    list.Last();
    const bool ok = list.RecordCount() == kLines && list.RecNo() == kLines &&
                    fields.Name.AsString().empty() && list.Eof();
    list.First();
    return ok && list.RecNo() == 1 ? 0 : 1;
  });
  EXPECT_EQ(run.Status, 0);
  // The file's 20 MB and a 16-byte entry a line, with room for the runtime.
  if (kPeakMemoryIsTheProgramsOwn) {
    EXPECT_LT(run.PeakBytes, 20 * kMiB + 16u * kLines + 96 * kMiB);
  }
}

}  // namespace
