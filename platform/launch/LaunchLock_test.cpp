#include "platform/launch/LaunchLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/launch/Launch.h"
#include "platform/launch/LaunchTestDir.h"
#include "platform/sysutils/TestSystem.h"

namespace fs = std::filesystem;

namespace {

class LaunchLockTest : public testing::Test {
 protected:
  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A batch file that runs until the file "go" appears.
  static void WriteWaitingScript() {
    Write("wait.bat",
          ScriptFor("while [ ! -e go ]; do sleep 0.02; done\n",
                    "@echo off\r\n:wait\r\nif not exist go (ping -n 1 127.0.0.1 >nul\r\n"
                    "goto wait)\r\n"));
  }
  static TLockResult TakeOnce(const std::string& path) {
    TLaunchLock other;
    return other.Take(path);
  }

  const LaunchTestDir work{"kelvaro_launchlock_"};
  const std::string lockPath = (work.Path() / "PLUDAT.lock").string();
};

}  // namespace

TEST_F(LaunchLockTest, OneHolderAtATimeInThisProcessTooWithItsNote) {
  TLaunchLock lock;
  ASSERT_EQ(lock.Take(lockPath, "2026-12-23T10:15:00+03:00"), TLockResult::Taken);
  EXPECT_TRUE(lock.Taken());
  EXPECT_EQ(TakeOnce(lockPath), TLockResult::Held);
  EXPECT_EQ(TLaunchLock::ReadNote(lockPath), "2026-12-23T10:15:00+03:00");
  lock.Release();
  EXPECT_FALSE(lock.Taken());
  EXPECT_EQ(TakeOnce(lockPath), TLockResult::Taken);
  // A new holder's note replaces the old one whole.
  ASSERT_EQ(lock.Take(lockPath, "short"), TLockResult::Taken);
  EXPECT_EQ(TLaunchLock::ReadNote(lockPath), "short");
}

TEST_F(LaunchLockTest, AFolderThatIsNoLockFileFailsWithTheSystemsReason) {
  fs::create_directory(lockPath);
  TLaunchLock lock;
  EXPECT_EQ(lock.Take(lockPath), TLockResult::Failed);
  EXPECT_NE(lock.Error(), 0);
  EXPECT_FALSE(lock.Taken());
  EXPECT_EQ(TLaunchLock::ReadNote(lockPath), "");
}

// A lock file's note is written only into a file of its own: a symbolic link or a second
// name of another file in its place (as root, a link to any file) never has that file cut.
TEST_F(LaunchLockTest, ALinkInTheLockFilesPlaceNeverHasItsTargetCut) {
  SKIP_ON_WINDOWS("a symbolic link needs a right that the test's account may not have");
  const fs::path target = work.Path() / "precious";
  Write(target, "keep me");
  fs::create_symlink(target, lockPath);
  TLaunchLock lock;
  EXPECT_EQ(lock.Take(lockPath, "note"), TLockResult::Failed);
  EXPECT_FALSE(lock.Taken());
  fs::remove(lockPath);
  fs::create_hard_link(target, lockPath);
  EXPECT_EQ(lock.Take(lockPath, "note"), TLockResult::Taken);
  lock.Release();
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

// The watcher of the batch file holds the lock while it runs: after the watch is given up
// too, and it lets go before its end can be learnt.
TEST_F(LaunchLockTest, AWatchedLaunchHoldsTheLockUntilItsBatchFileEnds) {
  WriteWaitingScript();
  std::optional<TWatchedLaunch> launch;
  launch.emplace();
  TLaunchLock lock;
  ASSERT_EQ(lock.Take(lockPath, "first"), TLockResult::Taken);
  ASSERT_EQ(launch->Start("wait.bat", &lock), TLaunchResult::Started);
  EXPECT_FALSE(lock.Taken());  // handed over
  EXPECT_EQ(TakeOnce(lockPath), TLockResult::Held);
  launch.reset();  // the watch goes; the batch file and its hold stay
  EXPECT_EQ(TakeOnce(lockPath), TLockResult::Held);
  EXPECT_EQ(TLaunchLock::ReadNote(lockPath), "first");

  // Watched again, to learn its end: a second launch's own lock of the same file is refused.
  Write("go", "");
  TWatchedLaunch second;
  TLaunchLock secondLock;
  ASSERT_EQ(secondLock.Take(lockPath + ".other"), TLockResult::Taken);
  ASSERT_EQ(second.Start("wait.bat", &secondLock), TLaunchResult::Started);
  ASSERT_TRUE(second.Wait(30000));
  EXPECT_EQ(TakeOnce(lockPath + ".other"), TLockResult::Taken);  // free once the end is known
  // The unwatched one lets go by itself when it ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (TakeOnce(lockPath) != TLockResult::Taken) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the lock outlived its batch file";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(LaunchLockTest, AStartThatFailsLeavesTheLockWithTheCaller) {
  TWatchedLaunch launch;
  TLaunchLock lock;
  ASSERT_EQ(lock.Take(lockPath), TLockResult::Taken);
  EXPECT_EQ(launch.Start("missing.bat", &lock), TLaunchResult::NotFound);
  EXPECT_TRUE(lock.Taken());
  EXPECT_EQ(TakeOnce(lockPath), TLockResult::Held);
}
