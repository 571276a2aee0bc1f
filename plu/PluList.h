// The PLU list's dataset, set up as the main window's design stores it, so that the window and
// kelvaro-cli read the list the same way and so write the same "PLUDAT".
#pragma once

#include "datasets/SdfData.h"

class TStringField;

// The five persistent fields, owned by the dataset.
struct TPluListFields {
  TStringField& Field1;  // sequence number
  TStringField& Field2;  // name
  TStringField& Field4;  // product code
  TStringField& Field8;  // flag
  TStringField& Field6;  // price, in kurus as stored
};

// Names dataSet "SdfDataSet1" and sets Delimiter ",", FirstLineAsSchema false, FileMustExist
// true, ReadOnly false, Schema Field1 ... Field21 (no widths), and adds the persistent string
// fields Field1, Field2, Field4, Field8, Field6 in that order, each of Size 65, with display
// widths 10, 22, 15, 13, 11. The caller sets FileName, and Field6's OnGetText where it shows
// prices.
// REQUIRES: dataSet is closed and has no fields yet.
TPluListFields SetUpPluList(TSdfDataSet& dataSet);
