#include "platform/classes/AppendFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/classes/TestFiles.h"

namespace fs = std::filesystem;

TEST(AppendFile, AppendsAfterWhatIsThereAndKeepsATornPieceApart) {
  const TempDir temp;
  const std::string path = temp.Path("journal");
  EXPECT_EQ(AppendRecord(path, "one\n"), 0);  // creates the file
  EXPECT_EQ(AppendRecord(path, "two\n"), 0);
  EXPECT_EQ(temp.Read("journal"), "one\ntwo\n");
  // A record that a crash cut short has no line end: the next one must not run into it.
  temp.Write("journal", "one\ntw");
  EXPECT_EQ(AppendRecord(path, "three\n"), 0);
  EXPECT_EQ(temp.Read("journal"), "one\ntw\nthree\n");
}

TEST(AppendFile, AFullDiskLeavesTheFileAsItWas) {
  SKIP_ON_WINDOWS("no file-size limit to stand in for a full disk");
  const TempDir temp;
  const std::string path = temp.Path("journal");
  const std::string before = std::string(900, 'a') + "\n";
  temp.Write("journal", before);
  {
    // Room for part of the record only: the system takes what fits, then refuses the rest.
    const FileSizeLimit fullDisk(1000);
    EXPECT_EQ(AppendRecord(path, std::string(300, 'b') + "\n"), EFBIG);
  }
  EXPECT_EQ(temp.Read("journal"), before);
  EXPECT_EQ(AppendRecord(path, "next\n"), 0);
  EXPECT_EQ(temp.Read("journal"), before + "next\n");
}

TEST(AppendFile, AFileThatCannotBeMadeGivesTheSystemsError) {
  const TempDir temp;
  EXPECT_EQ(AppendRecord(temp.Path("missing/journal"), "x\n"), FaultCode(TFault::NoSuchFolder));
  if (!kWindows) {  // Windows has no folder that a test can make read-only
    const ReadOnlyDirectory readOnly(temp.Dir());
    EXPECT_EQ(AppendRecord(temp.Path("journal"), "x\n"), EACCES);
  }
  EXPECT_FALSE(fs::exists(temp.Path("journal")));
  EXPECT_NE(AppendRecord(temp.Path(""), "x\n"), 0);  // a directory
}

TEST(AppendFile, AppendersAtTheSameTimeNeverMixTheirRecords) {
  const TempDir temp;
  const std::string path = temp.Path("journal");
  constexpr int kWriters = 4, kRecords = 40, kBytes = 5000;
  const auto write = [&](int w) {
    const std::string record = std::string(kBytes, static_cast<char>('a' + w)) + "\n";
    int failures = 0;
    for (int r = 0; r < kRecords; ++r) failures += AppendRecord(path, record) != 0;
    return failures;
  };
#ifdef _WIN32
  // Windows has no fork: threads, each append with a handle of its own, contend as processes.
  std::vector<int> failures(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) writers.emplace_back([&, w] { failures[w] = write(w); });
  for (auto& writer : writers) writer.join();
  for (const int f : failures) EXPECT_EQ(f, 0);
#else
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(write(w));
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
#endif
  std::istringstream lines(temp.Read("journal"));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.size(), static_cast<std::size_t>(kBytes)) << "line " << count;
    EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "line " << count;
  }
  EXPECT_EQ(count, kWriters * kRecords);
}
