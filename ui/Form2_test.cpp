/*
 * Drives the settings dialog by mouse and key events on its own child widgets, then checks the
 * path field, the dialog's visibility and the bytes of the settings file. The base fixture
 * supplies the folder dir, the settings path ini and shown, the message boxes raised so far.
 * TOpenDialog::Chooser answers in the operator's place when "..." is pressed. A dialog reads ini
 * only in its constructor, so a test writes the file before making one, and makes another to read
 * back what was saved.
 */
#include "ui/Form2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdControls.h"
#include "ui/WindowTest.h"

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

class Form2Test : public WindowTest {
 protected:
  // The base runs first because dir is used right after it. The lists folder has to exist, since a
  // confirmed pick from it is expected to make it the current directory.
  void SetUp() override {
    WindowTest::SetUp();
    fs::create_directories(dir / "lists");
  }
  void TearDown() override {
    // Chooser is static and outlives the test, while the lambdas put in it hold references to the
    // test's locals; left set, the next browse would call into dead variables.
    TOpenDialog::Chooser = nullptr;
    WindowTest::TearDown();
  }
  template <typename T>
  static T* Child(QWidget& form, const char* name) {
    // Searches the whole widget tree and gives null when no child has both this name and this
    // type, so a control of another class counts as absent.
    return form.findChild<T*>(QString::fromLatin1(name));
  }
  static QLineEdit& Edit1(TForm2& form) { return *Child<QLineEdit>(form, "Edit1"); }
  static void Click(TForm2& form, const char* button) {
    QTest::mouseClick(Child<QPushButton>(form, button), Qt::LeftButton);
  }
  // The marker keeps a file never written apart from one written empty, which would read as "".
  std::string Saved() const { return fs::exists(ini) ? ReadFileBytes(ini) : "<no file>"; }
  // "..." then counts its runs in browsed, each cancelled.
  static void CountBrowsing(int& browsed) {
    TOpenDialog::Chooser = [&browsed](QFileDialog&) -> std::optional<QString> {
      ++browsed;
      return std::nullopt;
    };
  }
};

}  // namespace

TEST_F(Form2Test, LayoutHasTheDesignedCaptionsGeometryAndTabOrder) {
  TForm2 form(ini);
  EXPECT_EQ(form.windowTitle(), "Ayarlar");
  EXPECT_TRUE(form.isModal());
  EXPECT_FALSE(form.isVisible());  // made hidden
  EXPECT_EQ(form.size(), QSize(377, 171));
  // Holds only where the screen has room to 504 + 377 = 881 across and 263 + 171 = 434 down; on a
  // smaller one KeepOnScreen moves the dialog.
  EXPECT_EQ(form.pos(), QPoint(504, 263));
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(Child<QGroupBox>(form, "GroupBox1")->title(), "Dosya Yolu");
  EXPECT_EQ(Child<QLabel>(form, "Label1")->text(), "PLU.CSV Yolu:");

  struct Case {
    const char* name;
    QString text;
    QRect geometry;
  } buttons[] = {
      {"Button1", "...", {296, 51, 38, 22}},
      {"Button2", "Kaydet", {80, 11, 75, 25}},
      {"Button3", "Kapat", {160, 11, 75, 25}},
  };
  for (const auto& c : buttons) {
    auto* button = Child<QPushButton>(form, c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text(), c.text) << c.name;
    EXPECT_EQ(button->geometry(), c.geometry) << c.name;
    EXPECT_FALSE(button->isDefault()) << c.name;
    // Qt turns autoDefault on for push buttons inside a dialog, so the layout has to turn it off;
    // otherwise Enter in the path field would press one of them.
    EXPECT_FALSE(button->autoDefault()) << c.name;
  }
  EXPECT_EQ(Edit1(form).geometry(), QRect(104, 51, 193, 21));
  EXPECT_EQ(Child<QFrame>(form, "Panel1")->height(), 51);

  // Tab order: Edit1, "...", "Kaydet", "Kapat", and round again.
  form.show();
  form.activateWindow();
  // Without an active window focusWidget() is null and the loop below would dereference it, so the
  // test stops here. The wait ends as soon as the window is active; 60 s is just the limit.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 60000));
  Edit1(form).setFocus();
  QStringList order;
  // Five rounds over four controls: each notes the focus before pressing Tab, so the fifth entry
  // shows the wrap back to Edit1.
  for (int i = 0; i < 5; ++i) {
    order << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, (QStringList{"Edit1", "Button1", "Button2", "Button3", "Edit1"}));
  form.hide();
}

