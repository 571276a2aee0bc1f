#include "platform/launch/Launch.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/classes/TestFiles.h"
#include "platform/launch/LaunchTestDir.h"
#include "platform/sysutils/Environment.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a directory of its own, made current, with PATH holding dir/path first.
class LaunchTest : public testing::Test {
 protected:
  static void WriteScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << body;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits for a file that a detached script writes (generous: a loaded machine is slow).
  static bool AppearsSoon(const fs::path& path) {
    for (int i = 0; i < 400 && !fs::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(path);
  }

  const LaunchTestDir work{"kelvaro_launch_"};
  const fs::path dir = work.Path();
};

}  // namespace

TEST_F(LaunchTest, RunsDetachedInTheCurrentDirectoryAndLeavesNoChildProcess) {
  // The script cannot finish before the test creates "go": a launch that waited would return
  // only after the script's own time-out, with "ran" already written.
  // cmd.exe has no sleep here (Wine's lacks timeout.exe): its loop counts instead.
  WriteScript(dir / "gonder.bat",
              ScriptFor("n=0\n"
                        "while [ ! -e go ] && [ $n -lt 200 ]; do sleep 0.1; n=$((n+1)); done\n"
                        "pwd > ran.tmp && mv ran.tmp ran\n",
                        "@echo off\r\n"
                        "set n=0\r\n"
                        ":wait\r\n"
                        "set /a n+=1\r\n"
                        "if not exist go if %n% lss 200000 goto wait\r\n"
                        "cd > ran.tmp\r\n"
                        "move ran.tmp ran > nul\r\n"));
  ASSERT_EQ(WinExec("gonder.bat"), TLaunchResult::Started);
  EXPECT_FALSE(fs::exists(dir / "ran")) << "the launch waited for the script";

#ifndef _WIN32
  // Neither the middle process nor the script is a child of ours: nothing to reap, ever.
  // (Windows keeps no children to reap: the launch closes the process's handles at once.)
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
#endif

  std::ofstream(dir / "go").close();
  ASSERT_TRUE(AppearsSoon(dir / "ran"));
  EXPECT_EQ(ReadText(dir / "ran"), dir.string() + (kWindows ? "\r\n" : "\n"));
}

TEST_F(LaunchTest, FindsTheBatchFileInTheCurrentDirectoryBeforePath) {
  WriteScript(dir / "path" / "gonder.bat", "true\n");
  EXPECT_EQ(FindBatchFile("gonder.bat"), (dir / "path" / "gonder.bat").string());

  WriteScript(dir / "gonder.bat", "true\n");
  EXPECT_EQ(FindBatchFile("gonder.bat"), (dir / "gonder.bat").string());
}

TEST_F(LaunchTest, SkipsDirectoriesAndEmptyPathEntriesMeanTheCurrentDirectory) {
  fs::create_directory(dir / "path" / "gonder.bat");
  EXPECT_EQ(FindBatchFile("gonder.bat"), "");

  fs::create_directory(dir / "sub");
  WriteScript(dir / "sub" / "gonder.bat", "true\n");
  fs::current_path(dir / "sub");
  SetEnv("PATH", (dir / "path").string() + (kWindows ? ";;C:\\nonexistent" : "::/nonexistent"));
  EXPECT_EQ(FindBatchFile("gonder.bat"), (dir / "sub" / "gonder.bat").string());
}

TEST_F(LaunchTest, NameWithADirectoryIsTakenAsItStands) {
  fs::create_directory(dir / "sub");
  WriteScript(dir / "sub" / "send.sh", "true\n");
  EXPECT_EQ(FindBatchFile("sub/send.sh"), (dir / "sub" / "send.sh").string());
  WriteScript(dir / "path" / "other.sh", "true\n");
  EXPECT_EQ(FindBatchFile("sub/other.sh"), "");
}

TEST_F(LaunchTest, MissingBatchFileIsNotFound) {
  EXPECT_EQ(WinExec("gonder.bat"), TLaunchResult::NotFound);
  EXPECT_EQ(WinExec(""), TLaunchResult::NotFound);
}

TEST_F(LaunchTest, UnreadableBatchFileCannotStart) {
  WriteScript(dir / "gonder.bat", "true\n");
  const UnreadableFile locked(dir / "gonder.bat");
  EXPECT_EQ(WinExec("gonder.bat"), TLaunchResult::CannotStart);
}
