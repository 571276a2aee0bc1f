#include "cli/PluShow.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "plu/TerminalText.h"
#include "plu/PriceText.h"
#include "platform/db/Field.h"
#include "platform/sysutils/Exception.h"

namespace {

using TRow = std::array<std::string, 5>;

const TRow kTitles = {"Sıra No", "Adı", "Flag", "UrunKodu", "Fiyatı"};

TRow CurrentRow(const TPluListFields& f, const std::string& decimalSeparator) {
  const std::string price = f.Field6.AsString();
  std::string shown;
  try {
    shown = PriceDisplayText(price, decimalSeparator);
  } catch (const EConvertError&) {
    shown = price;  // as the grid shows a price that is no number
  }
  return {TerminalText(f.Field1.AsString()), TerminalText(f.Field2.AsString()),
          TerminalText(f.Field8.AsString()), TerminalText(f.Field4.AsString()),
          TerminalText(shown)};
}

void WriteRow(const TRow& row, const std::array<std::size_t, 5>& widths, std::ostream& out) {
  std::size_t last = row.size();
  while (last > 1 && row[last - 1].empty()) --last;  // no blanks at the end of the line
  for (std::size_t c = 0; c < last; ++c) {
    out << row[c];
    if (c + 1 < last) out << std::string(widths[c] - DisplayWidth(row[c]) + 2, ' ');
  }
  out << '\n';
}

}  // namespace

void ShowPluList(TSdfDataSet& list, const TPluListFields& fields,
                 const std::string& decimalSeparator, std::ostream& out) {
  std::array<std::size_t, 5> widths{};
  const auto measure = [&](const TRow& row) {
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  };
  list.DisableControls();
  try {
    measure(kTitles);
    for (list.First(); !list.Eof(); list.Next()) measure(CurrentRow(fields, decimalSeparator));
    WriteRow(kTitles, widths, out);
    for (list.First(); !list.Eof(); list.Next())
      WriteRow(CurrentRow(fields, decimalSeparator), widths, out);
  } catch (...) {
    list.EnableControls();
    throw;
  }
  list.EnableControls();
}
