// The PLU list as the window's grid shows it, for a terminal.
#pragma once

#include <iosfwd>
#include <string>

#include "plu/PluList.h"

// Writes to out a heading line with the grid's column titles "Sıra No", "Adı", "Flag",
// "UrunKodu", "Fiyatı", then one line per record of Field1, Field2, Field8, Field4 and the
// price in display form (PriceDisplayText with decimalSeparator; a price that is no number as
// stored, as the grid shows it). Texts are decoded as the window decodes them (TerminalText);
// columns are left-aligned, padded by displayed characters and two blanks apart, with no
// blanks at the end of a line. Walks list twice (widths first), with its controls disabled.
// REQUIRES: list is open, set up by SetUpPluList; fields are its fields.
void ShowPluList(TSdfDataSet& list, const TPluListFields& fields,
                 const std::string& decimalSeparator, std::ostream& out);
