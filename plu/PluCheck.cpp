#include "plu/PluCheck.h"

#include "plu/CheckRules.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/db/Field.h"
#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/FieldReader.h"
#include "plu/PluExport.h"
#include "plu/TerminalText.h"
#include "plu/Texts.h"

namespace {

using K = TFindingKind;

struct TKindRow {
  TFindingKind Kind;
  bool Error;
  TText Name;  // in the summary
  // In --help's rules text (kNoRule: the row before says it for both), errors and warnings
  // each in the order of the rows.
  TText Rule;
};

constexpr TText kNoRule = TText::Count;

constexpr TKindRow kKindRows[] = {
    // It goes out as a PLU with nothing in it.
    {K::BlankLine, true, TText::KindBlankLine, TText::RuleBlankLine},
    // Fewer than 8 fields and a ";" in the first: the list was saved with ";" between its
    // fields (a spreadsheet in a Turkish locale does so); the first such line says so for the
    // whole list.
    {K::SemicolonSeparated, true, TText::KindSemicolonSeparated, TText::RuleSemicolonSeparated},
    // A first line whose product code, price and flag (two of them at least given) hold no
    // digit: a heading.
    {K::TitleLine, true, TText::KindTitleLine, TText::RuleTitleLine},
    // The line stops before the flag.
    {K::FewFields, true, TText::KindFewFields, TText::RuleFewFields},
    {K::EmptyCode, true, TText::KindEmptyCode, TText::RuleEmptyOrRepeatedCode},
    // The later one replaces the earlier on the scales.
    {K::RepeatedCode, true, TText::KindRepeatedCode, kNoRule},
    // Only the digits 0 to 9; the empty text included.
    {K::CodeNotWhole, true, TText::KindCodeNotWhole, TText::RuleNotWhole},
    {K::PriceNotWhole, true, TText::KindPriceNotWhole, kNoRule},
    {K::FlagNotWhole, true, TText::KindFlagNotWhole, kNoRule},
    // A "-" and digits: the scale takes no sign.
    {K::NegativePrice, true, TText::KindNegativePrice, TText::RuleNegativePrice},
    // It splits the item in two.
    {K::TabInValue, true, TText::KindTabInValue, TText::RuleTabInValue},
    // No line with a product code: nothing worth sending.
    {K::NoPlu, true, TText::KindNoPlu, TText::RuleNoPlu},
    // A NUL ends the list's text: nothing after it is read, so the lines after it never reach
    // the scales.
    {K::NulByte, true, TText::KindNulByte, TText::RuleNulByte},
    // Only zeros.
    {K::ZeroPrice, false, TText::KindZeroPrice, TText::RuleZeroPrice},
    // The scale gets 17 blanks.
    {K::EmptyName, false, TText::KindEmptyName, TText::RuleEmptyName},
    {K::LongName, false, TText::KindLongName, TText::RuleLongName},
    // Non-ASCII UTF-8, sent as it stands.
    {K::Utf8Name, false, TText::KindUtf8Name, TText::RuleUtf8Name},
    // With the text converted to Windows-1254, what the code page cannot carry.
    {K::UnmappedCharacter, false, TText::KindUnmappedCharacter, TText::RuleUnmappedCharacter},
};

// Every kind has one row, and the first row of each rule's words says them.
constexpr bool EveryKindHasOneRow() {
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    int rows = 0;
    for (const TKindRow& row : kKindRows) rows += static_cast<std::size_t>(row.Kind) == k;
    if (rows != 1) return false;
  }
  return std::size(kKindRows) == kFindingKinds && kKindRows[0].Rule != kNoRule;
}
static_assert(EveryKindHasOneRow(), "every TFindingKind has one row in kKindRows");

// The rows by kind.
constexpr std::array<TKindRow, kFindingKinds> ByKind() {
  std::array<TKindRow, kFindingKinds> rows{};
  for (const TKindRow& row : kKindRows) rows[static_cast<std::size_t>(row.Kind)] = row;
  return rows;
}
constexpr std::array<TKindRow, kFindingKinds> kKinds = ByKind();

