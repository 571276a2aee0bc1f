#include "platform/sysutils/FileUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

TEST(FileUtils, FileExistsIsFalseForDirectoriesAndMissingFiles) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto file = dir / "kelvaro_fileexists_probe";
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file.string()));
  EXPECT_FALSE(FileExists(dir.string()));
  EXPECT_FALSE(FileExists((dir / "no_such_kelvaro_file").string()));
  EXPECT_FALSE(FileExists(""));
  std::filesystem::remove(file);
}

TEST(FileUtils, ExpandFileNameIsAbsoluteFromTheCurrentDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(ExpandFileName("a/../PLU.CSV"), cwd + "/PLU.CSV");
  EXPECT_EQ(ExpandFileName("/x/./y"), "/x/y");
}

TEST(FileUtils, ProgramFileNameNamesThisTest) {
  const std::string name = ProgramFileName();
  EXPECT_NE(name.find("sysutils_test"), std::string::npos);
  EXPECT_EQ(ExtractFilePath(name) + "sysutils_test", name);
  EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
}

TEST(FileUtils, DirectoryIsWritableOnlyForAnExistingDirectory) {
  const auto dir = std::filesystem::temp_directory_path() / "kelvaro_writable_probe";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  EXPECT_TRUE(DirectoryIsWritable(dir.string()));
  EXPECT_FALSE(DirectoryIsWritable((dir / "file").string()));
  EXPECT_FALSE(DirectoryIsWritable((dir / "missing").string()));
  EXPECT_FALSE(DirectoryIsWritable(""));
  std::filesystem::remove_all(dir);
}

TEST(FileUtils, ForceDirectoriesMakesEveryMissingLevel) {
  const auto dir = std::filesystem::temp_directory_path() / "kelvaro_force_probe";
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(ForceDirectories((dir / "a" / "b").string() + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
  EXPECT_TRUE(ForceDirectories((dir / "a").string()));  // there already
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(ForceDirectories((dir / "file").string()));
  EXPECT_FALSE(ForceDirectories((dir / "file" / "below").string()));
  std::filesystem::remove_all(dir);
}
