// TDBGrid: construction, columns, geometry, reading the dataset and following it. Painting
// is in DBGridPaint.cpp, keys, mouse and the scroll bar in DBGridInput.cpp.
#include "platform/widgets/DBGrid.h"

#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/sysutils/ScopeGuard.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/DBGridAccessible.h"

namespace {

constexpr int kMinColumnWidth = 8;
constexpr int kResizeGrip = 3;  // pixels either side of a title's right edge

}  // namespace

// Tells the grid of every change of the dataset; the grid then repaints what it shows.
class TDBGrid::TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TDBGrid& grid) : FGrid(grid) {}

 protected:
  void ActiveChanged() override { Reset(); }
  void DataSetChanged() override { Reset(); }
  // A move within the open dataset tells only the new focus, without the model reset that Reset
  // sends. DataChanged comes first so that the scroll bars already follow the new record.
  void DataSetScrolled(int) override {
    FGrid.DataChanged();
    DBGridAccessibleFocus(FGrid);
  }
  // A changed value alters neither the columns nor the record count, so a repaint is enough and
  // the scroll bars stay as they are.
  void RecordChanged(TField*) override { FGrid.viewport()->update(); }
  void LayoutChanged() override { Reset(); }

 private:
  // The reset goes out before the focus, because the focus event names a child index that counts
  // in the new rows and columns.
  void Reset() {
    FGrid.DataChanged();
    DBGridAccessibleReset(FGrid);
    DBGridAccessibleFocus(FGrid);
  }

  TDBGrid& FGrid;
};

// FDataLink is the first member and is built before FColumns and the rest, so the link's
// constructor may only store the reference and must not call the grid.
TDBGrid::TDBGrid(QWidget* parent)
    : QAbstractScrollArea(parent), FDataLink(std::make_unique<TGridDataLink>(*this)) {
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);  // the resize cursor over title edges
  viewport()->setBackgroundRole(QPalette::Base);
  InstallDBGridAccessibility();
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TDBGrid::VerticalAction);
  UpdateScrollBars();
}

TDBGrid::~TDBGrid() = default;

TDataSource* TDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* source) {
  FDataLink->SetDataSource(source);
  UpdateBufferCount();
  DataChanged();
}

// --- Columns ---------------------------------------------------------------------------------

void TDBGrid::SetColumns(std::vector<TColumn> columns) {
  FColumns = std::move(columns);
  DataChanged();
}

int TDBGrid::ColumnCount() const {
  if (!FColumns.empty()) return static_cast<int>(FColumns.size());
  const TDataSet* ds = FDataLink->DataSet();
  if (!ds) return 0;
  int count = 0;
  for (int i = 0; i < ds->Fields().Count(); ++i) count += ds->Fields()[i].Visible();
  return count;
}

// Finds the field at each call instead of caching it. Set columns go by name; default ones count
// down over the visible fields, so with A, a hidden B, and C, column 1 skips B and gives C.
// Callers must expect null.
TField* TDBGrid::ColumnField(int column) const {
  const TDataSet* ds = FDataLink->DataSet();
  if (!ds || column < 0) return nullptr;
  if (!FColumns.empty())
    return column < static_cast<int>(FColumns.size())
               ? ds->FindField(FColumns[static_cast<std::size_t>(column)].FieldName)
               : nullptr;
  for (int i = 0; i < ds->Fields().Count(); ++i) {
    if (!ds->Fields()[i].Visible()) continue;
    if (column-- == 0) return &ds->Fields()[i];
  }
  return nullptr;
}

QString TDBGrid::ColumnTitle(int column) const {
  if (!FColumns.empty() && !FColumns[static_cast<std::size_t>(column)].Title.isEmpty())
    return FColumns[static_cast<std::size_t>(column)].Title;
  const TField* field = ColumnField(column);
  return field ? DecodeCellText(field->DisplayName()) : QString();
}

