/*
 * Builds the whole TProgram, both windows included, and checks its start-up state, its focus
 * order, the modal settings dialog and the way it ends. Tests that need only the constructed
 * windows inspect them directly. Those that need a running event loop go through RunWith, which
 * queues the test's actions before entering the loop. Settings have to be on disk before TProgram
 * is made, because Form2 reads them in its constructor, whereas the list stays closed until
 * "Yeniden Oku" is pressed.
 */
#include "ui/Program.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/classes/FileStream.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/StdControls.h"
#include "settings/Settings.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/WindowTest.h"

namespace {

// Added below the designed area: 410 + 21 = 431 is the height expected of the whole window.
constexpr int kStatusLineHeight = 21;

class ProgramTest : public WindowTest {
 protected:
  static QPushButton* Button(QWidget& form, const char* name) {
    return form.findChild<QPushButton*>(name);
  }
  // Runs body from inside the message loop that loop() starts; a loop that does not end
  // within 10 s is ended with status 99, so that a fault fails instead of hanging.
  int RunWith(std::function<void()> body, std::function<int()> loop) {
    // A local, so it is destroyed when loop() returns and cannot end a later test's loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      // A modal dialog runs a loop of its own inside the main one; closing it lets the call that
      // opened it return.
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      QApplication::exit(99);
    });
    guard.start(10000);
    // Queued rather than called: body waits until loop() begins to handle events, and so finds the
    // window or dialog which that loop has opened.
    QTimer::singleShot(0, body);
    return loop();
  }
};

}  // namespace

TEST_F(ProgramTest, StartUpShowsTheDesignedWindowWithNothingLoaded) {
  // A different title first, so that the check below proves TProgram sets it and not that an
  // earlier test left it behind.
  Application().SetTitle("Other");
  SaveDy("liste.csv");
  TProgram program(ini);
  TForm1& form = program.Form1();
  EXPECT_EQ(Application().Title(), "Kelvaro");
  EXPECT_EQ(form.windowTitle(), "CSV TO DIGI");
  // The designed 445 x 410 area, with the status line below it.
  EXPECT_EQ(form.size(), QSize(445, 410 + kStatusLineHeight));
  EXPECT_EQ(form.pos(), QPoint(329, 141));
  EXPECT_EQ(form.font().pointSize(), 8);
  EXPECT_FALSE(program.Form2().isVisible());
  EXPECT_EQ(program.Form2().CsvPath(), "liste.csv");  // Form2 read the settings at creation
  EXPECT_FALSE(form.SdfDataSet1.Active());
  EXPECT_EQ(form.findChild<QGroupBox*>("GroupBox1")->title(), "Plu Listesi");
  EXPECT_EQ(form.findChild<QWidget*>("Panel1")->height(), 41);

  struct ButtonCase {
    const char* name;
    QString text;
    QRect geometry;
    bool enabled;
  } buttons[] = {
      {"Button1", "Yeniden Oku", {56, 9, 75, 25}, true},
      {"Button2", "Dosya Hazirla-Gonder", {139, 9, 113, 25}, false},
      {"Button3", "Ayarlar", {256, 9, 75, 25}, true},
      {"Button4", "Kapat", {336, 9, 75, 25}, true},
  };
  for (const auto& c : buttons) {
    QPushButton* button = Button(form, c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text(), c.text) << c.name;
    EXPECT_EQ(button->geometry(), c.geometry) << c.name;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
    EXPECT_FALSE(button->autoDefault()) << c.name;
  }

  // The grid: titles and widths of the design over the five persistent fields, and no rows.
  TDBGrid& grid = form.DBGrid1();
  form.show();  // lays the window out
  // The grid leaves 2 pixels of the group box free on the right (445 - 2 - 441) and at the bottom
  // (369 - 15 - 352). Box, panel and status line then stack without gaps: 0 to 369, to 410, to
  // 431.
  EXPECT_EQ(grid.geometry(), QRect(2, 15, 441, 352));
  EXPECT_NE(qobject_cast<TGroupBox*>(form.findChild<QGroupBox*>("GroupBox1")), nullptr);
  EXPECT_EQ(form.findChild<QWidget*>("GroupBox1")->geometry(), QRect(0, 0, 445, 369));
  EXPECT_EQ(form.findChild<QWidget*>("Panel1")->geometry(), QRect(0, 369, 445, 41));
  EXPECT_EQ(form.findChild<QWidget*>("StatusBar1")->geometry(),
            QRect(0, 410, 445, kStatusLineHeight));
  EXPECT_TRUE(form.StatusText().isVisible());
  EXPECT_EQ(form.StatusText().SimpleText(), "");
  EXPECT_FALSE(form.FindEdit().isVisible());
  form.hide();
  const QStringList titles{QString::fromUtf8("Sıra No"), QString::fromUtf8("Adı"), "Flag",
                           "UrunKodu", QString::fromUtf8("Fiyatı")};
  const int widths[] = {48, 185, 48, 61, 53};
  // An ASSERT, since the loop after it indexes the columns up to 4.
  ASSERT_EQ(grid.ColumnCount(), 5);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(grid.ColumnTitle(c), titles[c]);
    EXPECT_EQ(grid.ColumnWidth(c), widths[c]);
  }
  EXPECT_EQ(grid.RowCount(), 0);
  // With the next line this proves the whole chain from grid through data source to dataset; a
  // break in it would leave the grid empty even after a load.
  EXPECT_EQ(grid.DataSource(), &form.DataSource1);
  EXPECT_EQ(form.DataSource1.DataSet(), &form.SdfDataSet1);

  // The dataset as designed.
  const TSdfDataSet& list = form.SdfDataSet1;
  EXPECT_EQ(list.Name(), "SdfDataSet1");
  EXPECT_EQ(list.Delimiter(), ',');
  EXPECT_FALSE(list.FirstLineAsSchema());
  EXPECT_TRUE(list.FileMustExist());
  // The schema describes 21 columns, though only five of them have field objects, as the count
  // further down shows.
  EXPECT_EQ(list.Schema().Count(), 21);
  // The PLU list's fields, in the order that plu/PluList_test.cpp shows by their names.
  const TStringField* fields[] = {&form.Fields.Sequence, &form.Fields.Name, &form.Fields.Code,
                                  &form.Fields.Flag, &form.Fields.Price};
  const int displayWidths[] = {10, 22, 15, 13, 11};
  ASSERT_EQ(list.Fields().Count(), 5);
  for (int i = 0; i < 5; ++i) {
    // Compares addresses, so the dataset must hold the very objects that form.Fields exposes, in
    // this order, and not fields that merely look alike.
    EXPECT_EQ(&list.Fields()[i], fields[i]) << i;
    EXPECT_EQ(list.Fields()[i].Size(), 65);
    EXPECT_EQ(list.Fields()[i].DisplayWidth(), displayWidths[i]);
  }
  // Tells only that a handler is set for the price's display text, not what it produces.
  EXPECT_TRUE(static_cast<bool>(form.Fields.Price.OnGetText));
}

