/*
 * Tests the placement twice: first as plain arithmetic on a table of frames and screen areas, then
 * with real windows on the primary screen. The second test takes its expectations from the frame
 * the window system really gave, so it does not depend on the screen's size or the decorations'
 * width.
 */
#include "platform/widgets/ScreenPlacement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// Points are compared as text so that a failure shows coordinates such as "374,110".
std::string Text(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

}  // namespace

TEST(ScreenPlacement, WhereDesignedWhenItFitsElseOntoTheScreenHoldingMostOfIt) {
  // 1280 x 1024 with a task bar of 40 at the bottom; a second screen to the right of it.
  const QRect left(0, 0, 1280, 984), right(1280, 0, 1920, 1040);
  // At 200%, x becomes 1280 - 906 = 374 and y becomes 984 - 874 = 110. The frame across both
  // screens spans x 1100 to 1553, 180 pixels on the left and 273 on the right, so it goes to 1280;
  // started at 1000 it has 280 on the left and ends at 1280 - 453 = 827.
  const struct {
    const char* what;
    QRect frame;
    QList<QRect> screens;
    QPoint placed;
  } cases[] = {
      {"fits: as designed", {329, 141, 453, 437}, {left}, {329, 141}},
      {"fits exactly", {0, 0, 1280, 984}, {left}, {0, 0}},
      {"200% of the design runs off the bottom", {658, 282, 906, 874}, {left}, {374, 110}},
      {"the settings dialog at 200% runs off the right", {1008, 526, 770, 396}, {left}, {510, 526}},
      {"larger than the screen: top-left shown", {658, 282, 906, 1300}, {left}, {374, 0}},
      {"larger both ways", {-50, -60, 1400, 1100}, {left}, {0, 0}},
      {"above and left of the screen", {-100, -20, 400, 300}, {left}, {0, 0}},
      {"fits on the second screen", {1400, 100, 453, 437}, {left, right}, {1400, 100}},
      {"across both: onto the one holding most", {1100, 100, 453, 437}, {left, right}, {1280, 100}},
      {"mostly on the first", {1000, 100, 453, 437}, {left, right}, {827, 100}},
      {"on no screen: onto the primary", {5000, 3000, 453, 437}, {left, right}, {827, 547}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(PlacedOnScreen(c.frame, c.screens)), Text(c.placed)) << c.what;
}

TEST(ScreenPlacement, AWindowKeptOnScreenIsMovedOntoItWhenShown) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* what;
    QPoint at;  // the frame's top-left
    QSize size;
    bool fits;  // else it goes to the screen's bottom-right, or its top-left when larger
  } cases[] = {
      {"fits", screen.topLeft() + QPoint(10, 20), {200, 100}, true},
      {"runs off the bottom right", screen.bottomRight() - QPoint(50, 50), {200, 100}, false},
      {"larger than the screen", screen.topLeft() + QPoint(30, 30), screen.size() + QSize(99, 99),
       false},
  };
  for (const auto& c : cases) {
    QWidget window;
    window.move(c.at);
    window.resize(c.size);
    KeepOnScreen(window);
    window.show();
    // The frame is measured only after the window is exposed, when the window system has had its
    // chance to add decorations.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000)) << c.what;
    const QRect frame = window.frameGeometry();
    QPoint expected = c.at;
    // bottomRight() is the last pixel inside the screen, so one is added each way to reach the
    // edge from which the frame's size is subtracted.
    if (!c.fits && frame.width() < screen.width())
      expected = screen.bottomRight() + QPoint(1, 1) - QPoint(frame.width(), frame.height());
    else if (!c.fits)
      expected = screen.topLeft();
    EXPECT_EQ(Text(frame.topLeft()), Text(expected)) << c.what;
    EXPECT_TRUE(c.fits || frame.width() > screen.width() || screen.contains(frame)) << c.what;
  }
}
