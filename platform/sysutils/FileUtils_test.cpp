#include "platform/sysutils/FileUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sysutils/TestSystem.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// A name of this process's own in the temporary folder: the same test may run at once in
// another build on this machine.
std::filesystem::path OwnTemp(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

}  // namespace

TEST(FileUtils, FileExistsIsFalseForDirectoriesAndMissingFiles) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto file = OwnTemp("kelvaro_fileexists_probe");
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file.string()));
  EXPECT_FALSE(FileExists(dir.string()));
  EXPECT_FALSE(FileExists((dir / "no_such_kelvaro_file").string()));
  EXPECT_FALSE(FileExists(""));
  std::filesystem::remove(file);
}

TEST(FileUtils, ExpandFileNameIsAbsoluteFromTheCurrentDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(ExpandFileName("a/../PLU.CSV"), cwd + (kWindows ? "\\" : "/") + "PLU.CSV");
  if (kWindows) {
    EXPECT_EQ(ExpandFileName("C:/x/./y"), "C:\\x\\y");
  } else {
    EXPECT_EQ(ExpandFileName("/x/./y"), "/x/y");
  }
}

TEST(FileUtils, ExtractFilePathEndsAtTheSystemsSeparators) {
  const struct {
    const char* name;
    const char* posix;
    const char* windows;
  } cases[] = {
      {"/x/y/PLU.CSV", "/x/y/", "/x/y/"},
      {"PLU.CSV", "", ""},
      {"C:\\x\\PLU.CSV", "", "C:\\x\\"},
      {"C:\\x/y\\PLU.CSV", "C:\\x/", "C:\\x/y\\"},
      {"C:PLU.CSV", "", "C:"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractFilePath(c.name), kWindows ? c.windows : c.posix) << "name: " << c.name;
}

TEST(FileUtils, ProgramFileNameNamesThisTest) {
  const std::string name = ProgramFileName();
  EXPECT_NE(name.find("sysutils_test"), std::string::npos);
  EXPECT_EQ(ExtractFilePath(name) + (kWindows ? "sysutils_test.exe" : "sysutils_test"), name);
}

TEST(FileUtils, SysErrorMessageIsTheSystemsTextWithoutItsEnd) {
  if (!kWindows) {
    // The C library's text, in the language of the process's locale (so no fixed words here).
    EXPECT_EQ(SysErrorMessage(ENOENT), std::strerror(ENOENT));
    EXPECT_NE(SysErrorMessage(ENOENT), SysErrorMessage(EACCES));
    return;
  }
  // Windows words its texts in the user's language and ends them in ".\r\n"; the messages
  // that quote one add their own end.
  const std::string text = SysErrorMessage(2);  // ERROR_FILE_NOT_FOUND
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_FALSE(text.ends_with(".")) << text;
  EXPECT_EQ(SysErrorMessage(0x2FFFFFFF), "error 805306367");  // a code without a text
  // A file error says what it is even where the system has no text for it (Wine has none for
  // ERROR_DIRECTORY_NOT_SUPPORTED): then in the C runtime's words.
  EXPECT_NE(SysErrorMessage(336), "error 336");
}

TEST(FileUtils, DirectoryIsWritableOnlyForAnExistingDirectory) {
  const auto dir = OwnTemp("kelvaro_writable_probe");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  EXPECT_TRUE(DirectoryIsWritable(dir.string()));
  EXPECT_FALSE(DirectoryIsWritable((dir / "file").string()));
  EXPECT_FALSE(DirectoryIsWritable((dir / "missing").string()));
  EXPECT_FALSE(DirectoryIsWritable(""));
  // Where the answer takes a trial file (Windows), none is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove_all(dir);
}

TEST(FileUtils, ForceDirectoriesMakesEveryMissingLevel) {
  const auto dir = OwnTemp("kelvaro_force_probe");
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(ForceDirectories((dir / "a" / "b").string() + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
  EXPECT_TRUE(ForceDirectories((dir / "a").string()));  // there already
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(ForceDirectories((dir / "file").string()));
  EXPECT_FALSE(ForceDirectories((dir / "file" / "below").string()));
  std::filesystem::remove_all(dir);
}
