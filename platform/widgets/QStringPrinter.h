// GoogleTest shows a QString that a test compares as its text, not as the bytes of its
// characters.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
