#include "platform/classes/FileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/classes/TestFiles.h"

namespace fs = std::filesystem;

namespace {

class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kelvaro_fs_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  int FilesIn() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  fs::path dir;
};

}  // namespace

TEST_F(FileStreamTest, OpenErrorNamesFullPathAndReason) {
  const auto missing = dir / "nope.csv";
  try {
    ReadFileBytes(missing.string());
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + missing.string() + "\". No such file or directory");
  }
}

TEST_F(FileStreamTest, ReplacesContentAndKeepsPermissionBits) {
  const auto target = dir / "out";
  std::ofstream(target) << "old content";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileBytes(target.string(), "new");
  EXPECT_EQ(ReadFileBytes(target.string()), "new");
  if (!kWindows) {  // whose files have no such bits, only the read-only mark
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, CreateErrorLeavesNoTrace) {
  const auto target = dir / "missing_dir" / "PLUDAT";
  try {
    WriteFileBytes(target.string(), "x");
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + target.string() + "\". No such file or directory");
  }
  EXPECT_EQ(FilesIn(), 0);
}

TEST_F(FileStreamTest, WriteErrorKeepsTheOldFileExactly) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  try {
    const FileSizeLimit fullDisk(1000);
    WriteFileBytes(target.string(), std::string(5000, 'x'));
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  EXPECT_EQ(ReadFileBytes(target.string()), "old");
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, WritesThroughALinkToItsFile) {
  SKIP_ON_WINDOWS("its symbolic links need rights that a shop's user lacks, and Wine makes none");
  const auto real = dir / "real";
  const auto link = dir / "link";
  std::ofstream(real) << "old";
  fs::create_symlink(real, link);
  WriteFileBytes(link.string(), "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real.string()), "new");
}
