// For tests of starting batch files: a temporary directory of the test's own, made current,
// with PATH holding its "path" subdirectory first and then only the system's directories
// (on Windows those that hold cmd.exe).
// Everything is put back when it goes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sysutils/Environment.h"
#include "platform/sysutils/TestSystem.h"

class LaunchTestDir {
 public:
  explicit LaunchTestDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    FDir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir / "path");
    FDir = fs::canonical(FDir);
    FOldCwd = fs::current_path();
    fs::current_path(FDir);
    if (const char* p = std::getenv("PATH")) FOldPath = p;
    SetEnv("PATH", (FDir / "path").string() + (kWindows ? ";C:\\windows\\system32;C:\\windows"
                                                          : ":/usr/bin:/bin"));
  }
  ~LaunchTestDir() {
    SetEnv("PATH", FOldPath);
    std::filesystem::current_path(FOldCwd);
    RemoveTestFolder(FDir);
  }
  LaunchTestDir(const LaunchTestDir&) = delete;
  LaunchTestDir& operator=(const LaunchTestDir&) = delete;

  const std::filesystem::path& Path() const { return FDir; }

 private:
  std::filesystem::path FDir, FOldCwd;
  std::string FOldPath;
};
