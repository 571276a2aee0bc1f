/*
 * Turns a cell's bytes into a QString through DisplayUtf8's UTF-8 result.
 */
#include "platform/widgets/CellText.h"

#include <string>

QString DecodeCellText(std::string_view bytes) {
  const std::string utf8 = DisplayUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
