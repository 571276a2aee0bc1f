// The PLU list's dataset, set up as the main window's design stores it, so that the window and
// kelvaro-cli read the list the same way and so write the same "PLUDAT". The columns that
// matter to the shop are known here by what they hold; no other layer names them by number.
#pragma once

#include "datasets/SdfData.h"

class TStringField;

// The notice when the configured list names no file; the window and kelvaro-cli show the same.
inline constexpr char kPluListNotFoundText[] = "Dosya bulunamadi...";

// What a column of the list holds.
enum class TPluRole { Sequence, Name, Code, Flag, Price };

// The dataset field of a role: "Field1" the sequence number, "Field2" the name, "Field4" the
// product code, "Field8" the flag, "Field6" the price (in kurus as stored).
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
// fields of the sequence number, name, product code, flag and price in that order, each of
// Size 65, with display widths 10, 22, 15, 13, 11. The caller sets FileName, and the price's
// OnGetText where it shows prices (PriceGetText).
// REQUIRES: dataSet is closed and has no fields yet.
TPluListFields SetUpPluList(TSdfDataSet& dataSet);
