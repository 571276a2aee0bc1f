/*
 * Works out where a window's frame has to go to lie on a screen, and applies that through an event
 * filter at each show. The filter reads the screens afresh every time, primary first, because
 * PlacedOnScreen falls back on the first area.
 */
#include "platform/widgets/ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Rectangles that do not meet intersect in an empty one, which counts as 0.
qint64 Area(const QRect& rect) {
  return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// One axis: from where it is, no further than needed into [low, low + room); from low when
// it is larger than the room.
int Into(int at, int size, int low, int room) {
  // This also keeps clamp's upper bound from falling below its lower one. Otherwise, for at 658,
  // size 906 and room 1280 from 0, the result is clamp(658, 0, 374) = 374.
  if (size >= room) return low;
  return std::clamp(at, low, low + room - size);
}

// Moves the window onto the screens whenever it is shown.
class TOnScreen : public QObject {
 public:
  explicit TOnScreen(QWidget& window) : QObject(&window), FWindow(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FWindow && event->type() == QEvent::Show) {
      QList<QRect> available;
      if (QScreen* primary = QGuiApplication::primaryScreen())
        available << primary->availableGeometry();
      for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) available << screen->availableGeometry();
      const QRect frame = FWindow.frameGeometry();
      if (!available.isEmpty()) {
        const QPoint placed = PlacedOnScreen(frame, available);
        if (placed != frame.topLeft()) FWindow.move(placed);
      }
    }
    // The event is only observed: true would keep the show event from the window.
    return false;
  }

 private:
  QWidget& FWindow;
};

}  // namespace

QPoint PlacedOnScreen(const QRect& frame, const QList<QRect>& available) {
  for (const QRect& area : available)
    if (area.contains(frame)) return frame.topLeft();
  const QRect* best = &available.front();
  // Only a strictly larger part wins, so the earlier screen keeps a tie, and the primary one when
  // no area is touched.
  for (const QRect& area : available)
    if (Area(area & frame) > Area(*best & frame)) best = &area;
  return {Into(frame.x(), frame.width(), best->x(), best->width()),
          Into(frame.y(), frame.height(), best->y(), best->height())};
}

// The filter is the window's child and is deleted with it.
void KeepOnScreen(QWidget& window) { window.installEventFilter(new TOnScreen(window)); }
