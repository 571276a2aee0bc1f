/*
 * Presents a TDBGrid to Qt's accessibility as a table of column headers and cells. Qt gets a
 * TGridTable from GridFactory; the table makes a TGridCell when a place is first asked for,
 * registers it with QAccessible and keeps its id. Both work out their answers from the grid at the
 * time of the call, so text, focus and selection follow the dataset. Changes travel the other way,
 * as events that name the grid and go to the sink or to Qt. Child indexes count the headers first,
 * so row r starts at (r + 1) * columns.
 */
#include "platform/widgets/DBGridAccessible.h"

#include <QtGui/qtguiglobal.h>

// A Qt built without accessibility (the one for Windows, see scripts/build-qt-windows.sh) has
// none of these interfaces: the grid is then told to no one.
#if QT_CONFIG(accessibility)

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>

#include "platform/widgets/DBGrid.h"

namespace {

class TGridTable;

// One cell of the table, or with row -1 one column's header; it reads the grid at each call.
class TGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  TGridCell(TDBGrid* grid, int row, int column) : FGrid(grid), FRow(row), FColumn(column) {}

  // The QPointer turns null when the grid is destroyed, which makes a surviving cell invalid. A
  // header's row of -1 is below every row count, so headers stay valid while the dataset is
  // closed. A cell's place can become invalid and later valid again as rows go and return.
  bool isValid() const override {
    return FGrid && FColumn < FGrid->ColumnCount() && FRow < FGrid->RowCount();
  }
  // A cell has no QObject of its own, so an event about it names the grid and a child index.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
  // Qt keeps one interface per object, so this is the same pointer as the table itself;
  // TGridTable::indexOfChild relies on that.
  QAccessibleInterface* parent() const override {
    return FGrid ? QAccessible::queryAccessibleInterface(FGrid) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (FRow < 0) return t == QAccessible::Name ? FGrid->ColumnTitle(FColumn) : QString();
    if (t == QAccessible::Name) return FGrid->Cell(FRow, FColumn).Text;
    if (t == QAccessible::Description) {
      QStringList parts{FGrid->Cell(FRow, FColumn).Note, FGrid->RowMark(FRow).Text};
      // Empty parts are dropped before joining, so a cell with only a row mark gets no leading
      // line break. With both a note and a mark, the note comes first.
      parts.removeAll(QString());
      return parts.join('\n');
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}  // read-only
  QRect rect() const override {
    if (!isValid()) return {};
    // The max only keeps -1 out of CellRect; a header's rectangle is replaced on the next line.
    QRect cell = FGrid->CellRect(std::max(FRow, 0), FColumn);
    if (FRow < 0) cell = FGrid->TitleRect(FColumn);
    // Cut to the viewport, then mapped to the screen. A column scrolled out of view ends up with
    // an empty rectangle, which childAt can't hit.
    const QRect shown = cell & FGrid->viewport()->rect();
    return {FGrid->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
  }
  QAccessible::Role role() const override {
    return FRow < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.readOnly = true;
    if (FRow < 0) return state;
    state.focusable = true;
    state.selectable = true;
    const QRect shown = FGrid->CellRect(FRow, FColumn) & FGrid->viewport()->rect();
    state.invisible = shown.isEmpty();
    state.offscreen = shown.isEmpty();
    if (isSelected()) {
      state.selected = true;
      // A cell stays selected when the grid loses the focus, but is focused only while the grid
      // has it.
      state.focused = FGrid->hasFocus();
    }
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast is needed: the table cell interface is the second base and has another address than
    // this, and the caller gets only a void pointer.
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                : nullptr;
  }

  // The current cell is the selected one.
  bool isSelected() const override {
    // FRow >= 0 matters because CurrentRow is -1 when there is no record, which would otherwise
    // match the header of the current column.
    return isValid() && FRow >= 0 && FRow == FGrid->CurrentRow() &&
           FColumn == FGrid->CurrentColumn();
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return FColumn; }
  int rowIndex() const override { return FRow; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  const QPointer<TDBGrid> FGrid;
  const int FRow;     // -1: the column's header
  const int FColumn;
};

// The grid: a table whose children are the column headers, then the cells row by row.
class TGridTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TGridTable(TDBGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  // QAccessible holds the registered cells, so they are deleted through their ids; otherwise they
  // would stay registered after the table is gone.
  ~TGridTable() override {
    for (const QAccessible::Id id : std::as_const(FCells)) QAccessible::deleteAccessibleInterface(id);
  }

  TDBGrid& Grid() const { return *static_cast<TDBGrid*>(widget()); }

  // The interface of a header (row -1) or a cell, made on first use and then kept.
  QAccessibleInterface* Cell(int row, int column) const {
    // Checked against the grid as it is now. A cell made for a row that has since gone stays in
    // FCells but is not handed out until the row exists again.
    if (column < 0 || column >= Grid().ColumnCount() || row < -1 || row >= Grid().RowCount())
      return nullptr;
    // The row, raised by one so that the header is 0, fills the upper 32 bits and the column the
    // lower. Header 2 has key 2; row 0, column 2 has 4294967298.
    const qint64 key = (qint64(row + 1) << 32) | quint32(column);
    if (const auto found = FCells.constFind(key); found != FCells.constEnd())
      return QAccessible::accessibleInterface(*found);
    auto* cell = new TGridCell(&Grid(), row, column);
    FCells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }

  // QAccessibleInterface
  int childCount() const override { return Grid().ColumnCount() * (Grid().RowCount() + 1); }
  // The reverse of indexOfChild. With three columns, index 13 is row 13 / 3 - 1 = 3, column 1, and
  // index 2 is the third header. The test for zero columns guards the division; too high an index
  // is refused by Cell.
  QAccessibleInterface* child(int index) const override {
    const int columns = Grid().ColumnCount();
    if (index < 0 || columns == 0) return nullptr;
    return Cell(index / columns - 1, index % columns);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Turns away null and the cells of another grid, whose row and column would otherwise give a
    // plausible index here.
    if (!child || child->parent() != this) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (!cell) return -1;
    const int row = child->role() == QAccessible::ColumnHeader ? -1 : cell->rowIndex();
    return (row + 1) * Grid().ColumnCount() + cell->columnIndex();
  }
  // Walks the headers and the rows in view, making interfaces as it goes. A point on the pixel
  // between two cells belongs to neither and gives null.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return Grid().hasFocus() ? Cell(Grid().CurrentRow(), Grid().CurrentColumn()) : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    // Row -1 is refused here because it means a header in Cell. selectedCells relies on this:
    // without a current record it gets null and so an empty list.
    return row < 0 ? nullptr : Cell(row, column);
  }
  int selectedCellCount() const override { return Grid().CurrentRow() >= 0 ? 1 : 0; }
  QList<QAccessibleInterface*> selectedCells() const override {
    QAccessibleInterface* current = cellAt(Grid().CurrentRow(), Grid().CurrentColumn());
    return current ? QList<QAccessibleInterface*>{current} : QList<QAccessibleInterface*>{};
  }
  QString columnDescription(int column) const override {
    return column >= 0 && column < columnCount() ? Grid().ColumnTitle(column) : QString();
  }
  QString rowDescription(int row) const override {
    return row >= 0 && row < rowCount() ? Grid().RowMark(row).Text : QString();
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return Grid().CurrentRow() >= 0 ? 1 : 0; }
  int columnCount() const override { return Grid().ColumnCount(); }
  int rowCount() const override { return Grid().RowCount(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    return Grid().CurrentRow() >= 0 ? QList<int>{Grid().CurrentRow()} : QList<int>{};
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override { return row >= 0 && row == Grid().CurrentRow(); }
  // The current record moves only by the operator's keys and clicks.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}  // cells read anew each time

 private:
  mutable QHash<qint64, QAccessible::Id> FCells;  // by (row + 1, column)
};

// Defined down here because it needs TGridTable complete. The cast holds since GridFactory makes a
// TGridTable for a TDBGrid. A header returns itself.
QList<QAccessibleInterface*> TGridCell::columnHeaderCells() const {
  if (!isValid()) return {};
  auto* table = static_cast<TGridTable*>(QAccessible::queryAccessibleInterface(FGrid));
  return {table->Cell(-1, FColumn)};
}

// Null for other objects lets Qt go on to its other factories. Qt takes over the new table.
QAccessibleInterface* GridFactory(const QString&, QObject* object) {
  if (auto* grid = qobject_cast<TDBGrid*>(object)) return new TGridTable(grid);
  return nullptr;
}

}  // namespace

void InstallDBGridAccessibility() {
  // The static's initializer runs once however many grids are built, so the factory is not
  // installed twice.
  static const bool installed = (QAccessible::installFactory(GridFactory), true);
  (void)installed;
}

namespace {

bool Listening() { return DBGridAccessibleSink || QAccessible::isActive(); }

// The event lives on the caller's stack, so a sink must copy what it wants to keep.
void Tell(QAccessibleEvent& event) {
  if (DBGridAccessibleSink)
    DBGridAccessibleSink(event);
  else
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void DBGridAccessibleReset(TDBGrid& grid) {
  if (!Listening()) return;
  QAccessibleTableModelChangeEvent reset(&grid, QAccessibleTableModelChangeEvent::ModelReset);
  Tell(reset);
}

void DBGridAccessibleFocus(TDBGrid& grid) {
  if (!Listening() || !grid.hasFocus() || grid.CurrentRow() < 0) return;
  QAccessibleEvent focus(&grid, QAccessible::Focus);
  // The same count as indexOfChild: row 1, column 1 of three columns is (1 + 1) * 3 + 1 = 7.
  focus.setChild((grid.CurrentRow() + 1) * grid.ColumnCount() + grid.CurrentColumn());
  Tell(focus);
}

#else

// Empty bodies let TDBGrid and its data link call these without a condition of their own.
void InstallDBGridAccessibility() {}
void DBGridAccessibleReset(TDBGrid&) {}
void DBGridAccessibleFocus(TDBGrid&) {}

#endif