// A set width wins; otherwise it is measured in digits. With a digit 7 pixels wide, a DisplayWidth
// of 30 gives 30 * 7 + 2 * 2 = 214. Without a field, or with a DisplayWidth of 0, 10 digits are
// taken, giving 74.
int TDBGrid::ColumnWidth(int column) const {
  if (!FColumns.empty() && FColumns[static_cast<std::size_t>(column)].Width >= 0)
    return FColumns[static_cast<std::size_t>(column)].Width;
  const TField* field = ColumnField(column);
  const int chars = field && field->DisplayWidth() > 0 ? field->DisplayWidth() : 10;
  return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 2 * kTextPadding;
}

void TDBGrid::SetColumnWidth(int column, int width) {
  if (FColumns.empty()) {
    // The default columns become set ones, so that the new width sticks.
    std::vector<TColumn> columns;
    // FColumns has to stay empty until this loop ends, since ColumnCount, ColumnField and
    // ColumnWidth answer for the default columns only while it is. That is why the list is built
    // aside and moved in afterwards.
    for (int i = 0; i < ColumnCount(); ++i)
      columns.push_back({ColumnField(i)->FieldName(), {}, ColumnWidth(i)});
    FColumns = std::move(columns);
  }
  // The lower bound also keeps a negative width out, which ColumnWidth would read as "from the
  // field".
  FColumns[static_cast<std::size_t>(column)].Width = std::max(width, kMinColumnWidth);
  UpdateScrollBars();
  viewport()->update();
}

// --- Geometry --------------------------------------------------------------------------------

int TDBGrid::RowHeight() const { return fontMetrics().height() + 4; }
int TDBGrid::TitleHeight() const { return RowHeight(); }

// The division drops a row that fits only in part: 200 pixels with rows of 18 give (200 - 18) / 18
// = 10. The result is at least 1, even when the viewport is lower than the title row.
int TDBGrid::VisibleRowCount() const {
  return std::max(1, (viewport()->height() - TitleHeight()) / RowHeight());
}

int TDBGrid::ContentWidth() const {
  int width = kIndicatorWidth;
  for (int c = 0; c < ColumnCount(); ++c) width += ColumnWidth(c) + 1;
  return width;
}

// Each column takes its width and one pixel after it, which CellRect leaves out. Unscrolled, with
// widths of 48 and 120, column 0 starts at 12, column 1 at 61 and column 2 at 182. Scrolled to the
// right, the result can be negative.
int TDBGrid::ColumnLeft(int column) const {
  int x = kIndicatorWidth + 1 - horizontalScrollBar()->value();
  for (int c = 0; c < column; ++c) x += ColumnWidth(c) + 1;
  return x;
}

// The indicator is tested first, so a column scrolled beneath it is not hit there. The pixel after
// a column counts as its own: with column 0 at 12 and 48 wide, x = 60 is column 0 and 61 is column
// 1.
int TDBGrid::ColumnAt(int x) const {
  if (x <= kIndicatorWidth) return -1;
  for (int c = 0; c < ColumnCount(); ++c)
    if (x < ColumnLeft(c) + ColumnWidth(c) + 1) return c;
  return -1;
}

// The row is not bounded by RowCount: a point below the last record gives a row that holds none.
int TDBGrid::RowAt(int y) const {
  if (y < TitleHeight()) return -1;
  return (y - TitleHeight()) / RowHeight();
}

QRect TDBGrid::CellRect(int row, int column) const {
  return {ColumnLeft(column), TitleHeight() + row * RowHeight(), ColumnWidth(column),
          RowHeight() - 1};
}

QRect TDBGrid::TitleRect(int column) const {
  return {ColumnLeft(column), 0, ColumnWidth(column), TitleHeight() - 1};
}

// An edge at x = 60 is caught from 57 to 63, within the title row only. Where the grips of narrow
// columns overlap, the left one wins.
int TDBGrid::ResizeEdgeAt(const QPoint& pos) const {
  if (pos.y() >= TitleHeight()) return -1;
  for (int c = 0; c < ColumnCount(); ++c) {
    const int edge = ColumnLeft(c) + ColumnWidth(c);
    if (std::abs(pos.x() - edge) <= kResizeGrip) return c;
  }
  return -1;
}

// --- Reading the dataset ---------------------------------------------------------------------

