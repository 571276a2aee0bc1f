// What the window tests share: a temporary working directory with its own settings file, the
// message boxes caught instead of shown, and the C locale (LC_ALL) unless a test asks for
// another.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/widgets/Application.h"

struct TShownBox {
  QString Title, Text;
  QMessageBox::Icon Icon;
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("kelvaro_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ini = (dir / "Ayarlar.ini").string();
    if (const char* lcAll = ::getenv("LC_ALL")) oldLcAll = lcAll;
    ::setenv("LC_ALL", "C", 1);
    Application().RunMessageBox = [this](QMessageBox& box) {
      shown.push_back({box.windowTitle(), box.text(), box.icon()});
    };
  }
  void TearDown() override {
    Application().RunMessageBox = nullptr;
    oldLcAll ? ::setenv("LC_ALL", oldLcAll->c_str(), 1) : ::unsetenv("LC_ALL");
    std::filesystem::current_path(oldCwd);
    std::filesystem::remove_all(dir);
  }
  // Writes bytes to a file of the working directory; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir / name).string();
    WriteFileBytes(path, bytes);
    return path;
  }
  void SaveDy(const std::string& value) const {
    WriteFileBytes(ini, "[Settings]\r\nDY=" + value + "\r\n");
  }

  std::filesystem::path dir, oldCwd;
  std::optional<std::string> oldLcAll;
  std::string ini;
  std::vector<TShownBox> shown;
};
