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
#include "platform/classes/TestFiles.h"
#include "platform/widgets/Application.h"

struct TShownBox {
  QString Title, Text;
  QMessageBox::Icon Icon;
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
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

  const TempDir temp;
  const std::filesystem::path dir = std::filesystem::path(temp.Path("")).parent_path();
  std::filesystem::path oldCwd;
  std::optional<std::string> oldLcAll;
  std::string ini;
  std::vector<TShownBox> shown;
};
