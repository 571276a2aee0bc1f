/*
 * Gives Qt widgets the platform's look and its Enter key. The group box derives caption and frame
 * from the font's height and paints the caption over the frame. The status panel keeps the whole
 * text and the hint beside the label's own text; a new text, hint or size goes through Fit(),
 * which renews the shown text, tooltip and accessible texts together.
 */
#include "platform/widgets/StdControls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

QRect TGroupBox::CaptionRect() const {
  const QFontMetrics metrics = fontMetrics();
  const int width = metrics.horizontalAdvance(title());
  return {kCaptionLeft + kCaptionPadding, 0, width, metrics.height()};
}

QRect TGroupBox::FrameRect() const {
  // A font height of 13 puts the edge at 13 / 2 - 1 = 5.
  const int top = fontMetrics().height() / 2 - 1;
  // The light edge lies one pixel right of and below the dark one, inside the box.
  return QRect(0, top, width() - 1, height() - top - 1);
}

void TGroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect frame = FrameRect();
  p.setPen(pal.color(QPalette::Light));
  // drawRect with this pen covers one pixel more than the rectangle's width and height, hence the
  // -1. In a box 200 wide the dark right edge falls on x 198 and the light one on 199. Light goes
  // first, so that dark wins where they cross.
  p.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
  p.setPen(pal.color(QPalette::Dark));
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  if (title().isEmpty()) return;
  const QRect caption = CaptionRect();
  // Erases both edge lines behind the caption, so it has to come after the frame.
  p.fillRect(caption.adjusted(-kCaptionPadding, 0, kCaptionPadding, 0),
             pal.color(backgroundRole()));
  p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

TStatusPanel::TStatusPanel(QWidget* parent) : QLabel(parent) {
  // The sunken edge is drawn here, one pixel wide, as the platform's status panel has it.
  setFrameStyle(QFrame::NoFrame);
  setContentsMargins(1, 1, 1, 1);
  setTextFormat(Qt::PlainText);
  setIndent(2);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // never wider for its text
}

void TStatusPanel::SetSimpleText(const QString& text) {
  FText = text;
  Fit();
}

void TStatusPanel::SetHint(const QString& hint) {
  FHint = hint;
  Fit();
}

void TStatusPanel::paintEvent(QPaintEvent* event) {
  // The label paints first, so that its contents cannot cover the edge.
  QLabel::paintEvent(event);
  QPainter p(this);
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void TStatusPanel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void TStatusPanel::Fit() {
  // A panel 120 wide has 120 - 2 = 118 inside its margins, and 118 - 4 = 114 for the text after
  // the indent. A very narrow panel would go negative, so the width is held at 0 below.
  const int room = contentsRect().width() - 2 * indent();
  const QString shown = fontMetrics().elidedText(FText, Qt::ElideRight, std::max(room, 0));
  setText(shown);
  QStringList tip;
  if (shown != FText) tip << FText;
  if (!FHint.isEmpty()) tip << FHint;
  setToolTip(tip.join('\n'));
#if QT_CONFIG(accessibility)
  // A screen reader reads the whole text, not what fits, and the reason as its description.
  setAccessibleName(FText);
  setAccessibleDescription(toolTip());
#endif
}

void TStatusPanel::SetAlarm(bool alarm) {
  FAlarm = alarm;
  if (!alarm) {
    setPalette(QPalette());  // nothing of its own: the window's colours again
    return;
  }
  QPalette colours = palette();
  // Sets the colour for all three palette groups, so the text stays red in an inactive window too.
  colours.setColor(foregroundRole(), QColor(0xC0, 0, 0));
  setPalette(colours);
}

namespace {

class TEnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      auto* button = qobject_cast<QPushButton*>(watched);
      // Enter on the number pad carries the keypad modifier, which is therefore ignored; with
      // Ctrl, Shift or Alt the key is left alone.
      if (button && button->isEnabled() &&
          (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        button->click();
        // Ends the event here: an auto-default button would otherwise click a second time for the
        // same key.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void PressButtonsOnEnter(QWidget& window) {
  // One filter serves all the buttons, and the window owns it.
  auto* filter = new TEnterPressesButton(&window);
  for (QPushButton* button : window.findChildren<QPushButton*>())
    button->installEventFilter(filter);
}
