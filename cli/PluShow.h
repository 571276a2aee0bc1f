// The PLU list as the window's grid shows it, for a terminal.
#pragma once

#include <iosfwd>
#include <string>

#include "plu/PluList.h"

// Writes to out a heading line with the grid's column titles (kPluColumns), then one line per
// record of the columns' texts (PluCellText with decimalSeparator). Texts are decoded as the
// window decodes them (TerminalText); columns are left-aligned, padded by displayed characters
// and two blanks apart, with no blanks at the end of a line. Walks list twice (widths first),
// with its controls disabled.
// REQUIRES: list is open, set up by SetUpPluList; fields are its fields.
void ShowPluList(TSdfDataSet& list, const TPluListFields& fields,
                 const std::string& decimalSeparator, std::ostream& out);