TEST_F(Form2Test, CreationReadsTheSavedPathOrTheDefault) {
  EXPECT_EQ(TForm2(ini).CsvPath(), "PLU.CSV");
  // Lower-case section and key, spaces round the value and quotes about it must all be accepted,
  // and none of them may reach the field.
  WriteFileBytes(ini, "[settings]\r\ndy = \"/srv/shop/liste.csv\" \r\n");
  EXPECT_EQ(TForm2(ini).CsvPath(), "/srv/shop/liste.csv");
  // A key that is present but empty gives an empty field; the default is for a missing one.
  WriteFileBytes(ini, "[Settings]\r\nDY=\r\n");
  EXPECT_EQ(TForm2(ini).CsvPath(), "");
}

TEST_F(Form2Test, BrowseCancelKeepsTheFieldAndConfirmPutsTheFullPath) {
  TForm2 form(ini);
  form.show();
  QStringList filters;
  // The chooser is handed the prepared QFileDialog, so the filter read here is the one Qt would
  // show, converted from the "caption|pattern" form the constructor sets.
  TOpenDialog::Chooser = [&](QFileDialog& dialog) -> std::optional<QString> {
    filters = dialog.nameFilters();
    return std::nullopt;
  };
  Click(form, "Button1");  // the first time: the dialog has no file name yet
  EXPECT_EQ(form.CsvPath(), "PLU.CSV");
  EXPECT_EQ(filters, QStringList{"CSV DOSYASI (*.CSV)"});
  EXPECT_EQ(fs::current_path(), dir);

  TOpenDialog::Chooser = [&](QFileDialog&) -> std::optional<QString> {
    return Q(dir / "lists" / "plu.csv");
  };
  Click(form, "Button1");
  EXPECT_EQ(form.CsvPath(), Q(dir / "lists" / "plu.csv"));
  EXPECT_EQ(fs::current_path(), dir / "lists");  // the chosen file's folder
  EXPECT_EQ(Saved(), "<no file>");               // nothing stored until "Kaydet"
  EXPECT_TRUE(form.isVisible());

  // Cancelling after a pick must keep that pick, not fall back to the path read at creation.
  TOpenDialog::Chooser = [&](QFileDialog&) -> std::optional<QString> { return std::nullopt; };
  Click(form, "Button1");
  EXPECT_EQ(form.CsvPath(), Q(dir / "lists" / "plu.csv"));
  form.hide();
}

TEST_F(Form2Test, SaveStoresTheFieldUnchangedAndCloses) {
  struct Case {
    QString typed;
    std::string file;
  } cases[] = {
      {"/no/such/file.csv", "[Settings]\r\nDY=/no/such/file.csv\r\n"},  // the path is not tested
      {"", "[Settings]\r\nDY=\r\n"},                                    // an empty path is stored
  };
  // Both cases share ini: the second dialog opens on the first one's path, and its save has to
  // replace the DY line rather than add another.
  for (const auto& c : cases) {
    TForm2 form(ini);
    form.show();
    // Goes to the widget directly, so the text differs from FPathShown and CsvPathBytes converts
    // it instead of returning the bytes read from the file.
    Edit1(form).setText(c.typed);
    Click(form, "Button2");
    EXPECT_FALSE(form.isVisible()) << c.typed.toStdString();
    EXPECT_EQ(Saved(), c.file);
    EXPECT_EQ(form.CsvPath(), c.typed);  // the dialog lives on with its text
    EXPECT_EQ(TForm2(ini).CsvPath(), c.typed);
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form2Test, KapatAndTheCloseBoxCloseWithoutSaving) {
  WriteFileBytes(ini, "[Settings]\r\nDY=saved.csv\r\n");
  struct Case {
    const char* how;
    std::function<void(TForm2&)> close;
  } cases[] = {
      {"Kapat", [](TForm2& form) { Click(form, "Button3"); }},
      {"close box", [](TForm2& form) { form.close(); }},
  };
  for (const auto& c : cases) {
    TForm2 form(ini);
    form.show();
    // The key lands after the existing text because setText leaves the cursor at its end.
    QTest::keyClicks(&Edit1(form), "x");
    EXPECT_EQ(form.CsvPath(), "saved.csvx") << c.how;
    c.close(form);
    EXPECT_FALSE(form.isVisible()) << c.how;
    EXPECT_EQ(Saved(), "[Settings]\r\nDY=saved.csv\r\n") << c.how;
    form.show();  // shown again: the field shows what the operator left in it
    EXPECT_EQ(form.CsvPath(), "saved.csvx") << c.how;
    form.hide();
  }
}

TEST_F(Form2Test, EnterAndEscPressNothing) {
  int browsed = 0;
  CountBrowsing(browsed);
  TForm2 form(ini);
  form.show();
  Edit1(form).setFocus();
  // Enter would press a default button, had the dialog one, and Esc would reach QDialog's reject
  // without the keyPressEvent override.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(&Edit1(form), key);
    EXPECT_TRUE(form.isVisible()) << "key " << key;
    // A rejected dialog also has result 0, so this rules out only an accept; the visibility check
    // above it is what rules out a reject.
    EXPECT_EQ(form.result(), 0) << "key " << key;
  }
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(browsed, 0);
  EXPECT_EQ(Saved(), "<no file>");
  form.hide();
}

