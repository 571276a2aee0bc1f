// The grid's column table: which field each column shows, under which title, how wide, in
// order. The window's grid and kelvaro-cli show print the same columns from it.
#pragma once

#include <array>
#include <string>

#include "plu/PluList.h"

struct TPluColumn {
  TPluRole Role;
  const char* Title;  // UTF-8
  int Width;          // in the window's design, in pixels
};

inline constexpr std::array<TPluColumn, 5> kPluColumns = {{
    {TPluRole::Sequence, "Sıra No", 48},
    {TPluRole::Name, "Adı", 185},
    {TPluRole::Flag, "Flag", 48},
    {TPluRole::Code, "UrunKodu", 61},
    {TPluRole::Price, "Fiyatı", 53},
}};

// The bytes that column shows for the current record of the list: the field's value as stored;
// the price in display form (PriceDisplayText with decimalSeparator), or as stored when it is
// no number, as the grid shows such a price (marked there). Raises what the dataset raises.
std::string PluCellText(const TPluListFields& fields, const TPluColumn& column,
                        std::string_view decimalSeparator);
