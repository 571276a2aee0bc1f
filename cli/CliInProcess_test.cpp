// The command line run in this process, where its streams can be made to fail or never end
// and its memory be bounded.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <sstream>
#include <streambuf>

#include "cli/Cli.h"
#include "platform/classes/TestFiles.h"

namespace fs = std::filesystem;

// GCC says so by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define KELVARO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVARO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A stream that never ends: the same block over and over.
class TEndless : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(FBlock, FBlock, FBlock + sizeof FBlock);
    return traits_type::to_int_type(FBlock[0]);
  }

 private:
  char FBlock[4096] = {'1', ','};
};

// Refuses every byte.
class TFull : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

}  // namespace

TEST(CliInProcess, AnEndlessStandardInputIsRefusedWithinBoundedMemory) {
  SKIP_ON_WINDOWS("no fork, to measure a child's memory");
  const TempDir dir;
  const TemporaryFilesIn temp(dir.Dir());
  constexpr std::uint64_t kLimit = 256 * kMiB;
  const TChildRun run = RunInChild([&] {
    TEndless endless;
    std::istream in(&endless);
    std::ostringstream out, err;
    const int status = RunCli({"check", "-"}, in, out, err, kLimit);
    std::fprintf(stderr, "%s", err.str().c_str());
    return status == 4 && out.str().empty() &&
                   err.str() ==
                       "kelvaro-cli: standard input gives more than 256 MiB: no PLU list is "
                       "that large\n"
               ? 0
               : 1;
  });
  EXPECT_EQ(run.Status, 0);
  // It went to the disk a block at a time, never whole into memory.
  EXPECT_LT(run.PeakBytes, kLimit / 2) << run.PeakBytes / kMiB << " MiB";
  EXPECT_TRUE(fs::is_empty(dir.Dir()));  // and the copy is gone
}

TEST(CliInProcess, AListTooLargeForTheMemoryIsSaidSoInWords) {
#if defined(KELVARO_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit here allows";
#elif defined(_WIN32)
  SKIP_ON_WINDOWS("no fork, and no limit on a process's memory");
#else
  const TempDir dir;
  // Sparse: 300 MB that take no room, under the list's limit, over the memory's.
  const std::string csv = dir.Write("PLU.CSV", "");
  fs::resize_file(csv, 300 * kMiB);
  const TChildRun run = RunInChild([&] {
    const rlimit memory{256 * kMiB, 256 * kMiB};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) return 3;
    std::istringstream in;
    std::ostringstream out, err;
    const int status = RunCli({"show", csv}, in, out, err);
    std::fprintf(stderr, "%s", err.str().c_str());
    return status == 4 && err.str() == "kelvaro-cli: not enough memory for the list\n" ? 0 : 1;
  });
  EXPECT_EQ(run.Status, 0);
#endif
}

// Also when the stream fails before the end, in the middle of a long report.
TEST(CliInProcess, AReportThatCannotBeWrittenFailsWhateverTheListHeld) {
  const TempDir dir;
  std::string csv;
  for (int line = 1; line <= 5000; ++line) csv += "1,,KG,,,,1,1\r\n";
  const std::string path = dir.Write("PLU.CSV", csv);
  TFull full;
  std::ostream out(&full);
  std::istringstream in;
  std::ostringstream err;
  EXPECT_EQ(RunCli({"check", path}, in, out, err), 5);
  EXPECT_EQ(err.str(), "kelvaro-cli: the output cannot be written\n");
}
