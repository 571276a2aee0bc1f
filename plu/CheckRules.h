// The rules of one record alone and the texts of the findings that need the records before
// it, as both ways of checking a list make them: TPluChecker (one record at a time, in line
// order) and the walk in blocks of lines (PluCheckBlocks.cpp, on the reading threads).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plu/PluCheck.h"

class TField;

// A record whose fields end before the flag's is short: its fields are counted up to there.
inline constexpr int kFieldsUpToFlag = PluListColumn(TPluRole::Flag).Number;
// What the check reads of each record, in TReadRecord's order: the sequence number, name,
// product code, price and flag (kCheckedValues of them).
inline constexpr std::size_t kCheckedValues = 5;
std::vector<const TField*> CheckedFields(const TPluListFields& fields);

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

// One record's findings in the order both ways of checking give them: a blank or
// semicolon-separated record's one, a title line's one (where mayBeTitle: only the list's first
// line can be one), else its rules' (ExamineRules, gathered into found) with the repeated code's
// test where it goes. add(kind, text) takes each finding. hint() says whether a semicolons
// line's finding gives the hint, asked just before that finding is added; repeated() tests a
// record's product code against those before it (asked only for a record that has one), just
// where its finding goes.
using TRecordFound = std::vector<std::pair<TFindingKind, std::string>>;
template <typename Add, typename Hint, typename Repeated>
void CheckRecordInOrder(const TPluRecordValues& record, TTextEncoding encoding, bool mayBeTitle,
                        TRecordFound& found, Add&& add, Hint&& hint, Repeated&& repeated) {
  found.clear();
  const TRecordForm form =
      ExamineRules(record, encoding, [&found](TFindingKind kind, std::string text) {
        found.emplace_back(kind, std::move(text));
      });
  using TShape = TRecordForm::TShape;
  if (form.Shape == TShape::Blank) return add(TFindingKind::BlankLine, BlankLineText());
  if (form.Shape == TShape::Semicolons)
    return add(TFindingKind::SemicolonSeparated, SemicolonsText(hint()));
  if (mayBeTitle && form.LooksLikeTitle)
    return add(TFindingKind::TitleLine, TitleLineText(record));
  const bool coded = !record.Code.empty();
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i == form.RepeatAt && coded) repeated();
    add(found[i].first, std::move(found[i].second));
  }
  if (form.RepeatAt >= found.size() && coded) repeated();
}
