/*
 * Runs a real grid over a small delimited file and checks that the grid, the dataset's cursor and
 * the scroll bar agree. The fixture connects list, source and grid; Open() then writes the file
 * and opens the list, after any handlers a test has installed. Tests act through Qt events, the
 * scroll bar or the dataset, and read the result back from the grid's cells, RecNo() and the bar's
 * value. Message boxes are collected in shown instead of appearing, so a test can assert that no
 * error was reported.
 */
#include "platform/widgets/DBGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <memory>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/db/DataSource.h"
#include "platform/sysutils/Exception.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/QStringPrinter.h"

namespace fs = std::filesystem;

namespace {

// A delimited list of three columns "n,name n,price n" over lines 1..count, shown in a grid
// of a fixed size.
class DBGridTest : public testing::Test {
 protected:
  void SetUp() override {
    TStringList schema;
    for (const char* name : {"No", "Name", "Price"}) schema.Add(name);
    list.SetSchema(schema);
    // The list receives each field through a unique_ptr; fields keeps plain pointers for the
    // tests, in the order No, Name, Price.
    for (const char* name : {"No", "Name", "Price"})
      fields.push_back(&list.AddField(std::make_unique<TStringField>(name, 30)));
    source.SetDataSet(&list);
    // Font and size are set here because the number of visible rows follows from them; tests still
    // ask VisibleRowCount() instead of assuming a number.
    grid.setFont(QFont("Sans Serif", 8));
    grid.resize(300, 200);
    grid.SetDataSource(&source);
    Application().RunMessageBox = [this](QMessageBox& box) { shown << box.text(); };
  }
  void TearDown() override {
    // The hook is shared by the whole application and captures this fixture, so it has to be
    // cleared before the fixture is destroyed.
    Application().RunMessageBox = nullptr;
    grid.SetDataSource(nullptr);
    list.Close();
  }
  void Open(int count) {
    // Binary mode keeps "\r\n" as written on every system. Record 3 becomes "3,name 3,30". A
    // second call replaces the file, so the list must be closed first.
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= count; ++i) out << i << ",name " << i << ',' << i * 10 << "\r\n";
    // Flushes the lines to disk before the list reads them.
    out.close();
    list.SetFileName(file.string());
    list.Open();
  }
  // The texts of the first column, top to bottom, as painted.
  QStringList FirstColumn() const {
    QStringList texts;
    for (int row = 0; row < grid.RowCount(); ++row) texts << grid.Cell(row, 0).Text;
    return texts;
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&grid, static_cast<Qt::Key>(key), modifiers);
  }

  // Order matters: file is built from files, and destruction runs backwards, so the grid goes
  // before the source, the list and the directory.
  const TempDir files;
  const fs::path file = files.Path("grid.csv");
  TSdfDataSet list;
  std::vector<TField*> fields;
  TDataSource source;
  TDBGrid grid;
  QStringList shown;
};

}  // namespace

TEST_F(DBGridTest, TitlesComeFromTheColumnsOrElseFromTheVisibleFields) {
  fields[1]->SetDisplayLabel("Adı");
  fields[2]->SetVisible(false);
  fields[0]->SetDisplayWidth(4);
  // Three fields less the hidden Price.
  EXPECT_EQ(grid.ColumnCount(), 2);
  EXPECT_EQ(grid.ColumnTitle(0), "No");
  EXPECT_EQ(grid.ColumnTitle(1), QString::fromUtf8("Adı"));
  // Display width 4 means four digit widths plus 4 pixels.
  EXPECT_EQ(grid.ColumnWidth(0), 4 * grid.fontMetrics().horizontalAdvance('0') + 4);

  // Explicit columns replace those derived from the fields, and may name a field that is hidden,
  // as Price is here.
  grid.SetColumns({{"Price", QString::fromUtf8("Fiyatı"), 53}, {"No", "", 48}});
  EXPECT_EQ(grid.ColumnCount(), 2);
  EXPECT_EQ(grid.ColumnTitle(0), QString::fromUtf8("Fiyatı"));
  EXPECT_EQ(grid.ColumnTitle(1), "No");  // no title given: the field's name
  EXPECT_EQ(grid.ColumnWidth(0), 53);
  EXPECT_EQ(grid.ColumnWidth(1), 48);
  EXPECT_EQ(grid.RowCount(), 0);  // closed: titles only
  EXPECT_EQ(grid.CurrentRow(), -1);
}

