/*
 * Builds a new QFont on each call.
 */
#include "ui/WindowFont.h"

#include <QStringList>

QFont WindowFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                    "DejaVu Sans Condensed", "Sans Serif"});
  // The hint guides Qt's fallback when none of the listed families is installed.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}
