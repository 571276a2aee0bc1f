// The windows' text: 8-point sans-serif, as the design's "MS Sans Serif" 8. That face is
// narrow; where it is missing, the nearest narrow faces come first, so that captions such as
// "Dosya Hazirla-Gonder" fit their designed buttons.
#pragma once

#include <QFont>

QFont WindowFont();