const TKindRow& Info(TFindingKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// The rules of one side ("check's errors: ...; ..."), the words of rows that share them once.
std::string RulesOf(bool errors, TLanguage language) {
  std::string text;
  for (const TKindRow& row : kKindRows)
    if (row.Error == errors && row.Rule != kNoRule)
      text += (text.empty() ? "" : "; ") + std::string(Text(row.Rule, language));
  return text;
}

// text in lines of at most width columns, broken at blanks.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line + "\n";
}

using TFound = std::function<void(TFindingKind, std::string)>;

bool IsWholeNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool HasDigit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

bool HasTab(std::string_view text) { return text.find('\t') != std::string_view::npos; }

bool IsUtf8NonAscii(std::string_view text) {
  const bool nonAscii = std::any_of(text.begin(), text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) > 127; });
  return nonAscii && ValidUtf8Length(text) != std::string_view::npos;
}

std::string Quoted(std::string_view bytes) { return "\"" + TerminalText(bytes) + "\""; }

// --- The rules of one record, each on the values it needs ------------------------------------

// A comma split that found too few fields, with a ";" in the first: the fields are there,
// separated by semicolons (a decimal comma in a price may give a second field).
bool LooksSemicolonSeparated(const TPluRecordValues& record) {
  return record.FieldCount < kFieldsUpToFlag && record.Sequence.find(';') != std::string_view::npos;
}

// A heading rather than data: the product code, price and flag hold no digit, and at least two
// of them are given.
bool LooksLikeTitle(const TPluRecordValues& record) {
  int given = 0;
  for (const std::string_view value : {record.Code, record.Price, record.Flag}) {
    if (HasDigit(value)) return false;
    given += !value.empty();
  }
  return given >= 2;
}

void CheckFieldCount(int fieldCount, const TFound& found) {
  if (fieldCount < kFieldsUpToFlag)
    found(TFindingKind::FewFields,
          Counted(fieldCount, TText::FoundFewFieldsOne, TText::FoundFewFieldsMany));
}

// The TAB that would split a numeric value's item; true when there was one.
bool CheckTab(std::string_view value, TText what, const TFound& found) {
  if (!HasTab(value)) return false;
  found(TFindingKind::TabInValue, Says(TText::FoundTabInValue, {Says(what), Quoted(value)}));
  return true;
}

// The product code and the flag are whole numbers on the scale.
void CheckWholeNumber(std::string_view value, TText what, TFindingKind notWhole,
                      const TFound& found) {
  if (CheckTab(value, what, found)) return;
  if (value.empty())
    found(notWhole, Says(TText::FoundNoValue, {Says(what)}));
  else if (!IsWholeNumber(value))
    found(notWhole, Says(TText::FoundNotWhole, {Says(what), Quoted(value)}));
}

// A repeated code is found in order, by TPluChecker (it needs the codes before).
void CheckCode(std::string_view code, const TFound& found) {
  if (code.empty()) {
    found(TFindingKind::EmptyCode, Says(TText::FoundNoValue, {Says(TText::ValueProductCode)}));
    return;
  }
  CheckWholeNumber(code, TText::ValueProductCode, TFindingKind::CodeNotWhole, found);
}

// The price in kurus, a whole number; a sign or nothing but zeros is what a slip in the list
// gives.
void CheckPrice(std::string_view price, const TFound& found) {
  if (CheckTab(price, TText::ValuePrice, found)) return;
  if (price.empty())
    found(TFindingKind::PriceNotWhole, Says(TText::FoundNoValue, {Says(TText::ValuePrice)}));
  else if (price.size() > 1 && price[0] == '-' && IsWholeNumber(price.substr(1)))
    found(TFindingKind::NegativePrice, Says(TText::FoundNegativePrice, {Quoted(price)}));
  else if (!IsWholeNumber(price))
    found(TFindingKind::PriceNotWhole,
          Says(TText::FoundNotWhole, {Says(TText::ValuePrice), Quoted(price)}));
  else if (price.find_first_not_of('0') == std::string_view::npos)
    found(TFindingKind::ZeroPrice, Says(TText::FoundZeroPrice, {Quoted(price)}));
}

