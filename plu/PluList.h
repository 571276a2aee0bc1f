// The PLU list's dataset, set up as the main window's design stores it, so that the window and
// kelvaro-cli read the list the same way and so write the same "PLUDAT". The columns that
// matter to the shop are known here by what they hold; no other layer names them by number.
#pragma once

#include <iterator>

#include "datasets/SdfData.h"

class TStringField;

// The notice when the configured list names no file; the window and kelvaro-cli show the same.
inline constexpr char kPluListNotFoundText[] = "Dosya bulunamadi...";

// What a column of the list holds.
enum class TPluRole { Sequence, Name, Code, Flag, Price };

// The list's line has this many fields, "Field1" to "Field21" in the dataset's schema.
inline constexpr int kPluListFieldCount = 21;

// The columns that matter to the shop, in the order their persistent fields are added; each is
// the field "Field<Number>" (the price in kurus as stored).
struct TPluListColumn {
  TPluRole Role;
  int Number;        // in the line, from 1
  int Size;          // the persistent string field's Size
  int DisplayWidth;  // the field's, in characters
};
inline constexpr TPluListColumn kPluListColumns[] = {
    {TPluRole::Sequence, 1, 65, 10}, {TPluRole::Name, 2, 65, 22},  {TPluRole::Code, 4, 65, 15},
    {TPluRole::Flag, 8, 65, 13},     {TPluRole::Price, 6, 65, 11},
};

// The column of a role.
constexpr const TPluListColumn& PluListColumn(TPluRole role) {
  for (const TPluListColumn& column : kPluListColumns)
    if (column.Role == role) return column;
  return kPluListColumns[0];  // not reached: every role has its row (below)
}
static_assert([] {
  for (const TPluRole role :
       {TPluRole::Sequence, TPluRole::Name, TPluRole::Code, TPluRole::Flag, TPluRole::Price})
    if (PluListColumn(role).Role != role) return false;
  return std::size(kPluListColumns) == 5;
}());

// The dataset field of a role: "Field" and its column's number.
const char* PluFieldName(TPluRole role);

// The five persistent fields, owned by the dataset.
struct TPluListFields {
  TStringField& Sequence;
  TStringField& Name;
  TStringField& Code;
  TStringField& Flag;
  TStringField& Price;
  TStringField& operator[](TPluRole role) const;
};

// Names dataSet "SdfDataSet1" and sets Delimiter ",", FirstLineAsSchema false, FileMustExist
// true, ReadOnly false, Schema Field1 ... Field21 (no widths), and adds the persistent string
// fields of kPluListColumns (the sequence number, name, product code, flag and price, in that
// order, with their Size and display width). The caller sets FileName, and the price's
// OnGetText where it shows prices (PriceGetText).
// REQUIRES: dataSet is closed and has no fields yet.
TPluListFields SetUpPluList(TSdfDataSet& dataSet);
