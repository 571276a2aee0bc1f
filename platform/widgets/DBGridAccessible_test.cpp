/*
 * Checks what assistive technology would read and be told, using a real TDBGrid over a small text
 * file. The fixture writes numbered lines, opens them through a TSdfDataSet and a TDataSource, and
 * questions the grid's table through QAccessible. A sink collects each event's type and child
 * index in told, which is cleared before the actions whose events are examined. The tests use rows
 * counted from 0, while RecNo counts from 1, so row 1 is record 2.
 */
#include "platform/widgets/DBGridAccessible.h"

#include <gtest/gtest.h>

#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(accessibility)

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/QStringPrinter.h"

namespace fs = std::filesystem;

namespace {

// What assistive technology is told, caught here instead of by a platform bridge.
std::vector<std::pair<QAccessible::Event, int>> told;

// The grid over "n,name n,price" lines, read by assistive technology through QAccessible.
class DBGridAccessibleTest : public testing::Test {
 protected:
  void SetUp() override {
    TStringList schema;
    for (const char* name : {"No", "Name", "Price"}) schema.Add(name);
    list.SetSchema(schema);
    for (const char* name : {"No", "Name", "Price"})
      list.AddField(std::make_unique<TStringField>(name, 30));
    source.SetDataSet(&list);
    grid.setFont(QFont("Sans Serif", 8));
    grid.resize(300, 200);
    // The empty third title makes the grid fall back on the field's name, "Price". With the
    // indicator the columns take 11 + 49 + 121 + 51 = 232 pixels, less than the grid's 300.
    grid.SetColumns({{"No", "Sıra No", 48}, {"Name", "Adı", 120}, {"Price", "", 50}});
    grid.SetDataSource(&source);
    // The sink is set only after the source is attached, so the events of the setup are not
    // collected.
    told.clear();
    DBGridAccessibleSink = [](QAccessibleEvent& event) {
      told.emplace_back(event.type(), event.child());
    };
  }
  // The sink goes first, so that detaching the source and closing the list add nothing to told.
  // The grid is detached before the list closes and thus doesn't follow that close.
  void TearDown() override {
    DBGridAccessibleSink = nullptr;
    grid.SetDataSource(nullptr);
    list.Close();
  }
  void Open(int count) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= count; ++i) out << i << ",name " << i << ',' << i * 10 << "\r\n";
    out.close();
    list.SetFileName(file.string());
    list.Open();
  }
  QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(&grid); }
  QAccessibleTableInterface* Cells() { return Table()->tableInterface(); }
  // The "(none)" text tells a place without a cell apart from a cell whose text is empty.
  QString Name(int row, int column) {
    QAccessibleInterface* cell = Cells()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)");
  }
  QStringList Row(int row) {
    QStringList texts;
    for (int c = 0; c < Cells()->columnCount(); ++c) texts << Name(row, c);
    return texts;
  }

  // The order of these members matters: file is made from files, and destruction runs backwards,
  // so the grid goes before its source and the source before the list.
  const TempDir files;
  const fs::path file = files.Path("grid.csv");
  TSdfDataSet list;
  TDataSource source;
  TDBGrid grid;
};

}  // namespace

TEST_F(DBGridAccessibleTest, TheGridIsATableOfTheRowsInViewUnderItsColumnTitles) {
  QAccessibleInterface* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::Table);
  ASSERT_NE(Cells(), nullptr);
  // Closed: the column headers and no rows.
  EXPECT_EQ(Cells()->rowCount(), 0);
  EXPECT_EQ(Cells()->columnCount(), 3);
  // Three columns times one header row and no record rows.
  EXPECT_EQ(table->childCount(), 3);
  EXPECT_EQ(Cells()->cellAt(0, 0), nullptr);
  QStringList headers;
  for (int i = 0; i < table->childCount(); ++i) {
    EXPECT_EQ(table->child(i)->role(), QAccessible::ColumnHeader) << i;
    headers << table->child(i)->text(QAccessible::Name);
  }
  EXPECT_EQ(headers, (QStringList{"Sıra No", "Adı", "Price"}));  // a title, else the field's name

  Open(5);
  ASSERT_EQ(Cells()->rowCount(), 5);
  // The header row counts too: five records make six rows of three.
  EXPECT_EQ(table->childCount(), 3 * 6);
  EXPECT_EQ(Row(0), (QStringList{"1", "name 1", "10"}));
  EXPECT_EQ(Row(4), (QStringList{"5", "name 5", "50"}));
  EXPECT_EQ(Name(5, 0), "(none)");
  QAccessibleInterface* cell = Cells()->cellAt(3, 1);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->parent(), table);
  // Index 13, worked out by hand here so that the child numbering itself is tested and not just
  // that the two directions agree.
  EXPECT_EQ(table->indexOfChild(cell), (3 + 1) * 3 + 1);
  EXPECT_EQ(table->child((3 + 1) * 3 + 1), cell);  // made once, then kept for its place
  QAccessibleTableCellInterface* place = cell->tableCellInterface();
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->rowIndex(), 3);
  EXPECT_EQ(place->columnIndex(), 1);
  EXPECT_EQ(place->table(), table);
  ASSERT_EQ(place->columnHeaderCells().size(), 1);
  EXPECT_EQ(place->columnHeaderCells()[0]->text(QAccessible::Name), "Adı");
  EXPECT_TRUE(cell->state().readOnly);
  EXPECT_EQ(cell->rect(), QRect(grid.viewport()->mapToGlobal(grid.CellRect(3, 1).topLeft()),
                                grid.CellRect(3, 1).size()));

  list.Close();  // a closed list again has no rows, and its cells are no longer valid
  // The cell's pointer may still be used after the close, because the table keeps the interface;
  // only its answer to isValid changes.
  EXPECT_EQ(Cells()->rowCount(), 0);
  EXPECT_FALSE(cell->isValid());
}