// The name as the scale gets it: its bytes in encoding, cut to 17.
void CheckName(std::string_view name, TTextEncoding encoding, const TFound& found) {
  if (HasTab(name))
    found(TFindingKind::TabInValue,
          Says(TText::FoundTabInValue, {Says(TText::ValueName), Quoted(name)}));
  std::string converted;
  std::size_t unmapped = 0;
  const std::string_view sent = EncodedText(encoding, name, converted, &unmapped);
  const bool toWindows1254 = sent.data() != name.data();
  // What the scale shows: the converted bytes are Windows-1254 whatever they look like.
  const auto sentShown = [&] {
    const std::string_view cut = sent.substr(0, kPluNameLength);
    return toWindows1254 ? "\"" + TerminalText(Windows1254ToUtf8(cut)) + "\"" : Quoted(cut);
  };
  if (name.empty())
    found(TFindingKind::EmptyName, Says(TText::FoundEmptyName));
  else if (sent.size() > kPluNameLength)
    found(TFindingKind::LongName, Says(TText::FoundLongName, {Quoted(name), sentShown()}));
  if (!toWindows1254 && IsUtf8NonAscii(name))
    found(TFindingKind::Utf8Name, Says(TText::FoundUtf8Name, {Quoted(name)}));
  if (unmapped > 0) {
    const TText key = unmapped == 1 ? TText::FoundUnmappedOne : TText::FoundUnmappedMany;
    found(TFindingKind::UnmappedCharacter,
          Says(key, {std::to_string(unmapped), Quoted(name), sentShown()}));
  }
}

}  // namespace

std::string PluCheckRulesText(TLanguage language) {
  return Wrapped(
      SaysIn(language, TText::RulesText, {RulesOf(true, language), RulesOf(false, language)}), 88);
}

bool IsError(TFindingKind kind) { return Info(kind).Error; }

const char* FindingKindName(TFindingKind kind) { return Text(Info(kind).Name, TextLanguage()); }

int TCheckSummary::Errors() const {
  int n = 0;
  for (std::size_t k = 0; k < kFindingKinds; ++k)
    if (kKinds[k].Error) n += ByKind[k];
  return n;
}

int TCheckSummary::Warnings() const {
  int n = 0;
  for (std::size_t k = 0; k < kFindingKinds; ++k)
    if (!kKinds[k].Error) n += ByKind[k];
  return n;
}

TRecordForm ExamineRules(const TPluRecordValues& record, TTextEncoding encoding,
                         const TFoundInRecord& found) {
  TRecordForm form;
  using TShape = TRecordForm::TShape;
  if (record.FieldCount == 0) {
    form.Shape = TShape::Blank;
    return form;
  }
  if (LooksSemicolonSeparated(record)) {
    form.Shape = TShape::Semicolons;
    return form;
  }
  form.LooksLikeTitle = LooksLikeTitle(record);
  std::size_t count = 0;
  const TFound counted = [&](TFindingKind kind, std::string text) {
    ++count;
    found(kind, std::move(text));
  };
  CheckFieldCount(record.FieldCount, counted);
  CheckCode(record.Code, counted);
  form.RepeatAt = count;
  CheckPrice(record.Price, counted);
  CheckWholeNumber(record.Flag, TText::ValueFlag, TFindingKind::FlagNotWhole, counted);
  CheckName(record.Name, encoding, counted);
  return form;
}

std::vector<const TField*> CheckedFields(const TPluListFields& fields) {
  return {&fields.Sequence, &fields.Name, &fields.Code, &fields.Price, &fields.Flag};
}

std::string BlankLineText() { return Says(TText::FoundBlankLine); }

std::string SemicolonsText(bool hint) {
  std::string text = Says(TText::FoundSemicolons);
  if (hint) text += Says(TText::FoundSemicolonsHint);
  return text;
}

std::string TitleLineText(const TPluRecordValues& record) {
  return Says(TText::FoundTitleLine, {Quoted(record.Code), Quoted(record.Price)});
}

std::string RepeatedCodeText(std::string_view code, int firstLine) {
  return Says(TText::FoundRepeatedCode, {Quoted(code), std::to_string(firstLine)});
}