TEST_F(Form2Test, EnterOnAFocusedButtonPressesIt) {
  int browsed = 0;
  CountBrowsing(browsed);
  TForm2 form(ini);
  EXPECT_NE(qobject_cast<TGroupBox*>(Child<QGroupBox>(form, "GroupBox1")), nullptr);
  form.show();
  // QPushButton answers Enter by itself only when it is default or autoDefault. These are neither,
  // so the press depends on PressButtonsOnEnter.
  auto press = [&](const char* name) {
    auto* button = Child<QPushButton>(form, name);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
  };
  press("Button1");  // "..."
  EXPECT_EQ(browsed, 1);
  EXPECT_TRUE(form.isVisible());
  Edit1(form).setText("typed.csv");
  press("Button3");  // "Kapat"
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Saved(), "<no file>");
  form.show();
  // The same dialog, hidden by "Kapat" and shown again, still holds typed.csv, and that is what
  // gets saved.
  press("Button2");  // "Kaydet"
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Saved(), "[Settings]\r\nDY=typed.csv\r\n");
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form2Test, FailedSaveShowsTheErrorAndKeepsTheDialogOpen) {
  struct Case {
    // Inside the initialisers below, ini still means the fixture's path; Saved() reads that one
    // too, whichever file a case writes to.
    std::string ini;
    QString typed;
    std::string reason;  // the system's, after the path
  } cases[] = {
      {(dir / "no_such_dir" / "Ayarlar.ini").string(), "liste.csv",
       ": " + FaultText(TFault::NoSuchFolder)},
      // A line break cannot be stored as one line: refused, the file untouched.
      {ini, "one\ntwo.csv", ""},
  };
  WriteFileBytes(ini, "[Settings]\r\nDY=saved.csv\r\n");
  for (const auto& c : cases) {
    // Each case must raise exactly one message, so the previous one's is dropped first.
    shown.clear();
    TForm2 form(c.ini);
    form.show();
    Edit1(form).setText(c.typed);
    Click(form, "Button2");
    ASSERT_EQ(shown.size(), 1u) << c.ini;
    EXPECT_EQ(shown[0].Title, "Kelvaro");
    EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
    // The system's reason comes in its own 8-bit encoding, as the message box decodes it.
    EXPECT_EQ(shown[0].Text,
              QString::fromLocal8Bit("Unable to write to " + c.ini + c.reason + "."));
    EXPECT_TRUE(form.isVisible()) << c.ini;
    EXPECT_EQ(form.CsvPath(), c.typed);
    form.hide();
  }
  EXPECT_EQ(Saved(), "[Settings]\r\nDY=saved.csv\r\n");
  // A failed save must not create the missing folder on its way.
  EXPECT_FALSE(fs::exists(dir / "no_such_dir"));
}