TEST_F(ProgramTest, QtsOwnButtonsReadTurkishWhateverTheLocale) {
  // Set before TProgram is made, as its constructor loads the Turkish texts; they must not depend
  // on the locale found then.
  SetLocale("C");
  const TProgram program(ini);
  // The box is never shown. Its standard buttons take their texts when they are created, so
  // program has to be alive by this point.
  QMessageBox notice(QMessageBox::NoIcon, "Kelvaro", "x", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(notice.button(QMessageBox::Ok)->text(), "Tamam");
  EXPECT_EQ(notice.button(QMessageBox::Cancel)->text(), QString::fromUtf8("İptal"));
}

TEST_F(ProgramTest, EveryControlHasANameForAssistiveTechnology) {
#if !QT_CONFIG(accessibility)
  GTEST_SKIP() << "this Qt is built without accessibility (scripts/build-qt-windows.sh)";
#else
  TProgram program(ini);
  const struct {
    QWidget* form;
    const char* control;
    QAccessible::Role role;
    const char* name;
  } cases[] = {
      {&program.Form1(), "Button1", QAccessible::Button, "Yeniden Oku"},
      {&program.Form1(), "Button2", QAccessible::Button, "Dosya Hazirla-Gonder"},
      {&program.Form1(), "Button3", QAccessible::Button, "Ayarlar"},
      {&program.Form1(), "Button4", QAccessible::Button, "Kapat"},
      {&program.Form1(), "DBGrid1", QAccessible::Table, "Plu Listesi"},
      {&program.Form1(), "FindEdit", QAccessible::EditableText, "Bul"},
      {&program.Form2(), "Edit1", QAccessible::EditableText, "PLU.CSV Yolu"},
      {&program.Form2(), "Button1", QAccessible::Button, "Gözat"},  // its caption is "..."
      {&program.Form2(), "Button2", QAccessible::Button, "Kaydet"},
      {&program.Form2(), "Button3", QAccessible::Button, "Kapat"},
  };
  for (const auto& c : cases) {
    auto* control = c.form->findChild<QWidget*>(c.control);
    ASSERT_NE(control, nullptr) << c.control;
    // Qt keeps ownership of the interface, so it is not deleted here; null would mean the control
    // is invisible to assistive technology.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr) << c.control;
    EXPECT_EQ(face->role(), c.role) << c.control;
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
  }
  // The spoken name "Gözat" must not have replaced the visible caption.
  EXPECT_EQ(Button(program.Form2(), "Button1")->text(), "...");
#endif
}

TEST_F(ProgramTest, TabGoesThroughTheButtonsThenTheGrid) {
  TProgram program(ini);
  TForm1& form = program.Form1();
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 60000));
  EXPECT_EQ(QApplication::focusWidget(), Button(form, "Button1"));
  QStringList order;
  // One round more than the four stops, so the last entry shows the wrap. It also shows that Tab
  // leaves the grid instead of moving between its cells. FindEdit is hidden at start and takes no
  // part.
  for (int i = 0; i < 5; ++i) {
    order << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // "Dosya Hazirla-Gonder" is disabled at start, so Tab passes over it.
  EXPECT_EQ(order, (QStringList{"Button1", "Button3", "Button4", "DBGrid1", "Button1"}));
  form.hide();
}

