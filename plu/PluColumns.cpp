/*
 * Turns one column of the current record into display text; just the price is reformatted, and one
 * that fails to convert falls back to its stored bytes.
 */
#include "plu/PluColumns.h"

#include "platform/db/Field.h"
#include "platform/sysutils/Exception.h"
#include "plu/PriceText.h"

std::string PluCellText(const TPluListFields& fields, const TPluColumn& column,
                        std::string_view decimalSeparator) {
  std::string stored = fields[column.Role].AsString();
  if (column.Role != TPluRole::Price) return stored;
  try {
    return PriceDisplayText(stored, decimalSeparator);
  } catch (const EConvertError&) {
    return stored;
  }
}
