// The rules of one record alone and the texts of the findings that need the records before
// it, as both ways of checking a list make them: TPluChecker (one record at a time, in line
// order) and the walk in blocks of lines (PluCheckBlocks.cpp, on the reading threads).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "plu/PluCheck.h"

// What ExamineRules found on the record's form.
struct TRecordForm {
  enum class TShape { Plain, Blank, Semicolons } Shape = TShape::Plain;
  bool LooksLikeTitle = false;
  std::size_t RepeatAt = 0;  // how many findings come before a repeated code's
};

// The rules of one record alone: each finding goes to found, in its order. A blank or
// semicolon-separated record gives none (its one finding needs the records before).
using TFoundInRecord = std::function<void(TFindingKind, std::string)>;
TRecordForm ExamineRules(const TPluRecordValues& record, TTextEncoding encoding,
                         const TFoundInRecord& found);

std::string BlankLineText();
// hint: the first such line of the list says why.
std::string SemicolonsText(bool hint);
std::string TitleLineText(const TPluRecordValues& record);
std::string RepeatedCodeText(std::string_view code, int firstLine);
std::string NulByteText(std::uint64_t bytesAfter);
std::string NoPluText();