TEST_F(DBGridTest, RowsFollowTheDatasetThroughItsCursor) {
  const int rows = grid.VisibleRowCount();
  ASSERT_GE(rows, 3);
  Open(50);
  ASSERT_EQ(grid.RowCount(), rows);
  EXPECT_EQ(grid.Cell(0, 0).Text, "1");
  EXPECT_EQ(grid.Cell(2, 1).Text, "name 3");
  EXPECT_EQ(grid.Cell(2, 2).Text, "30");
  EXPECT_EQ(grid.CurrentRow(), 0);

  list.MoveBy(rows);  // one past the page: the page scrolls by one
  EXPECT_EQ(grid.CurrentRow(), rows - 1);
  EXPECT_EQ(grid.Cell(0, 0).Text, "2");
  EXPECT_EQ(grid.Cell(rows - 1, 0).Text, QString::number(rows + 1));
  EXPECT_EQ(list.RecNo(), rows + 1);  // reading the rows left the current record where it was
  // The bar is zero-based: record rows + 1 sits at value rows, and 50 records give a maximum of
  // 49.
  EXPECT_EQ(grid.verticalScrollBar()->value(), rows);
  EXPECT_EQ(grid.verticalScrollBar()->maximum(), 49);

  list.Last();
  EXPECT_EQ(FirstColumn().last(), "50");
  EXPECT_EQ(grid.CurrentRow(), rows - 1);

  list.Close();
  EXPECT_EQ(grid.RowCount(), 0);
  Open(2);  // fewer records than rows
  EXPECT_EQ(FirstColumn(), (QStringList{"1", "2"}));
}

TEST_F(DBGridTest, KeysClicksAndTheScrollBarMoveTheCurrentRecord) {
  const int rows = grid.VisibleRowCount();
  Open(100);
  // The steps form one sequence: each starts on the record the previous one left, so inserting or
  // reordering steps changes the later expected numbers.
  struct Step {
    const char* what;
    std::function<void()> act;
    int recNo;
  } steps[] = {
      {"Down", [&] { Key(Qt::Key_Down); }, 2},
      {"Down", [&] { Key(Qt::Key_Down); }, 3},
      {"Up", [&] { Key(Qt::Key_Up); }, 2},
      {"PageDown", [&] { Key(Qt::Key_PageDown); }, 2 + rows},
      {"PageUp", [&] { Key(Qt::Key_PageUp); }, 2},
      {"Up at the top",
       [&] {
         Key(Qt::Key_Up);
         Key(Qt::Key_Up);
       },
       1},
      {"Ctrl+End", [&] { Key(Qt::Key_End, Qt::ControlModifier); }, 100},
      {"Down at the end", [&] { Key(Qt::Key_Down); }, 100},
      {"Ctrl+Home", [&] { Key(Qt::Key_Home, Qt::ControlModifier); }, 1},
      {"click on the third row",
       [&] {
         // Row 2 holds record 3 only because Ctrl+Home has just put record 1 on row 0. The click
         // also picks column 1, which is checked after the loop.
         QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 1).center());
       },
       3},
      {"click on a title",
       [&] {
         // One row height above the first row's centre lies in the title row, where a click must
         // not move the record.
         QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                           grid.CellRect(0, 0).center() - QPoint(0, grid.RowHeight()));
       },
       3},
      {"scroll bar dragged",
       [&] {
         // Setting the position while the slider is down raises the same SliderMove action as a
         // real drag; position 59 is record 60.
         grid.verticalScrollBar()->setSliderDown(true);
         grid.verticalScrollBar()->setSliderPosition(59);
         grid.verticalScrollBar()->setSliderDown(false);
       },
       60},
      {"scroll bar arrow",
       [&] { grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 61},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(list.RecNo(), s.recNo) << s.what;
    EXPECT_EQ(grid.verticalScrollBar()->value(), s.recNo - 1) << s.what;
    EXPECT_EQ(grid.Cell(grid.CurrentRow(), 0).Text, QString::number(s.recNo)) << s.what;
  }
  EXPECT_EQ(grid.CurrentColumn(), 1);  // the click chose the column
  // From column 1 the first Right reaches column 2, the last, and the second has to stay there.
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  EXPECT_EQ(grid.CurrentColumn(), 2);
  Key(Qt::Key_Home);
  EXPECT_EQ(grid.CurrentColumn(), 0);
  EXPECT_EQ(list.RecNo(), 61);  // Home without Ctrl stays on the record
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DBGridTest, APaintReadsOnlyTheVisiblePage) {
  // A long list costs what its visible page costs: every painted cell is one field read of a
  // buffered record, and nothing else is read.
  Open(100000);
  // Only the third column has the counting handler, so a paint that reads each visible cell once
  // adds exactly one per visible row.
  int reads = 0;
  fields[2]->OnGetText = [&](TField& field, std::string& text, bool) {
    ++reads;
    text = field.AsString();
  };
  grid.grab();
  EXPECT_EQ(reads, grid.VisibleRowCount());
  // Reset before the key, so any display text read during the jump to the end counts as well as
  // the paint after it.
  reads = 0;
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  grid.grab();
  EXPECT_EQ(reads, grid.VisibleRowCount());
  EXPECT_EQ(FirstColumn().last(), "100000");
  EXPECT_EQ(grid.verticalScrollBar()->value(), 99999);
}

