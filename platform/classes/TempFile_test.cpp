#include "platform/classes/TempFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"

namespace fs = std::filesystem;

TEST(TempFile, AFreshPrivateFileInTheTemporaryFolderThatGoesWithTheObject) {
  const TempDir dir;
  const TemporaryFilesIn temp(dir.Dir());
  std::string path;
  {
    TTempFile a("kelvaro-x-"), b("kelvaro-x-");
    path = a.Path();
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(fs::path(a.Name()).parent_path(), dir.Dir());
    EXPECT_EQ(fs::path(a.Name()).filename().string().rfind("kelvaro-x-", 0), 0u);
    // On Linux it has no name at all: a process killed now leaves nothing in the folder (on
    // Windows the system removes it with its last handle).
    if (!kWindows) EXPECT_TRUE(fs::is_empty(dir.Dir()));
    a.Write("1,ELMA");
    a.Write("\r\n");
    a.Close();
    EXPECT_EQ(ReadFileBytes(path), "1,ELMA\r\n");
    EXPECT_EQ(ReadFileBytes(path), "1,ELMA\r\n") << "read a second time";
    // Others may not read what passes through it (on Windows the user's profile keeps them
    // out of the folder).
    if (!kWindows) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(dir.Dir()));
}

TEST(TempFile, AFolderThatCannotTakeItRaisesTheCreateError) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  const TempDir dir;
  const TemporaryFilesIn temp(dir.Dir());
  const ReadOnlyDirectory readOnly(dir.Dir());
  const std::string error = ErrorOf([] { TTempFile file("kelvaro-x-"); });
  EXPECT_EQ(error, "Cannot create file \"" + (dir.Dir() / "kelvaro-x-XXXXXX").string() +
                       "\". " + FaultText(TFault::AccessDenied));
}
