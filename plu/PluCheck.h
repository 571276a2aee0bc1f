// The check of a PLU list before it goes to the scales: what "PLUDAT" would carry wrongly,
// found on the values exactly as the export reads them (the same dataset settings, trimmed
// of the codes 0 to 32 at both ends).
//
// Errors are what the scales would take wrongly or not at all; warnings are what they take,
// but not as the operator probably meant:
//   error    blank line                 it goes out as a PLU with nothing in it
//   error    title line                 a first line whose product code, price and flag (two
//                                       of them at least given) hold no digit: a heading
//   error    fewer than 8 fields        the line stops before the flag
//   error    empty product code
//   error    repeated product code      compared trimmed; the later one replaces the earlier
//   error    product code, price or flag not a whole number (only the digits 0 to 9; the
//            empty text included)
//   error    TAB inside a value         in the name, product code, price or flag: it splits
//                                       the item in two
//   warning  empty name                 the scale gets 17 blanks
//   warning  name longer than 17 bytes  the scale gets its first 17 bytes
//   warning  UTF-8 name                 non-ASCII UTF-8; the scales take single-byte text
// A blank or title line gives that one finding only.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "plu/PluList.h"

// The rules above in a few lines for people, as kelvaro-cli --help gives them.
inline constexpr char kPluCheckRulesText[] =
    "check's errors: a blank line; a first line that looks like a title line; a line of\n"
    "fewer than 8 fields; an empty or repeated product code (compared trimmed); a product\n"
    "code, price or flag that is not a whole number; a TAB inside the name, product code,\n"
    "price or flag. Its warnings: an empty name; a name longer than 17 bytes (the scale gets\n"
    "the first 17); a name in non-ASCII UTF-8 (the scales take single-byte text).\n";

enum class TFindingKind {
  BlankLine,
  TitleLine,
  FewFields,
  EmptyCode,
  RepeatedCode,
  CodeNotWhole,
  PriceNotWhole,
  FlagNotWhole,
  TabInValue,
  EmptyName,
  LongName,
  Utf8Name,
};
inline constexpr std::size_t kFindingKinds = 12;

bool IsError(TFindingKind kind);
// The kind's name for people, as the summary lists it ("repeated product code").
const char* FindingKindName(TFindingKind kind);

struct TFinding {
  int Line;  // 1-based line of the list file
  TFindingKind Kind;
  std::string Text;  // what is wrong, for a terminal (UTF-8, values decoded as the window does)
};

struct TCheckSummary {
  int Lines = 0;  // lines read (each line of the file is one record)
  int Plus = 0;   // different product codes: the PLUs the scales hold afterwards
  std::array<int, kFindingKinds> ByKind{};
  int Errors() const;
  int Warnings() const;
};

// Walks every record of list once, from the first, and hands each finding to report, in line
// order. The walk runs with list's controls disabled and leaves it on its last record.
// REQUIRES: list is open, set up by SetUpPluList (so each record is one line of the file);
// fields are its fields.
// Raises whatever the dataset raises during the walk.
TCheckSummary CheckPluList(TSdfDataSet& list, const TPluListFields& fields,
                           const std::function<void(const TFinding&)>& report);

// "line 3: error: no product code".
std::string FindingLine(const TFinding& finding);
// "5 lines read, 3 PLUs, 2 errors, 1 warning (blank line: 1, ...)": the kinds found, in the
// order of TFindingKind.
std::string SummaryLine(const TCheckSummary& summary);