TEST_F(DBGridAccessibleTest, ACellReadsTheDatasetAsItStandsNowAndALongListCostsOnlyTheRowsInView) {
  Open(200000);
  const int inView = grid.VisibleRowCount();
  ASSERT_GT(inView, 2);
  EXPECT_EQ(Cells()->rowCount(), inView);  // the rows in view, not the whole list
  QAccessibleInterface* first = Cells()->cellAt(0, 1);
  EXPECT_EQ(first->text(QAccessible::Name), "name 1");
  grid.setFocus();
  // Moves to the last record, so the rows in view become the end of the list. With 10 rows in
  // view, the top one would be 200000 - 10 + 1 = 199991.
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  // The same interface, the grid's row as it now shows: no copy was kept.
  EXPECT_EQ(Cells()->cellAt(0, 1), first);
  EXPECT_EQ(first->text(QAccessible::Name),
            QString("name %1").arg(200000 - inView + 1));
  EXPECT_EQ(Row(inView - 1), (QStringList{"200000", "name 200000", "2000000"}));
}

TEST_F(DBGridAccessibleTest, TheCurrentCellIsFocusedAndSelectedAndMovesAreTold) {
  Open(5);
  grid.show();
  // hasFocus needs an active window, so the grid is really shown and the test waits for the focus;
  // without it focusChild gives null and no focus event is sent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, 60000));
  grid.activateWindow();
  grid.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }, 60000));
  ASSERT_NE(Table()->focusChild(), nullptr);
  EXPECT_EQ(Table()->focusChild(), Cells()->cellAt(0, 0));
  EXPECT_TRUE(Cells()->cellAt(0, 0)->state().focused);
  EXPECT_TRUE(Cells()->cellAt(0, 0)->state().selected);
  EXPECT_FALSE(Cells()->cellAt(1, 0)->state().selected);

  // Drops what opening, showing and focusing told, so that only the two key presses count.
  told.clear();
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(Table()->focusChild(), Cells()->cellAt(1, 1));
  EXPECT_EQ(Cells()->selectedCells(), QList<QAccessibleInterface*>{Cells()->cellAt(1, 1)});
  EXPECT_EQ(Cells()->selectedRows(), QList<int>{1});
  EXPECT_TRUE(Cells()->isRowSelected(1));
  // Each move told as the focus going to the new current cell, by its child index.
  std::vector<int> focused;
  for (const auto& [type, child] : told)
    if (type == QAccessible::Focus) focused.push_back(child);
  ASSERT_FALSE(focused.empty());
  // The last event must name row 1, column 1, which is index 7, and index 6, the stop at row 1,
  // column 0, must be among them. The number of events is left open, so a move may tell the focus
  // more than once.
  EXPECT_EQ(focused.back(), Table()->indexOfChild(Cells()->cellAt(1, 1)));
  EXPECT_NE(std::find(focused.begin(), focused.end(), Table()->indexOfChild(Cells()->cellAt(1, 0))),
            focused.end());
  // Assistive technology cannot move the list.
  EXPECT_FALSE(Cells()->selectRow(3));
  // Still record 2, where the Down key left it: the refused selectRow(3) moved nothing.
  EXPECT_EQ(list.RecNo(), 2);

  told.clear();
  // Closing and opening again each make the data link reset the grid, which sends a model reset;
  // its event type is TableModelChanged.
  list.Close();
  list.Open();  // a reload is told as new rows
  EXPECT_NE(std::find_if(told.begin(), told.end(),
                         [](const auto& t) { return t.first == QAccessible::TableModelChanged; }),
            told.end());
}

TEST_F(DBGridAccessibleTest, AMarkedRowsFindingsAreItsDescriptionAndItsCells) {
  grid.OnRowMark = [](TDataSet& ds) -> TRowMark {
    // RecNo answers for the row being asked about, since RowMark makes that row's buffer the
    // active record during the call.
    if (ds.RecNo() != 2) return {};
    return {TRowLevel::Error, QString::fromUtf8("hata: product code \"2\" repeats line 1")};
  };
  Open(3);
  EXPECT_EQ(Cells()->rowDescription(0), "");
  EXPECT_EQ(Cells()->rowDescription(1), QString::fromUtf8("hata: product code \"2\" repeats line 1"));
  // The price cell has no note of its own, so its description is the row's mark alone.
  EXPECT_EQ(Cells()->cellAt(1, 2)->text(QAccessible::Description), Cells()->rowDescription(1));
  EXPECT_EQ(Cells()->cellAt(0, 2)->text(QAccessible::Description), "");
  EXPECT_EQ(list.RecNo(), 1);  // read without moving the list
  grid.OnRowMark = nullptr;
}

#else

// Leaves one test to report as skipped where the ones above are not built, so the missing coverage
// shows in the results.
TEST(DBGridAccessible, NeedsAQtWithAccessibility) {
  GTEST_SKIP() << "this Qt is built without accessibility (scripts/build-qt-windows.sh)";
}

#endif