TEST_F(DBGridTest, ACellWhoseDisplayTextFailsShowsTheStoredTextWithTheErrorAsNote) {
  fields[2]->OnGetText = [](TField& field, std::string& text, bool) {
    // Only record 2 fails. Its cell falls back to the stored "20" and carries the exception's
    // message as its note, while the others show the handler's text.
    if (field.AsString() == "20") throw EConvertError("'20' is not a valid floating point value");
    text = "<" + field.AsString() + ">";
  };
  Open(3);
  EXPECT_EQ(grid.Cell(0, 2).Text, "<10>");
  EXPECT_EQ(grid.Cell(0, 2).Note, "");
  EXPECT_EQ(grid.Cell(1, 2).Text, "20");
  EXPECT_EQ(grid.Cell(1, 2).Note, "'20' is not a valid floating point value");
  grid.grab();  // painting such a cell raises nothing
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DBGridTest, ColumnsResizeByDraggingTheirTitleEdge) {
  grid.SetColumns({{"No", "No", 40}, {"Name", "Name", 80}});
  // The first pixel past the cell, at a height of 5 inside the title row, is where the column's
  // edge can be grabbed.
  const int edge = grid.CellRect(0, 0).right() + 1;
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
  // The left button is given as held, not as newly pressed, as in a drag under way.
  QMouseEvent move(QEvent::MouseMove, QPointF(edge + 25, 5),
                   grid.viewport()->mapToGlobal(QPointF(edge + 25, 5)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &move);
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(edge + 25, 5));
  // 40 plus the 25 dragged; the neighbour keeps its width.
  EXPECT_EQ(grid.ColumnWidth(0), 65);
  EXPECT_EQ(grid.ColumnWidth(1), 80);
}

TEST_F(DBGridTest, MarkedRowsShowTheirLevelAndTheirTextAsTooltip) {
  grid.OnRowMark = [this](TDataSet&) -> TRowMark {
    const std::string no = fields[0]->AsString();  // the row's own record, made active
    if (no == "2") return {TRowLevel::Warning, "uyarı: two"};
    if (no == "3") return {TRowLevel::Error, "hata: three"};
    return {};
  };
  fields[2]->OnGetText = [](TField& field, std::string& text, bool) {
    if (field.AsString() == "30") throw EConvertError("'30' is no number");
    text = field.AsString();
  };
  Open(4);
  // Makes record 4 current, so the current-record triangle, drawn at the indicator's centre, does
  // not cover the pixels sampled on rows 0 to 2.
  list.Last();
  EXPECT_EQ(grid.RowMark(0).Level, TRowLevel::None);
  EXPECT_EQ(grid.RowMark(1).Level, TRowLevel::Warning);
  EXPECT_EQ(grid.RowMark(2).Level, TRowLevel::Error);
  EXPECT_EQ(grid.RowMark(2).Text, "hata: three");
  EXPECT_EQ(list.RecNo(), 4);  // asking left the current record where it was

  // The indicator cell and the cells' background take the level's colour; others do not.
  const QImage image = grid.grab(grid.viewport()->geometry()).toImage();
  const auto indicator = [&](int row) {
    return image.pixelColor(TDBGrid::kIndicatorWidth / 2, grid.CellRect(row, 0).center().y());
  };
  const auto background = [&](int row) {
    // Near the bottom right corner, clear of the left-aligned text and just inside the grid lines,
    // so the pixel is plain background.
    return image.pixelColor(grid.CellRect(row, 1).bottomRight() - QPoint(2, 1));
  };
  EXPECT_EQ(indicator(0), grid.palette().color(QPalette::Button));
  EXPECT_EQ(background(0), grid.palette().color(QPalette::Base));
  const QColor amber = indicator(1), red = indicator(2);
  // Bounds rather than exact shades: the amber mark is 240, 176, 0 and the red one 216, 42, 42.
  EXPECT_GT(amber.red(), 200);
  EXPECT_GT(amber.green(), 120);
  EXPECT_LT(amber.blue(), 60);
  EXPECT_GT(red.red(), 180);
  EXPECT_LT(red.green(), 80);
  EXPECT_NE(background(1), background(0));
  EXPECT_NE(background(2), background(0));
  EXPECT_NE(background(2), background(1));

  // The row's text is its tooltip over any of its cells and its indicator, after a cell's
  // own note.
  const auto tooltip = [&](const QPoint& at) {
    QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &help);
    // An ignored event counts as no tip, even if the tip of the previous call is still visible.
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tooltip(grid.CellRect(1, 1).center()), QString::fromUtf8("uyarı: two"));
  EXPECT_EQ(tooltip({TDBGrid::kIndicatorWidth / 2, grid.CellRect(2, 0).center().y()}),
            "hata: three");
  // This cell has both texts: its own conversion error first, then the row's mark on a new line.
  EXPECT_EQ(tooltip(grid.CellRect(2, 2).center()), "'30' is no number\nhata: three");
  EXPECT_EQ(tooltip(grid.CellRect(0, 1).center()), "");
  EXPECT_TRUE(shown.isEmpty());
}