TDataSet* TDBGrid::ActiveDataSet() const {
  // Null while the dataset is closed. ColumnField asks the link directly instead, so the columns
  // remain while no record is there.
  return FDataLink->Active() ? FDataLink->DataSet() : nullptr;
}

int TDBGrid::RowCount() const { return FDataLink->RecordCount(); }

int TDBGrid::CurrentRow() const { return RowCount() > 0 ? FDataLink->ActiveRecord() : -1; }

TDBGrid::TCell TDBGrid::Cell(int row, int column) const {
  TField* field = ColumnField(column);
  if (!field || row < 0 || row >= RowCount()) return {};
  // The row's buffer is the active record while its field is read; the old one comes back.
  const TScopeGuard restore{
      [link = FDataLink.get(), old = FDataLink->ActiveRecord()] { link->SetActiveRecord(old); }};
  // The guard has to be made before this line, as it captures the old active record. It runs after
  // the returned cell is built, and also when a read throws.
  FDataLink->SetActiveRecord(row);
  try {
    return {DecodeCellText(field->DisplayText()), {}};
  } catch (const std::exception& e) {
    std::string stored;
    try {
      stored = field->AsString();
    } catch (const std::exception&) {
      // Nothing to show but the note.
    }
    return {DecodeCellText(stored), DecodeCellText(e.what())};
  }
}

// An exception from OnRowMark passes on to the caller, with the old active record put back on the
// way.
TRowMark TDBGrid::RowMark(int row) const {
  TDataSet* ds = ActiveDataSet();
  if (!OnRowMark || !ds || row < 0 || row >= RowCount()) return {};
  const TScopeGuard restore{
      [link = FDataLink.get(), old = FDataLink->ActiveRecord()] { link->SetActiveRecord(old); }};
  FDataLink->SetActiveRecord(row);
  return OnRowMark(*ds);
}

// --- Following the dataset -------------------------------------------------------------------

void TDBGrid::DataChanged() {
  // With no columns ColumnCount() - 1 is -1, and std::clamp requires that its upper bound is not
  // below its lower one; hence the inner max.
  FCurrentColumn = std::clamp(FCurrentColumn, 0, std::max(0, ColumnCount() - 1));
  UpdateScrollBars();
  viewport()->update();
}

void TDBGrid::UpdateBufferCount() { FDataLink->SetBufferCount(VisibleRowCount()); }

void TDBGrid::UpdateScrollBars() {
  // The flag is up while the bars are written from the dataset and comes down on the last line, so
  // a return added in between would leave it set.
  FSyncingScrollBar = true;
  QScrollBar* bar = verticalScrollBar();
  const TDataSet* ds = ActiveDataSet();
  if (!ds || ds->IsEmpty()) {
    bar->setRange(0, 0);
  } else {
    const int count = ds->RecordCount();
    const int recNo = ds->RecNo();
    // Needs a usable pair of numbers: record 5 of 200 gives the range 0 to 199 and the value 4. A
    // RecNo of 0 or a count of 0 takes the three-step bar below.
    if (count > 0 && recNo >= 1 && recNo <= count) {
      bar->setRange(0, count - 1);
      bar->setPageStep(std::max(1, VisibleRowCount()));
      bar->setValue(recNo - 1);
    } else {
      // No record numbers: the bar only tells the first, a middle and the last record apart.
      bar->setRange(0, 2);
      bar->setPageStep(1);
      bar->setValue(ds->Bof() ? 0 : ds->Eof() ? 2 : 1);
    }
  }
  QScrollBar* across = horizontalScrollBar();
  // Content 400 pixels wide in a viewport of 300 gives the range 0 to 100. Content that fits gives
  // 0 to 0, and the bar, shown as needed, goes away.
  across->setRange(0, std::max(0, ContentWidth() - viewport()->width()));
  across->setPageStep(std::max(1, viewport()->width()));
  across->setSingleStep(20);
  FSyncingScrollBar = false;
}

// No pixels are shifted, because ColumnLeft reads the horizontal bar at each call and the
// indicator column stays in place.
void TDBGrid::scrollContentsBy(int, int) { viewport()->update(); }

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateBufferCount();
  DataChanged();
}
