// TDBGrid: the read-only data-aware grid. It shows the records of the dataset behind a
// TDataSource, one row per record, under a title row, with an indicator column that marks the
// current record.
//
// The grid keeps no copy of the data. It is a view through a TDataLink: it asks the dataset for
// as many record buffers as rows fit, and paints each row by making that buffer the active
// record for a moment and reading the fields' DisplayText. So a list of a million lines costs no
// more than the visible page. The vertical scroll bar stands for the record number (RecNo of
// RecordCount); where the dataset gives no record numbers it shows only first, middle or last.
//
// A click on a row, the arrow keys, PageUp/PageDown, Ctrl+Home/Ctrl+End, the wheel and the scroll
// bar move the dataset's current record; Left/Right/Home/End move the current column. A column
// is resized by dragging the right edge of its title.
//
// A cell whose display text cannot be made (the field's OnGetText raised, say a price that is
// no number) shows the field's stored text instead, marked, with the error's text as tooltip.
// Errors of a move go to the application's error display.
//
// A row may be marked as a whole, as a warning or an error, by OnRowMark: its indicator cell
// and its cells take the level's colour, and the mark's text is the row's tooltip.
//
// To assistive technology the grid is a table of the rows in view (DBGridAccessible.h).
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataSource;
class TDataSet;
class TField;

// One column of the grid: the field it shows, by name, with its title and width in pixels.
struct TColumn {
  std::string FieldName;
  QString Title;   // "" shows the field's DisplayName
  int Width = -1;  // below 0: from the field's DisplayWidth
};

// How a row stands out as a whole, and why.
enum class TRowLevel { None, Warning, Error };
struct TRowMark {
  TRowLevel Level = TRowLevel::None;
  QString Text;  // the row's tooltip; "" for none
};

class TDBGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  // The source must outlive the grid, or be unset first.
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);

  // The columns, left to right; when none are set, one per visible field of the dataset.
  void SetColumns(std::vector<TColumn> columns);
  int ColumnCount() const;
  QString ColumnTitle(int column) const;
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);

  // What the grid shows, read as painting reads it.
  // Whole rows that fit below the title row: the number of buffers the grid asks for.
  int VisibleRowCount() const;
  // Rows that hold a record now (0 while the dataset is closed).
  int RowCount() const;
  // The row of the current record, -1 when there is none.
  int CurrentRow() const;
  int CurrentColumn() const { return FCurrentColumn; }
  struct TCell {
    QString Text;
    QString Note;  // why the display text could not be made; "" for an ordinary cell
  };
  // REQUIRES: 0 <= row < RowCount(), 0 <= column < ColumnCount().
  TCell Cell(int row, int column) const;
  // The mark of a row that holds a record: OnRowMark's answer; no mark without one.
  // REQUIRES: 0 <= row < RowCount().
  TRowMark RowMark(int row) const;
  // Asked for each row painted and for a row's tooltip, with the row's record made the
  // dataset's active record for the call (as a cell's text is read); it must not move the
  // dataset. Call viewport()->update() when the marks change while the records do not.
  std::function<TRowMark(TDataSet&)> OnRowMark;
  // Where a data cell is painted, in viewport coordinates; and a column's title.
  QRect CellRect(int row, int column) const;
  QRect TitleRect(int column) const;
  int RowHeight() const;
  static constexpr int kIndicatorWidth = 11;
  static constexpr int kTextPadding = 2;  // between a cell's edge and its text

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class TGridDataLink;
  friend class TGridDataLink;

  // A resolved column: the field is looked up at every use, as fields come and go with opens.
  TField* ColumnField(int column) const;
  TDataSet* ActiveDataSet() const;
  int TitleHeight() const;
  int ContentWidth() const;
  int ColumnLeft(int column) const;  // viewport x, horizontal scrolling applied
  int ColumnAt(int x) const;
  int RowAt(int y) const;
  int ResizeEdgeAt(const QPoint& pos) const;
  void DataChanged();
  void UpdateScrollBars();
  void UpdateBufferCount();
  void VerticalAction(int action);
  // Runs a move of the dataset; its failure goes to the error display.
  template <typename Move>
  void Guarded(Move move);
  void MoveBy(int distance);

  const std::unique_ptr<TGridDataLink> FDataLink;
  std::vector<TColumn> FColumns;
  int FCurrentColumn = 0;
  int FResizing = -1;  // the column whose width is being dragged
  int FResizeStartX = 0;
  int FResizeStartWidth = 0;
  bool FSyncingScrollBar = false;
};
