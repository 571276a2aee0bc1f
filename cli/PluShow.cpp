/*
 * Prints the records as a text table. No line can be padded before the widest text of each column
 * is known, so one walk measures and a second one writes. Both build their rows with CurrentRow,
 * from the record the list stands on, which keeps the widths true for what is written.
 */
#include "cli/PluShow.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "plu/ControlsDisabled.h"
#include "plu/PluColumns.h"
#include "plu/TerminalText.h"

namespace {

using TRow = std::array<std::string, kPluColumns.size()>;
using TWidths = std::array<std::size_t, kPluColumns.size()>;

TRow Titles() {
  TRow row;
  for (std::size_t c = 0; c < row.size(); ++c) row[c] = kPluColumns[c].Title;
  return row;
}

TRow CurrentRow(const TPluListFields& fields, const std::string& decimalSeparator) {
  TRow row;
  for (std::size_t c = 0; c < row.size(); ++c)
    row[c] = TerminalText(PluCellText(fields, kPluColumns[c], decimalSeparator));
  return row;
}

void WriteRow(const TRow& row, const TWidths& widths, std::ostream& out) {
  std::size_t last = row.size();
  while (last > 1 && row[last - 1].empty()) --last;  // no blanks at the end of the line
  for (std::size_t c = 0; c < last; ++c) {
    out << row[c];
    // The subtraction is unsigned, so each row written must have been measured before. In a column
    // 7 wide, "10" is followed by 7 - 2 + 2 = 7 blanks.
    if (c + 1 < last) out << std::string(widths[c] - DisplayWidth(row[c]) + 2, ' ');
  }
  out << '\n';
}

}  // namespace

void ShowPluList(TSdfDataSet& list, const TPluListFields& fields,
                 const std::string& decimalSeparator, std::ostream& out) {
  TWidths widths{};
  const auto measure = [&](const TRow& row) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  };
  const TRow titles = Titles();
  TControlsDisabled controls(list);
  measure(titles);
  for (list.First(); !list.Eof(); list.Next()) measure(CurrentRow(fields, decimalSeparator));
  WriteRow(titles, widths, out);
  for (list.First(); !list.Eof(); list.Next())
    WriteRow(CurrentRow(fields, decimalSeparator), widths, out);
  controls.Enable();
}
