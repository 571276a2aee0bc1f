// TDBGrid: painting the title row, the indicator column and the visible rows.
#include <QPainter>

#include "platform/widgets/DBGrid.h"

namespace {

// Every colour the grid paints with: the style's, from the palette, except the marks of a
// cell whose display text could not be made, which are red whatever the style.
struct TGridColours {
  explicit TGridColours(const QPalette& pal)
      : FixedFace(pal.color(QPalette::Button)),
        FixedLight(pal.color(QPalette::Light)),
        FixedShadow(pal.color(QPalette::Dark)),
        FixedText(pal.color(QPalette::ButtonText)),
        GridLine(pal.color(QPalette::Mid)),
        CellText(pal.color(QPalette::Text)),
        Selected(pal.color(QPalette::Highlight)),
        SelectedText(pal.color(QPalette::HighlightedText)) {}
  const QColor FixedFace;    // title and indicator cells
  const QColor FixedLight;   // their raised top and left edge
  const QColor FixedShadow;  // their bottom and right edge
  const QColor FixedText;    // titles and the current-record triangle
  const QColor GridLine;     // between data cells
  const QColor CellText;
  const QColor Selected;  // the current cell while the grid has the focus
  const QColor SelectedText;
  const QColor NoteText{0xB0, 0, 0};    // the stored text shown instead of the display text
  const QColor NoteCorner{0xD0, 0, 0};  // the corner mark of such a cell
  // A marked row: its indicator cell, and behind its cells, amber for a warning and red for
  // an error, whatever the style, pale enough behind text to keep it readable.
  const QColor WarningMark{0xF0, 0xB0, 0x00};
  const QColor WarningRow{0xFF, 0xF2, 0xC6};
  const QColor ErrorMark{0xD8, 0x2A, 0x2A};
  const QColor ErrorRow{0xFF, 0xD9, 0xD9};

  const QColor* Mark(TRowLevel level) const {
    return level == TRowLevel::Error     ? &ErrorMark
           : level == TRowLevel::Warning ? &WarningMark
                                         : nullptr;
  }
  const QColor* Row(TRowLevel level) const {
    return level == TRowLevel::Error     ? &ErrorRow
           : level == TRowLevel::Warning ? &WarningRow
                                         : nullptr;
  }
};

}  // namespace

void TDBGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const TGridColours colour(palette());
  const int rowHeight = RowHeight();
  const int titleHeight = TitleHeight();
  const int width = viewport()->width();

  auto fixedCell = [&](const QRect& r) {
    p.fillRect(r, colour.FixedFace);
    p.setPen(colour.FixedLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(colour.FixedShadow);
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
    p.setPen(colour.FixedText);
    text(r, ColumnTitle(c));
  }
  p.restore();
  fixedCell(QRect(0, 0, kIndicatorWidth + 1, titleHeight).adjusted(0, 0, -1, -1));

  const int rows = RowCount();
  const int current = CurrentRow();
  for (int row = 0; row < rows; ++row) {
    const int top = titleHeight + row * rowHeight;
    const QRect indicator(0, top, kIndicatorWidth + 1, rowHeight);
    const TRowLevel level = RowMark(row).Level;
    fixedCell(indicator.adjusted(0, 0, -1, -1));
    if (const QColor* mark = colour.Mark(level))
      p.fillRect(indicator.adjusted(1, 1, -2, -2), *mark);
    if (row == current) {
      // The current record: a small right-pointing triangle.
      const QPoint c = indicator.center();
      const QPoint tri[3] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
      p.setPen(Qt::NoPen);
      p.setBrush(colour.FixedText);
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
      if (selected)
        p.fillRect(cell, colour.Selected);
      else if (const QColor* tint = colour.Row(level))
        p.fillRect(cell, *tint);
      p.setPen(colour.GridLine);
      p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
      p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
      if (!value.Note.isEmpty()) {
        // A cell that could not be shown as asked: its stored text, in red, with a red corner.
        p.setPen(selected ? colour.SelectedText : colour.NoteText);
        text(cell, value.Text);
        const QPoint tr = cell.topRight();
        const QPoint corner[3] = {{tr.x() - 5, tr.y()}, {tr.x(), tr.y()}, {tr.x(), tr.y() + 5}};
        p.setPen(Qt::NoPen);
        p.setBrush(colour.NoteCorner);
        p.drawPolygon(corner, 3);
        p.setBrush(Qt::NoBrush);
      } else {
        p.setPen(selected ? colour.SelectedText : colour.CellText);
        text(cell, value.Text);
      }
    }
    p.restore();
  }
}
