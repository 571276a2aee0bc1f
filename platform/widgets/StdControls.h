// Habits of the platform's standard controls that Qt's widgets lack.
//
// TGroupBox draws a group box as the platform does: an etched frame around the whole box,
// its top edge at the middle of the caption's height, and the caption set into that edge
// 8 pixels from the left, on the window's colour, so that the edge stops short of it. The
// children keep their places: nothing of the box's layout changes.
//
// TStatusPanel is a one-line text in a sunken panel, as a status bar's simple panel shows it:
// a text too long for it is cut at its right end with "…", and the whole text is then its
// tooltip (before any tooltip text of its own); assistive technology reads it whole.
//
// PressButtonsOnEnter makes Enter (either key) on a focused, enabled button press it, as
// Space does; the platform's windows do so whether or not a button is the default one. It
// gives no button a default or cancel role: Enter elsewhere, in an edit field say, still
// presses nothing.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QString>

class TGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TGroupBox(QWidget* parent = nullptr);

  // Where the caption is painted, and the frame's rectangle (its outer, dark edge).
  QRect CaptionRect() const;
  QRect FrameRect() const;
  static constexpr int kCaptionLeft = 8;
  static constexpr int kCaptionPadding = 2;  // window colour either side of the caption

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TStatusPanel : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusPanel(QWidget* parent = nullptr);

  // The whole text, as set; text() is what is shown.
  const QString& SimpleText() const { return FText; }
  void SetSimpleText(const QString& text);
  // More to say in the tooltip, after the whole text when that is cut; "" for nothing. The
  // tooltip is the accessible description too, so that a screen reader says it.
  void SetHint(const QString& hint);
  // An alarm is shown in red (the text itself must say what is wrong: colour is no message).
  void SetAlarm(bool alarm);
  bool Alarm() const { return FAlarm; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  QString FText, FHint;
  bool FAlarm = false;
};

// For every button (QPushButton) of window at the time of the call.
void PressButtonsOnEnter(QWidget& window);
