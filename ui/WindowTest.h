// What the window tests share: a temporary working directory with its own settings file, the
// message boxes caught instead of shown, and the C locale (LC_ALL; on Windows the decimal
// point in the user's regional settings) unless a test asks for another (SetLocale).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/Environment.h"
#include "platform/sysutils/TestSystem.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/QStringPrinter.h"

struct TShownBox {
  QString Title, Text;
  QMessageBox::Icon Icon;
  QStringList Buttons;    // their texts, in the box's order
  QString DefaultButton;  // its text; "" for none
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ini = (dir / "Ayarlar.ini").string();
    if (const char* lcAll = ::getenv("LC_ALL")) oldLcAll = lcAll;
    SetLocale("C");
    Application().RunMessageBox = [this](QMessageBox& box) {
      TShownBox seen{box.windowTitle(), box.text(), box.icon(), {}, {}};
      for (QAbstractButton* button : box.buttons()) seen.Buttons << button->text();
      if (box.defaultButton()) seen.DefaultButton = box.defaultButton()->text();
      shown.push_back(seen);
      // The operator's answer, when the test gives one; else the box closes unanswered.
      for (QAbstractButton* button : box.buttons())
        if (!answer.isEmpty() && button->text() == answer) button->click();
    };
  }
  void TearDown() override {
    Application().RunMessageBox = nullptr;
    oldLcAll ? SetEnv("LC_ALL", *oldLcAll) : UnsetEnv("LC_ALL");
#ifdef _WIN32
    regional.reset();
#endif
    std::filesystem::current_path(oldCwd);
  }
  // Numbers as the locale named as LC_ALL names it ("C", "tr_TR.UTF-8") writes them; on
  // Windows, where the regional settings say it, as its decimal separator there.
  void SetLocale(const char* lcAll) {
    SetEnv("LC_ALL", lcAll);
#ifdef _WIN32
    regional.reset();
    regional.emplace(std::string_view(lcAll).starts_with("tr_") ? L"," : L".");
#endif
  }
  // Writes bytes to a file of the working directory; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = temp.Path(name);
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
#ifdef _WIN32
  std::optional<TRegionalDecimalSeparator> regional;
#endif
  std::string ini;
  std::vector<TShownBox> shown;
  QString answer;  // the text of the button that the operator presses in a box; "" none
};
