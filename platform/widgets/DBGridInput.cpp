// TDBGrid: keys, mouse, wheel, the scroll bar and the error note's tooltip. Each moves the
// dataset through Guarded, so that a failing move reaches the error display.
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBGridAccessible.h"

// Runs move on the active dataset and does nothing without one. A std::exception goes to
// HandleException instead of leaving the event handler, and the scroll bars are refreshed even
// then, because a failed move may still have changed the position.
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

// An action that arrives while FSyncingScrollBar is set moves nothing.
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
      // While the action is being signalled, sliderPosition() already holds the new place and
      // value() still the old one.
      const int position = verticalScrollBar()->sliderPosition();
      Guarded([position](TDataSet& ds) {
        const int count = ds.RecordCount();
        // With a known count and record number the slider is zero-based: position 59 selects
        // record 60, and the clamp keeps the result within 1..count. Otherwise only the end
        // positions act, 0 for First and 2 for Last, and position 1 leaves the record alone.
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

// --- Events ----------------------------------------------------------------------------------

void TDBGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
  DBGridAccessibleFocus(*this);
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // Stays 0 when there are no columns, so End and Right never yield -1.
  const int lastColumn = std::max(0, ColumnCount() - 1);
  auto setColumn = [this](int column) {
    FCurrentColumn = column;
    // Bring the current column into view.
    QScrollBar* across = horizontalScrollBar();
    // ColumnLeft() is a viewport coordinate, so adding the scroll value makes left independent of
    // scrolling, measured from the end of the indicator column. right adds the indicator's width
    // back: unscrolled, a column at 280 of width 80 in a viewport of 300 gives right = 360 and
    // scrolls to 60.
    const int left = ColumnLeft(column) + across->value() - kIndicatorWidth - 1;
    const int right = left + ColumnWidth(column) + kIndicatorWidth + 1;
    if (left < across->value())
      across->setValue(left);
    else if (right > across->value() + viewport()->width())
      across->setValue(right - viewport()->width());
    viewport()->update();
    DBGridAccessibleFocus(*this);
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
      // Other keys go to the base class and return before accept(), so its decision about the
      // event stands.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  // Tested before the cells, so that a press on a column edge starts a resize and leaves the
  // current record and column as they were.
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
  // A press on a row but outside its columns still selects the record and keeps the current
  // column.
  if (column >= 0) FCurrentColumn = column;
  MoveBy(row - CurrentRow());
  viewport()->update();
  DBGridAccessibleFocus(*this);
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FResizing >= 0) {
    // Measured from the values saved at the press, so repeated moves do not add up: width 40,
    // pressed at 100, pointer now at 125 gives 65.
    SetColumnWidth(FResizing, FResizeStartWidth + pos.x() - FResizeStartX);
    return;
  }
  viewport()->setCursor(ResizeEdgeAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

// -1 means that no column is being resized.
void TDBGrid::mouseReleaseEvent(QMouseEvent*) { FResizing = -1; }

void TDBGrid::wheelEvent(QWheelEvent* event) {
  // A wheel notch is 120 units and turning away from the user is positive, hence the minus: 240
  // with 3 lines per notch moves 6 records up.
  const int notches = event->angleDelta().y() / 120;
  if (notches != 0) MoveBy(-notches * QApplication::wheelScrollLines());
  event->accept();
}

bool TDBGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos().y());
    const int column = ColumnAt(help->pos().x());
    QStringList tips;
    QRect area;
    if (row >= 0 && row < RowCount()) {
      // Over a cell: its own note first; anywhere on the row (its indicator too): the row's.
      if (column >= 0) {
        tips << Cell(row, column).Note;
        area = CellRect(row, column);
      } else {
        area = QRect(0, CellRect(row, 0).top(), kIndicatorWidth + 1, RowHeight());
      }
      tips << RowMark(row).Text;
      // Empty notes and texts are dropped before the join, so a single tip gets no blank line and
      // an unmarked cell leaves the list empty.
      tips.removeAll(QString());
    }
    if (tips.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // The tip disappears once the pointer leaves area, so a neighbouring cell or row has to ask
      // for its own.
      QToolTip::showText(help->globalPos(), tips.join('\n'), viewport(), area);
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}
