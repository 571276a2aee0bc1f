// Windows placed where they are designed to be, as long as that is on a screen: a window that
// would run off the screens' available areas (a designed place made for a larger screen, a
// scale factor of 200%, a screen taken away) is moved onto the screen that holds most of it.
#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Where a window whose frame is at `frame` goes, given the screens' available areas (not
// empty; the first is the primary screen): where it is, when it lies wholly within one of
// them; else on the one that holds the largest part of it (the primary when none holds any),
// moved no further than needed to lie within it. A window larger than that area has its
// top-left corner at the area's top-left, so that its title bar and first controls show.
QPoint PlacedOnScreen(const QRect& frame, const QList<QRect>& available);

// Keeps window (a top-level one) on the screens: each time it is shown, it is moved as
// PlacedOnScreen says, from where it then is (its designed place, the first time), with the
// frame that the system gives it.
void KeepOnScreen(QWidget& window);
