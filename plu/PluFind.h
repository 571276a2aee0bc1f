// Finding a PLU in the open list by what the operator types: a product code or a name, or
// the beginning of one, through the dataset's Locate (loPartialKey and loCaseInsensitive:
// the value must begin with the text, both trimmed, and only a to z match either case).
#pragma once

#include <string_view>

#include "plu/PluList.h"

enum class TFindResult {
  Found,           // a match after the current record (or at it, see FindPlu)
  FoundFromStart,  // none after it: the first match from the list's start
  NotFound,        // none at all: the current record stays
};

// Moves list to the next record whose product code or name begins with text, searching from
// the record after the current one (from the current one itself when includeCurrent) to the
// end, then from the start. text is UTF-8, as typed; a name is matched in the list's bytes
// both as UTF-8 and, where text has letters outside ASCII that Windows-1254 holds, as
// Windows-1254, since the list may be in either. A blank text, or a closed or empty list,
// finds nothing. The search runs with list's controls disabled and leaves no filter behind;
// any filter of list's own is restored.
// REQUIRES: list set up by SetUpPluList, fields its fields; no edit pending.
// Raises what the dataset raises.
TFindResult FindPlu(TSdfDataSet& list, const TPluListFields& fields, std::string_view text,
                    bool includeCurrent);
