#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CellText.h"

namespace {

constexpr int kTextPadding = 2;
constexpr int kResizeGrip = 3;  // pixels either side of a title's right edge
constexpr int kMinColumnWidth = 8;

}  // namespace

// Tells the grid of every change of the dataset; the grid then repaints what it shows.
class TDBGrid::TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TDBGrid& grid) : FGrid(grid) {}

 protected:
  void ActiveChanged() override { FGrid.DataChanged(); }
  void DataSetChanged() override { FGrid.DataChanged(); }
  void DataSetScrolled(int) override { FGrid.DataChanged(); }
  void RecordChanged(TField*) override { FGrid.viewport()->update(); }
  void LayoutChanged() override { FGrid.DataChanged(); }

 private:
  TDBGrid& FGrid;
};

TDBGrid::TDBGrid(QWidget* parent)
    : QAbstractScrollArea(parent), FDataLink(std::make_unique<TGridDataLink>(*this)) {
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);  // the resize cursor over title edges
  viewport()->setBackgroundRole(QPalette::Base);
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
    for (int i = 0; i < ColumnCount(); ++i)
      columns.push_back({ColumnField(i)->FieldName(), {}, ColumnWidth(i)});
    FColumns = std::move(columns);
  }
  FColumns[static_cast<std::size_t>(column)].Width = std::max(width, kMinColumnWidth);
  UpdateScrollBars();
  viewport()->update();
}

// --- Geometry --------------------------------------------------------------------------------

int TDBGrid::RowHeight() const { return fontMetrics().height() + 4; }
int TDBGrid::TitleHeight() const { return RowHeight(); }

int TDBGrid::VisibleRowCount() const {
  return std::max(1, (viewport()->height() - TitleHeight()) / RowHeight());
}

int TDBGrid::ContentWidth() const {
  int width = kIndicatorWidth;
  for (int c = 0; c < ColumnCount(); ++c) width += ColumnWidth(c) + 1;
  return width;
}

int TDBGrid::ColumnLeft(int column) const {
  int x = kIndicatorWidth + 1 - horizontalScrollBar()->value();
  for (int c = 0; c < column; ++c) x += ColumnWidth(c) + 1;
  return x;
}

int TDBGrid::ColumnAt(int x) const {
  if (x <= kIndicatorWidth) return -1;
  for (int c = 0; c < ColumnCount(); ++c)
    if (x < ColumnLeft(c) + ColumnWidth(c) + 1) return c;
  return -1;
}

int TDBGrid::RowAt(int y) const {
  if (y < TitleHeight()) return -1;
  return (y - TitleHeight()) / RowHeight();
}

QRect TDBGrid::CellRect(int row, int column) const {
  return {ColumnLeft(column), TitleHeight() + row * RowHeight(), ColumnWidth(column),
          RowHeight() - 1};
}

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
  return FDataLink->Active() ? FDataLink->DataSet() : nullptr;
}

int TDBGrid::RowCount() const { return FDataLink->RecordCount(); }

int TDBGrid::CurrentRow() const { return RowCount() > 0 ? FDataLink->ActiveRecord() : -1; }

