#include "platform/widgets/Application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <stdexcept>
#include <vector>

#include "platform/sysutils/Exception.h"
#include "platform/widgets/QStringPrinter.h"

namespace {

// What a box would have shown, caught instead of being run modally.
struct TShownBox {
  QString Title, Text;
  QMessageBox::Icon Icon;
  QMessageBox::StandardButtons Buttons;
  qsizetype ButtonCount;
  Qt::TextFormat Format;
  QPoint Centre;
};

class ApplicationTest : public testing::Test {
 protected:
  void SetUp() override {
    Application().RunMessageBox = [this](QMessageBox& box) {
      box.show();  // placed as the modal run would place it
      QApplication::processEvents();
      shown.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                       box.buttons().size(), box.textFormat(), box.frameGeometry().center()});
      box.hide();
    };
  }
  void TearDown() override {
    Application().RunMessageBox = nullptr;
    Application().SetTitle("Kelvaro");
  }
  std::vector<TShownBox> shown;
};

}  // namespace

TEST_F(ApplicationTest, ErrorDisplayAddsAFullStopAfterALastByteAboveIt) {
  struct Case {
    std::string message, text;
  } cases[] = {
      {"Unable to write to /opt/kelvaro/Ayarlar.ini",
       "Unable to write to /opt/kelvaro/Ayarlar.ini."},
      {"Ends with a full stop.", "Ends with a full stop."},
      {"Dosya bulunamadi...", "Dosya bulunamadi..."},
      {"", ""},
      {"Bang!", "Bang!"},       // '!' sorts before '.'
      {"dash -", "dash -"},     // so does '-'
      {"slash /", "slash /."},  // '/' sorts after it
      {"digit 1", "digit 1."},
      {"\xC3\xBC", "\xC3\xBC."},  // bytes above 127 sort after '.'
      {"<b>not markup</b>", "<b>not markup</b>."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TApplication::ErrorDisplayText(c.message), c.text) << "message: " << c.message;
    shown.clear();
    Application().HandleException(Exception(c.message));
    ASSERT_EQ(shown.size(), 1u);
    // Messages are in the system's 8-bit text: UTF-8 here, the ANSI code page on Windows.
    EXPECT_EQ(shown[0].Text, QString::fromLocal8Bit(c.text.c_str())) << "message: " << c.message;
    EXPECT_EQ(shown[0].Format, Qt::PlainText);
  }
}

TEST_F(ApplicationTest, ErrorDisplayIsTitledErrorBoxWithOneOkButton) {
  Application().HandleException(std::runtime_error("any std::exception"));
  Application().SetTitle("Other");
  Application().HandleException(Exception("x"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Title, "Kelvaro");
  EXPECT_EQ(shown[0].Text, "any std::exception.");
  EXPECT_EQ(shown[1].Title, "Other");
  for (const auto& box : shown) {
    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_EQ(box.Buttons, QMessageBox::Ok);
    EXPECT_EQ(box.ButtonCount, 1);
  }
}

TEST_F(ApplicationTest, NoticeIsPlainCentredAndTitled) {
  Application().ShowNotice("Dosya bulunamadi");
  Application().SetTitle("Other");
  Application().ShowNotice("<i>x</i>");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Title, "Kelvaro");
  EXPECT_EQ(shown[0].Text, "Dosya bulunamadi");  // no full stop added to a notice
  EXPECT_EQ(shown[1].Title, "Other");
  EXPECT_EQ(shown[1].Format, Qt::PlainText);
  for (const auto& box : shown) {
    EXPECT_EQ(box.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.Buttons, QMessageBox::Ok);
    EXPECT_EQ(box.ButtonCount, 1);
#ifndef _WIN32  // where Qt places a dialog without a parent by the system's own rules
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((box.Centre - screenCentre).manhattanLength(), 4)
        << "centre " << box.Centre.x() << "," << box.Centre.y();
#endif
  }
}