std::string NulByteText(std::uint64_t bytesAfter) {
  return Counted(static_cast<long long>(bytesAfter), TText::FoundNulByteOne,
                 TText::FoundNulByteMany);
}

std::string NoPluText() { return Says(TText::FoundNoPlu); }

// --- The checker ------------------------------------------------------------------------------

TPluChecker::TPluChecker(std::function<void(const TFinding&)> report, TTextEncoding encoding)
    : FReport(std::move(report)), FEncoding(encoding) {}

void TPluChecker::Found(int line, TFindingKind kind, std::string text) {
  ++FSummary.ByKind[static_cast<std::size_t>(kind)];
  FReport(TFinding{line, kind, std::move(text)});
}

void TPluChecker::Check(const TPluRecordValues& record) {
  const bool first = FSummary.Lines++ == 0;
  TRecordFound found;
  CheckRecordInOrder(
      record, FEncoding, first, found,
      [&](TFindingKind kind, std::string text) { Found(record.Line, kind, std::move(text)); },
      [this] { return !std::exchange(FSemicolonsSaid, true); },
      [&] {
        if (const int firstLine = FCodes.FirstLineOrAdd(record.Code, record.Line))
          Found(record.Line, TFindingKind::RepeatedCode, RepeatedCodeText(record.Code, firstLine));
      });
}

void TPluChecker::CheckTextEnd(const TStringList::TNulEnd& nul) {
  if (nul.Line > 0) Found(nul.Line, TFindingKind::NulByte, NulByteText(nul.BytesAfter));
}

std::optional<TFinding> NulByteFinding(const TSdfDataSet& list) {
  const TStringList::TNulEnd nul = list.NulEnd();
  if (nul.Line == 0) return std::nullopt;
  return TFinding{nul.Line, TFindingKind::NulByte, NulByteText(nul.BytesAfter)};
}

TCheckSummary TPluChecker::Finish() {
  FSummary.Plus = static_cast<int>(FCodes.Size());
  if (FSummary.Plus == 0) Found(0, TFindingKind::NoPlu, NoPluText());
  return FSummary;
}

// --- Reports ----------------------------------------------------------------------------------

std::string FindingLine(const TFinding& finding) {
  const std::string said =
      Says(IsError(finding.Kind) ? TText::SeverityError : TText::SeverityWarning) + finding.Text;
  if (finding.Line == 0) return said;
  return Says(TText::FindingAtLine, {std::to_string(finding.Line), said});
}

std::string SummaryLine(const TCheckSummary& s) {
  std::string text =
      Says(TText::SummaryCounts,
           {Counted(s.Lines, TText::SummaryLinesOne, TText::SummaryLinesMany),
            Counted(s.Plus, TText::SummaryPlusOne, TText::SummaryPlusMany),
            Counted(s.Errors(), TText::SummaryErrorsOne, TText::SummaryErrorsMany),
            Counted(s.Warnings(), TText::SummaryWarningsOne, TText::SummaryWarningsMany)});
  std::string kinds;
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    if (s.ByKind[k] == 0) continue;
    kinds += (kinds.empty() ? "" : ", ") + std::string(Says(kKinds[k].Name)) + ": " +
             std::to_string(s.ByKind[k]);
  }
  return kinds.empty() ? text : text + " (" + kinds + ")";
}

bool TFindingFilter::Shows(TFindingKind kind) {
  if (FLimits.ErrorsOnly && !IsError(kind)) return false;
  const std::size_t k = static_cast<std::size_t>(kind);
  if (FLimits.PerKind >= 0 && FShown[k] >= FLimits.PerKind) {
    ++FHeldBack[k];
    return false;
  }
  ++FShown[k];
  return true;
}

std::vector<std::string> TFindingFilter::HeldBackLines() const {
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    if (FHeldBack[k] == 0) continue;
    const bool error = kKinds[k].Error;
    lines.push_back(Says(kKinds[k].Name) + ": " +
                    Counted(FHeldBack[k],
                            error ? TText::HeldBackErrorsOne : TText::HeldBackWarningsOne,
                            error ? TText::HeldBackErrorsMany : TText::HeldBackWarningsMany));
  }
  return lines;
}