TDBGrid::TCell TDBGrid::Cell(int row, int column) const {
  TField* field = ColumnField(column);
  if (!field || row < 0 || row >= RowCount()) return {};
  // The row's buffer is the active record while its field is read; the old one comes back.
  struct Restore {
    TDataLink& link;
    const int old;
    ~Restore() { link.SetActiveRecord(old); }
  } restore{*FDataLink, FDataLink->ActiveRecord()};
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

// --- Following the dataset -------------------------------------------------------------------

void TDBGrid::DataChanged() {
  FCurrentColumn = std::clamp(FCurrentColumn, 0, std::max(0, ColumnCount() - 1));
  UpdateScrollBars();
  viewport()->update();
}

void TDBGrid::UpdateBufferCount() { FDataLink->SetBufferCount(VisibleRowCount()); }

void TDBGrid::UpdateScrollBars() {
  FSyncingScrollBar = true;
  QScrollBar* bar = verticalScrollBar();
  const TDataSet* ds = ActiveDataSet();
  if (!ds || ds->IsEmpty()) {
    bar->setRange(0, 0);
  } else {
    const int count = ds->RecordCount();
    const int recNo = ds->RecNo();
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
  across->setRange(0, std::max(0, ContentWidth() - viewport()->width()));
  across->setPageStep(std::max(1, viewport()->width()));
  across->setSingleStep(20);
  FSyncingScrollBar = false;
}

template <typename Move>
void TDBGrid::Guarded(Move move) {
  TDataSet* ds = ActiveDataSet();
  if (!ds) return;
  try {
    move(*ds);
  } catch (const std::exception& e) {
    Application().HandleException(e);
  }
  UpdateScrollBars();
}

void TDBGrid::MoveBy(int distance) {
  Guarded([distance](TDataSet& ds) { ds.MoveBy(distance); });
}

void TDBGrid::VerticalAction(int action) {
  if (FSyncingScrollBar) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      MoveBy(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      MoveBy(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      MoveBy(VisibleRowCount());
      break;
    case QAbstractSlider::SliderPageStepSub:
      MoveBy(-VisibleRowCount());
      break;
    case QAbstractSlider::SliderToMinimum:
      Guarded([](TDataSet& ds) { ds.First(); });
      break;
    case QAbstractSlider::SliderToMaximum:
      Guarded([](TDataSet& ds) { ds.Last(); });
      break;
    case QAbstractSlider::SliderMove: {
      const int position = verticalScrollBar()->sliderPosition();
      Guarded([position](TDataSet& ds) {
        const int count = ds.RecordCount();
        if (count > 0 && ds.RecNo() >= 1) {
          ds.SetRecNo(std::clamp(position + 1, 1, count));
        } else if (position == 0) {
          ds.First();
        } else if (position == 2) {
          ds.Last();
        }
      });
      break;
    }
    default:
      return;
  }
  // Qt applies the slider position after this signal: make it the dataset's.
  verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

void TDBGrid::scrollContentsBy(int, int) { viewport()->update(); }

// --- Events ----------------------------------------------------------------------------------

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateBufferCount();
  DataChanged();
}

void TDBGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int lastColumn = std::max(0, ColumnCount() - 1);
  auto setColumn = [this](int column) {
    FCurrentColumn = column;
    // Bring the current column into view.
    QScrollBar* across = horizontalScrollBar();
    const int left = ColumnLeft(column) + across->value() - kIndicatorWidth - 1;
    const int right = left + ColumnWidth(column) + kIndicatorWidth + 1;
    if (left < across->value())
      across->setValue(left);
    else if (right > across->value() + viewport()->width())
      across->setValue(right - viewport()->width());
    viewport()->update();
  };
  switch (event->key()) {
    case Qt::Key_Up:
      MoveBy(-1);
      break;
    case Qt::Key_Down:
      MoveBy(1);
      break;
    case Qt::Key_PageUp:
      MoveBy(-VisibleRowCount());
      break;
    case Qt::Key_PageDown:
      MoveBy(VisibleRowCount());
      break;
    case Qt::Key_Home:
      if (ctrl)
        Guarded([](TDataSet& ds) { ds.First(); });
      else
        setColumn(0);
      break;
    case Qt::Key_End:
      if (ctrl)
        Guarded([](TDataSet& ds) { ds.Last(); });
      else
        setColumn(lastColumn);
      break;
    case Qt::Key_Left:
      setColumn(std::max(0, FCurrentColumn - 1));
      break;
    case Qt::Key_Right:
      setColumn(std::min(lastColumn, FCurrentColumn + 1));
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  const int edge = ResizeEdgeAt(pos);
  if (edge >= 0) {
    FResizing = edge;
    FResizeStartX = pos.x();
    FResizeStartWidth = ColumnWidth(edge);
    return;
  }
  const int row = RowAt(pos.y());
  const int column = ColumnAt(pos.x());
  if (row < 0 || row >= RowCount()) return;
  if (column >= 0) FCurrentColumn = column;
  MoveBy(row - CurrentRow());
  viewport()->update();
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FResizing >= 0) {
    SetColumnWidth(FResizing, FResizeStartWidth + pos.x() - FResizeStartX);
    return;
  }
  viewport()->setCursor(ResizeEdgeAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent*) { FResizing = -1; }

void TDBGrid::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  if (notches != 0) MoveBy(-notches * QApplication::wheelScrollLines());
  event->accept();
}

bool TDBGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos().y());
    const int column = ColumnAt(help->pos().x());
    const QString note =
        row >= 0 && row < RowCount() && column >= 0 ? Cell(row, column).Note : QString();
    if (note.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), note, viewport(), CellRect(row, column));
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// --- Painting --------------------------------------------------------------------------------

void TDBGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  const int rowHeight = RowHeight();
  const int titleHeight = TitleHeight();
  const int width = viewport()->width();
  const QColor line = pal.color(QPalette::Mid);
  const QColor face = pal.color(QPalette::Button);

  auto fixedCell = [&](const QRect& r) {
    p.fillRect(r, face);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  };
  auto text = [&](const QRect& r, const QString& s) {
    p.drawText(r.adjusted(kTextPadding, 0, -kTextPadding, 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
  };

  // Title row; the indicator column keeps its place when the columns scroll.
  const int columns = ColumnCount();
  p.save();
  p.setClipRect(kIndicatorWidth + 1, 0, width, viewport()->height());
  for (int c = 0; c < columns; ++c) {
    const QRect r(ColumnLeft(c), 0, ColumnWidth(c) + 1, titleHeight);
    if (r.right() < 0 || r.left() > width) continue;
    fixedCell(r.adjusted(0, 0, -1, -1));
    p.setPen(pal.color(QPalette::ButtonText));
    text(r, ColumnTitle(c));
  }
  p.restore();
  fixedCell(QRect(0, 0, kIndicatorWidth + 1, titleHeight).adjusted(0, 0, -1, -1));

  const int rows = RowCount();
  const int current = CurrentRow();
  for (int row = 0; row < rows; ++row) {
    const int top = titleHeight + row * rowHeight;
    const QRect indicator(0, top, kIndicatorWidth + 1, rowHeight);
    fixedCell(indicator.adjusted(0, 0, -1, -1));
    if (row == current) {
      // The current record: a small right-pointing triangle.
      const QPoint c = indicator.center();
      const QPoint tri[3] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
      p.setPen(Qt::NoPen);
      p.setBrush(pal.color(QPalette::ButtonText));
      p.drawPolygon(tri, 3);
      p.setBrush(Qt::NoBrush);
    }
    p.save();
    p.setClipRect(kIndicatorWidth + 1, top, width, rowHeight);
    for (int c = 0; c < columns; ++c) {
      const QRect cell = CellRect(row, c);
      if (cell.right() < 0 || cell.left() > width) continue;
      const TCell value = Cell(row, c);
      const bool selected = row == current && c == FCurrentColumn && hasFocus();
      if (selected) p.fillRect(cell, pal.color(QPalette::Highlight));
      p.setPen(line);
      p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
      p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
      if (!value.Note.isEmpty()) {
        // A cell that could not be shown as asked: its stored text, in red, with a red corner.
        p.setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(0xB0, 0, 0));
        text(cell, value.Text);
        const QPoint tr = cell.topRight();
        const QPoint corner[3] = {{tr.x() - 5, tr.y()}, {tr.x(), tr.y()}, {tr.x(), tr.y() + 5}};
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0, 0));
        p.drawPolygon(corner, 3);
        p.setBrush(Qt::NoBrush);
      } else {
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        text(cell, value.Text);
      }
    }
    p.restore();
  }
}
