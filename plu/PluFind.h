// Finding a PLU in the open list by what the operator types: the beginning of a product code,
// or the beginning of any word of a name, with case and the Turkish letters folded as
// plu/FoldedText.h says ("kaşar" finds "KAŞAR", "ithal" finds "MUZ ITHAL"), in a list of
// UTF-8 or of Windows-1254 alike.
#pragma once

#include <string_view>

#include "plu/PluList.h"

enum class TFindResult {
  Found,           // a match after the current record (or at it, see FindPlu)
  FoundFromStart,  // none after it: the first match from the list's start
  NotFound,        // none at all: the current record stays
};

// Moves list to the next record whose product code begins with text or one of whose name's
// words does, searching from the record after the current one (from the current one itself
// when includeCurrent) to the end, then from the start. text is UTF-8, as typed, and trimmed
// here. A blank text, or a closed or empty list, finds nothing. The search walks the dataset
// (every record read through its fields, none copied) with list's controls disabled and
// leaves no filter behind; any filter of list's own is kept to and restored.
// REQUIRES: list set up by SetUpPluList, fields its fields; no edit pending.
// Raises what the dataset raises.
TFindResult FindPlu(TSdfDataSet& list, const TPluListFields& fields, std::string_view text,
                    bool includeCurrent);