TEST_F(ProgramTest, AyarlarShowsForm2Modally) {
  TProgram program(ini);
  program.Form1().show();
  bool modal = false;
  bool mainWindowBlocked = false;
  // The second function only clicks "Ayarlar" and starts no loop itself, so the queued actions can
  // run only if that click opens Form2 in a modal loop and returns after it closes.
  const int status = RunWith(
      [&] {
        modal = QApplication::activeModalWidget() == &program.Form2();
        // Qt leaves isEnabled() true on a window blocked by a modal one, so an active modal widget
        // counts as blocking too.
        mainWindowBlocked =
            !program.Form1().isEnabled() || QApplication::activeModalWidget() != nullptr;
        program.Form2().SetCsvPath("typed.csv");
        QTest::mouseClick(Button(program.Form2(), "Button3"), Qt::LeftButton);  // "Kapat"
      },
      [&] {
        QTest::mouseClick(Button(program.Form1(), "Button3"), Qt::LeftButton);
        return 0;
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(mainWindowBlocked);
  EXPECT_FALSE(program.Form2().isVisible());
  // Closing only hides Form2, so the text set while it was open is still there.
  EXPECT_EQ(program.Form2().CsvPath(), "typed.csv");
  EXPECT_EQ(program.Form1().windowTitle(), "CSV TO DIGI");  // nothing else happens
  // Closing the settings must not reload the list: a reload would put the list's path in the
  // title.
  EXPECT_FALSE(program.Form1().Button2().isEnabled());
  EXPECT_TRUE(shown.empty());
}

TEST_F(ProgramTest, KapatEndsTheProgram) {
  TProgram program(ini);
  // Status 0 rather than the guard's 99 shows that closing Form1 ended the loop by itself. Form2
  // still exists then, but it is hidden and has WA_QuitOnClose off.
  const int status = RunWith(
      [&] {
        EXPECT_TRUE(program.Form1().isVisible());
        QTest::mouseClick(Button(program.Form1(), "Button4"), Qt::LeftButton);
      },
      [&] { return program.Run(); });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(program.Form1().isVisible());
}

TEST_F(ProgramTest, TheSettingsFileIsTheOneBesideTheProgramWhateverTheCurrentDirectory) {
  const std::string beside = SettingsFilePath();
  // Were the two paths the same, the SaveDy below would overwrite the file under test.
  ASSERT_NE(beside, ini);
  const bool existed = std::filesystem::exists(beside);
  // This file lies outside the test's own folder, so its content is kept and put back at the end.
  // The checks from here on are EXPECTs, as a failed ASSERT would leave the test before that.
  const std::string before = existed ? ReadFileBytes(beside) : "";
  WriteFileBytes(beside, "[Settings]\r\nDY=beside.csv\r\n");
  SaveDy("current.csv");  // a settings file in the current directory is not read
  Write("beside.csv", "1,A,1,1,0,100\r\n");
  {
    // No argument, so the path comes from SettingsFilePath(), the default.
    TProgram program;  // as the program starts
    EXPECT_EQ(program.Form2().CsvPath(), "beside.csv");
    // Pressing "Yeniden Oku" shows that the path is used as well as displayed: the list opens and
    // its path becomes the title.
    QTest::mouseClick(Button(program.Form1(), "Button1"), Qt::LeftButton);
    EXPECT_EQ(program.Form1().windowTitle(), "beside.csv");
    EXPECT_TRUE(program.Form1().SdfDataSet1.Active());
  }
  // Runs after the block has destroyed program. A file that was not there before is removed, since
  // writing back the empty before would leave an empty file in its place.
  if (existed)
    WriteFileBytes(beside, before);
  else
    std::filesystem::remove(beside);
  EXPECT_TRUE(shown.empty());
}
