/*
 * Checks the controls by what a user would meet: the pixels of a painted group box, the clicks
 * that keys cause, and the text and tooltip of a status panel as its width changes. Pixel
 * positions follow from the box's fixed size of 200 by 100 and from its own FrameRect and
 * CaptionRect, so the font's exact height does not matter.
 */
#include "platform/widgets/StdControls.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/widgets/QStringPrinter.h"

TEST(StdControls, AGroupBoxDrawsItsFrameWithTheCaptionSetIntoIt) {
  QWidget window;
  window.setFont(QFont("Sans Serif", 8));
  TGroupBox box(&window);
  box.setTitle("Plu Listesi");
  box.setGeometry(0, 0, 200, 100);
  window.resize(200, 100);
  // grab() paints the box into an image without the window being shown.
  const QImage image = box.grab().toImage();
  const QRgb face = box.palette().color(QPalette::Window).rgb();
  const QRgb dark = box.palette().color(QPalette::Dark).rgb();
  const QRgb light = box.palette().color(QPalette::Light).rgb();
  const QRgb ink = box.palette().color(QPalette::WindowText).rgb();
  const auto at = [&](int x, int y) { return image.pixel(x, y); };
  const QRect frame = box.FrameRect();
  const QRect caption = box.CaptionRect();

  ASSERT_GT(frame.top(), 0);
  ASSERT_LT(frame.top(), caption.bottom());  // the edge runs through the caption's height
  EXPECT_EQ(caption.left(), TGroupBox::kCaptionLeft + TGroupBox::kCaptionPadding);
  // Dark outside, light inside, on all four sides: an etched line.
  EXPECT_EQ(at(0, 50), dark);
  EXPECT_EQ(at(1, 50), light);
  // The frame is 199 wide from x 0, so its dark right edge is at 198 and the light one, shifted by
  // one, at 199. The bottom edges fall on 98 and 99 in the same way.
  EXPECT_EQ(at(198, 50), dark);
  EXPECT_EQ(at(199, 50), light);
  EXPECT_EQ(at(100, 98), dark);
  EXPECT_EQ(at(100, 99), light);
  // x 4 lies left of the gap, which starts at 8; the next point lies right of it, beyond the 2
  // pixels of padding.
  EXPECT_EQ(at(4, frame.top()), dark);
  EXPECT_EQ(at(caption.right() + 4, frame.top()), dark);
  // The top edge stops short of the caption, which is drawn there.
  EXPECT_EQ(at(caption.left() - 1, frame.top()), face);
  // One pixel in the exact text colour is enough, as the glyphs' places depend on the font.
  bool text = false;
  for (int x = caption.left(); x <= caption.right(); ++x)
    for (int y = caption.top(); y <= caption.bottom(); ++y) text = text || at(x, y) == ink;
  EXPECT_TRUE(text);
  EXPECT_EQ(at(100, 50), face);  // inside: the window's colour
}

TEST(StdControls, EnterPressesTheFocusedButtonAndNothingElse) {
  QDialog window;
  QPushButton first("first", &window), second("second", &window), off("off", &window);
  QLineEdit edit(&window);
  // Buttons in a dialog are auto-default and take Enter by themselves; with that off, a press can
  // only come from the filter.
  first.setAutoDefault(false);
  second.setAutoDefault(false);
  off.setEnabled(false);
  PressButtonsOnEnter(window);
  QStringList pressed;
  for (QPushButton* button : {&first, &second, &off})
    QObject::connect(button, &QPushButton::clicked, [&, button] { pressed << button->text(); });
  int closed = 0;
  QObject::connect(&window, &QDialog::finished, [&] { ++closed; });
  window.show();

  QTest::keyClick(&second, Qt::Key_Return);
  QTest::keyClick(&first, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&first, Qt::Key_Space);
  QTest::keyClick(&off, Qt::Key_Return);
  QTest::keyClick(&first, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Return);
  // The first three keys press: Return on second, then keypad Enter and Space on first. The
  // disabled button, Ctrl+Return and the edit field add nothing.
  EXPECT_EQ(pressed, (QStringList{"second", "first", "first"}));
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(window.isVisible());
}

TEST(StdControls, AStatusPanelCutsALongTextAndShowsItWholeAsTooltip) {
  TStatusPanel panel;
  panel.resize(120, 20);
  // Qt holds back resize events for a hidden widget, and the panel refits its text in that event.
  panel.show();
  panel.SetSimpleText("kısa");
  EXPECT_EQ(panel.text(), QString::fromUtf8("kısa"));
  EXPECT_EQ(panel.toolTip(), "");
  panel.SetHint("more");
  EXPECT_EQ(panel.toolTip(), "more");

  const QString longText = QString("PLUDAT yazıldı (100000 PLU, 9183456 bayt) · gonder.bat");
  panel.SetSimpleText(longText);
  // 0x2026 is the single character "…" that eliding puts at the cut.
  EXPECT_TRUE(panel.text().endsWith(QChar(0x2026))) << panel.text().toStdString();
  EXPECT_LE(panel.fontMetrics().horizontalAdvance(panel.text()), panel.contentsRect().width());
  EXPECT_EQ(panel.SimpleText(), longText);
  EXPECT_EQ(panel.toolTip(), longText + "\nmore");
#if QT_CONFIG(accessibility)
  // The accessible name is the whole text even while the label shows the cut one.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&panel)->text(QAccessible::Name), longText);
#endif

  panel.resize(2000, 20);  // room again: shown whole
  EXPECT_EQ(panel.text(), longText);
  EXPECT_EQ(panel.toolTip(), "more");
}
