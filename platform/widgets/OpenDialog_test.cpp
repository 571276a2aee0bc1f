#include "platform/widgets/OpenDialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/classes/TestFiles.h"
#include "platform/widgets/QStringPrinter.h"

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

class OpenDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "sub");
    oldCwd = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    TOpenDialog::Chooser = nullptr;
    fs::current_path(oldCwd);
  }
  // The chooser answers with the given file, or cancels when there is none.
  void Answer(std::optional<QString> file) {
    TOpenDialog::Chooser = [file](QFileDialog&) { return file; };
  }
  const TempDir files;
  const fs::path dir = files.Dir();
  fs::path oldCwd;
};

// The names the dialog lists in its current folder, once it has read the folder (which its
// own thread does: generous, as a loaded machine is slow), or what it lists then.
QStringList Listed(QFileDialog& dialog, const QStringList& expected) {
  auto* view = dialog.findChild<QListView*>("listView");
  if (!view) return {"<no list view>"};
  QStringList names;
  const auto listed = [&] {
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names == expected;
  };
  QTest::qWaitFor(listed, 60000);
  return names;
}

}  // namespace

TEST(OpenDialogFilter, EachPairIsOneEntry) {
  struct Case {
    QString filter;
    QStringList entries;
  } cases[] = {
      {"CSV DOSYASI|*.CSV", {"CSV DOSYASI (*.CSV)"}},
      {"Lists|*.csv;*.txt|All|*.*", {"Lists (*.csv *.txt)", "All (*.*)"}},
      {"", {}},
      {"Only a description", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TOpenDialog::NameFilters(c.filter), c.entries) << c.filter.toStdString();
}

TEST_F(OpenDialogTest, ListsMatchingFilesWhateverTheirLetterCase) {
  // Names that differ in more than case: Windows takes "plu.csv" and "PLU.CSV" for one file.
  for (const char* name : {"plu.csv", "LISTE.CSV", "Other.Csv", "notes.txt", "plu.csv.bak", "csv"})
    std::ofstream(dir / name) << "x";
  const QStringList expected{"LISTE.CSV", "Other.Csv", "plu.csv", "sub"};
  QStringList listed, filters;
  bool detailsHidden = false;
  QString shownDir;
  TOpenDialog::Chooser = [&](QFileDialog& dialog) -> std::optional<QString> {
    filters = dialog.nameFilters();
    detailsHidden = dialog.testOption(QFileDialog::HideNameFilterDetails);
    shownDir = QDir::toNativeSeparators(dialog.directory().absolutePath());
    dialog.show();
    listed = Listed(dialog, expected);
    dialog.hide();
    return std::nullopt;
  };
  TOpenDialog open;
  open.SetFilter("CSV DOSYASI|*.CSV");
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(filters, QStringList{"CSV DOSYASI (*.CSV)"});
  EXPECT_TRUE(detailsHidden);   // the entry reads "CSV DOSYASI"
  EXPECT_EQ(shownDir, Q(dir));  // no initial directory: the current one
  EXPECT_EQ(listed, expected);
}

TEST_F(OpenDialogTest, ConfirmGivesFullPathAndMovesTheCurrentDirectory) {
  TOpenDialog open;
  Answer(Q(dir / "sub" / "plu.csv"));
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), Q(dir / "sub" / "plu.csv"));
  EXPECT_EQ(fs::current_path(), dir / "sub");

  // A relative answer is taken from the current directory, now "sub".
  Answer("deeper/../other.csv");
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), Q(dir / "sub" / "other.csv"));
  EXPECT_EQ(fs::current_path(), dir / "sub");
}

TEST_F(OpenDialogTest, CancelChangesNothing) {
  TOpenDialog open;
  Answer(std::nullopt);
  EXPECT_FALSE(open.Execute());  // the first time: no file name yet
  EXPECT_EQ(open.FileName(), "");
  EXPECT_EQ(fs::current_path(), dir);

  Answer(Q(dir / "sub" / "a.csv"));
  ASSERT_TRUE(open.Execute());
  QString presetDir;
  TOpenDialog::Chooser = [&](QFileDialog& dialog) -> std::optional<QString> {
    presetDir = QDir::toNativeSeparators(dialog.directory().absolutePath());
    return std::nullopt;
  };
  fs::current_path(dir);
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(presetDir, Q(dir / "sub"));  // opens at the last file
  EXPECT_EQ(open.FileName(), Q(dir / "sub" / "a.csv"));
  EXPECT_EQ(fs::current_path(), dir);
}
