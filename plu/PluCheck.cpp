#include "plu/PluCheck.h"

#include <algorithm>
#include <utility>

#include "platform/db/Field.h"
#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/FieldReader.h"
#include "plu/PluExport.h"
#include "plu/TerminalText.h"

namespace {

using K = TFindingKind;

struct TKindRow {
  TFindingKind Kind;
  bool Error;
  const char* Name;  // in the summary
  // In --help's rules text (nullptr: the row before says it for both), errors and warnings
  // each in the order of the rows.
  const char* Rule;
};

constexpr TKindRow kKindRows[] = {
    // It goes out as a PLU with nothing in it.
    {K::BlankLine, true, "blank line", "a blank line"},
    // Fewer than 8 fields and a ";" in the first: the list was saved with ";" between its
    // fields (a spreadsheet in a Turkish locale does so); the first such line says so for the
    // whole list.
    {K::SemicolonSeparated, true, "semicolon-separated line",
     "a line separated by semicolons instead of commas"},
    // A first line whose product code, price and flag (two of them at least given) hold no
    // digit: a heading.
    {K::TitleLine, true, "title line", "a first line that looks like a title line"},
    // The line stops before the flag.
    {K::FewFields, true, "fewer than 8 fields", "a line of fewer than 8 fields"},
    {K::EmptyCode, true, "empty product code",
     "an empty or repeated product code (compared trimmed)"},
    // The later one replaces the earlier on the scales.
    {K::RepeatedCode, true, "repeated product code", nullptr},
    // Only the digits 0 to 9; the empty text included.
    {K::CodeNotWhole, true, "product code not a whole number",
     "a product code, price or flag that is not a whole number"},
    {K::PriceNotWhole, true, "price not a whole number", nullptr},
    {K::FlagNotWhole, true, "flag not a whole number", nullptr},
    // A "-" and digits: the scale takes no sign.
    {K::NegativePrice, true, "negative price", "a negative price"},
    // It splits the item in two.
    {K::TabInValue, true, "TAB inside a value",
     "a TAB inside the name, product code, price or flag"},
    // No line with a product code: nothing worth sending.
    {K::NoPlu, true, "no PLU", "a list with no PLU (empty, or blank lines only)"},
    // A NUL ends the list's text: nothing after it is read, so the lines after it never reach
    // the scales.
    {K::NulByte, true, "NUL byte", "a NUL byte, which ends the list (nothing after it is read)"},
    // Only zeros.
    {K::ZeroPrice, false, "zero price", "a price of zero (the scale would sell for nothing)"},
    // The scale gets 17 blanks.
    {K::EmptyName, false, "empty name", "an empty name"},
    {K::LongName, false, "name longer than 17 bytes",
     "a name longer than 17 bytes (the scale gets the first 17)"},
    // Non-ASCII UTF-8, sent as it stands.
    {K::Utf8Name, false, "UTF-8 name",
     "a name in non-ASCII UTF-8 (the scales take single-byte text; Kodlama=windows-1254 in "
     "Ayarlar.ini, or --encoding windows-1254, converts it)"},
    // With the text converted to Windows-1254, what the code page cannot carry.
    {K::UnmappedCharacter, false, "character with no Windows-1254 form",
     "with Windows-1254, a name character that it has no form for (the scale gets \"?\")"},
};

// Every kind has one row, and the first row of each rule's words says them.
constexpr bool EveryKindHasOneRow() {
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    int rows = 0;
    for (const TKindRow& row : kKindRows) rows += static_cast<std::size_t>(row.Kind) == k;
    if (rows != 1) return false;
  }
  return std::size(kKindRows) == kFindingKinds && kKindRows[0].Rule;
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
std::string RulesOf(bool errors) {
  std::string text;
  for (const TKindRow& row : kKindRows)
    if (row.Error == errors && row.Rule) text += (text.empty() ? "" : "; ") + std::string(row.Rule);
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

// A line that stops before the flag's field is short.
constexpr int kFieldsUpToFlag = PluListColumn(TPluRole::Flag).Number;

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
    found(TFindingKind::FewFields, "only " + std::to_string(fieldCount) +
                                       (fieldCount == 1 ? " field" : " fields") +
                                       ": the flag and what follows are missing");
}

// The TAB that would split a numeric value's item; true when there was one.
bool CheckTab(std::string_view value, const char* what, const TFound& found) {
  if (!HasTab(value)) return false;
  found(TFindingKind::TabInValue,
        std::string("TAB inside the ") + what + " " + Quoted(value) + " splits its item");
  return true;
}

// The product code and the flag are whole numbers on the scale.
void CheckWholeNumber(std::string_view value, const char* what, TFindingKind notWhole,
                      const TFound& found) {
  if (CheckTab(value, what, found)) return;
  if (value.empty())
    found(notWhole, std::string("no ") + what);
  else if (!IsWholeNumber(value))
    found(notWhole, std::string(what) + " " + Quoted(value) + " is not a whole number");
}

// A repeated code is found in order, by TPluChecker (it needs the codes before).
void CheckCode(std::string_view code, const TFound& found) {
  if (code.empty()) {
    found(TFindingKind::EmptyCode, "no product code");
    return;
  }
  CheckWholeNumber(code, "product code", TFindingKind::CodeNotWhole, found);
}

// The price in kurus, a whole number; a sign or nothing but zeros is what a slip in the list
// gives.
void CheckPrice(std::string_view price, const TFound& found) {
  if (CheckTab(price, "price", found)) return;
  if (price.empty())
    found(TFindingKind::PriceNotWhole, "no price");
  else if (price.size() > 1 && price[0] == '-' && IsWholeNumber(price.substr(1)))
    found(TFindingKind::NegativePrice,
          "price " + Quoted(price) + " is negative: the scale takes no sign");
  else if (!IsWholeNumber(price))
    found(TFindingKind::PriceNotWhole, "price " + Quoted(price) + " is not a whole number");
  else if (price.find_first_not_of('0') == std::string_view::npos)
    found(TFindingKind::ZeroPrice,
          "price " + Quoted(price) + " is zero: the scale would sell it for nothing");
}

// The name as the scale gets it: its bytes in encoding, cut to 17.
void CheckName(std::string_view name, TTextEncoding encoding, const TFound& found) {
  if (HasTab(name))
    found(TFindingKind::TabInValue, "TAB inside the name " + Quoted(name) + " splits its item");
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
    found(TFindingKind::EmptyName, "no name: the scale gets 17 blanks");
  else if (sent.size() > kPluNameLength)
    found(TFindingKind::LongName,
          "name " + Quoted(name) + " is longer than 17 bytes: the scale gets " + sentShown());
  if (!toWindows1254 && IsUtf8NonAscii(name))
    found(TFindingKind::Utf8Name, "name " + Quoted(name) +
                                      " is UTF-8: the scales take single-byte text and show "
                                      "it garbled; Kodlama=windows-1254 in Ayarlar.ini "
                                      "(kelvaro-cli config encoding windows-1254) sends it in "
                                      "their code page");
  if (unmapped > 0)
    found(TFindingKind::UnmappedCharacter,
          "name " + Quoted(name) + " has " + std::to_string(unmapped) +
              (unmapped == 1 ? " character" : " characters") +
              " with no Windows-1254 form: the scale gets " + sentShown());
}

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const std::string& PluCheckRulesText() {
  static const std::string text =
      Wrapped("check's errors: " + RulesOf(true) + ". Its warnings: " + RulesOf(false) + ".", 88);
  return text;
}

bool IsError(TFindingKind kind) { return Info(kind).Error; }

const char* FindingKindName(TFindingKind kind) { return Info(kind).Name; }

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

TRecordFindings ExamineRecord(const TPluRecordValues& record, TTextEncoding encoding) {
  TRecordFindings examined;
  using TShape = TRecordFindings::TShape;
  if (record.FieldCount == 0) {
    examined.Shape = TShape::Blank;
    return examined;
  }
  if (LooksSemicolonSeparated(record)) {
    examined.Shape = TShape::Semicolons;
    return examined;
  }
  examined.LooksLikeTitle = LooksLikeTitle(record);
  const TFound found = [&](TFindingKind kind, std::string text) {
    examined.Found.emplace_back(kind, std::move(text));
  };
  CheckFieldCount(record.FieldCount, found);
  CheckCode(record.Code, found);
  examined.RepeatAt = examined.Found.size();
  CheckPrice(record.Price, found);
  CheckWholeNumber(record.Flag, "flag", TFindingKind::FlagNotWhole, found);
  CheckName(record.Name, encoding, found);
  return examined;
}

// --- The checker ------------------------------------------------------------------------------

TPluChecker::TPluChecker(std::function<void(const TFinding&)> report, TTextEncoding encoding)
    : FReport(std::move(report)), FEncoding(encoding) {}

void TPluChecker::Found(int line, TFindingKind kind, std::string text) {
  ++FSummary.ByKind[static_cast<std::size_t>(kind)];
  FReport(TFinding{line, kind, std::move(text)});
}

void TPluChecker::Check(const TPluRecordValues& record, const TRecordFindings& examined) {
  const bool first = FSummary.Lines++ == 0;
  using TShape = TRecordFindings::TShape;
  if (examined.Shape == TShape::Blank) {
    Found(record.Line, TFindingKind::BlankLine, "blank line: it goes out as an empty PLU");
    return;
  }
  if (examined.Shape == TShape::Semicolons) {
    std::string text = "fields separated by \";\", not \",\"";
    if (!std::exchange(FSemicolonsSaid, true))
      text += ": the list looks semicolon-separated; save it as CSV with commas";
    Found(record.Line, TFindingKind::SemicolonSeparated, std::move(text));
    return;
  }
  if (first && examined.LooksLikeTitle) {
    Found(record.Line, TFindingKind::TitleLine,
          "looks like a title line (product code " + Quoted(record.Code) + ", price " +
              Quoted(record.Price) + "): it goes out as a PLU");
    return;
  }
  const auto repeated = [&] {
    if (record.Code.empty()) return;
    if (const int firstLine = FCodes.FirstLineOrAdd(record.Code, record.Line))
      Found(record.Line, TFindingKind::RepeatedCode,
            "product code " + Quoted(record.Code) + " repeats line " + std::to_string(firstLine));
  };
  for (std::size_t i = 0; i < examined.Found.size(); ++i) {
    if (i == examined.RepeatAt) repeated();
    Found(record.Line, examined.Found[i].first, examined.Found[i].second);
  }
  if (examined.RepeatAt >= examined.Found.size()) repeated();
}

namespace {

std::string NulByteText(std::uint64_t bytesAfter) {
  return "a NUL byte ends the list here: nothing after it is read (" +
         std::to_string(bytesAfter) + (bytesAfter == 1 ? " byte)" : " bytes)");
}

}  // namespace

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
  if (FSummary.Plus == 0)
    Found(0, TFindingKind::NoPlu, "the list holds no PLU: no line has a product code");
  return FSummary;
}

// --- The walk ---------------------------------------------------------------------------------

TCheckSummary CheckPluList(TSdfDataSet& list, const TPluListFields& fields,
                           const std::function<void(const TFinding&)>& report,
                           TTextEncoding encoding) {
  TPluChecker checker(report, encoding);
  checker.Reserve(static_cast<std::size_t>(std::max(list.RecordCount(), 0)));
  // The records are read (split) ahead on a few threads where the list allows, and the rules of
  // each record alone run there too (ExamineRecord); what needs the records before runs here,
  // in line order. A chunk's values live until its records are checked.
  using TExamined = std::pair<TPluRecordValues, TRecordFindings>;
  ReadRecords<std::vector<TExamined>>(
      list, {&fields.Sequence, &fields.Name, &fields.Code, &fields.Price, &fields.Flag},
      kFieldsUpToFlag, {},
      [encoding](const TReadRecord& r, std::vector<TExamined>& chunk) {
        TPluRecordValues& record = chunk.emplace_back().first;
        record.Line = r.RecNo;  // the record id: the line's number in the file
        record.FieldCount = r.FieldCount;
        if (record.FieldCount > 0) {  // a blank line's values are all empty
          record.Sequence = TrimView(r.Values[0]);
          record.Name = TrimView(r.Values[1]);
          record.Code = TrimView(r.Values[2]);
          record.Price = TrimView(r.Values[3]);
          record.Flag = TrimView(r.Values[4]);
        }
        chunk.back().second = ExamineRecord(record, encoding);
      },
      [&](std::vector<TExamined>& chunk) {
        for (const auto& [record, examined] : chunk) checker.Check(record, examined);
        chunk.clear();
      });
  checker.CheckTextEnd(list.NulEnd());
  return checker.Finish();
}

// --- Reports ----------------------------------------------------------------------------------

std::string FindingLine(const TFinding& finding) {
  const char* const severity = IsError(finding.Kind) ? "error: " : "warning: ";
  if (finding.Line == 0) return severity + finding.Text;
  return "line " + std::to_string(finding.Line) + ": " + severity + finding.Text;
}

std::string SummaryLine(const TCheckSummary& s) {
  std::string text =
      Counted(s.Lines, "line", "lines") + " read, " + Counted(s.Plus, "PLU", "PLUs") + ", " +
      Counted(s.Errors(), "error", "errors") + ", " + Counted(s.Warnings(), "warning", "warnings");
  std::string kinds;
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    if (s.ByKind[k] == 0) continue;
    kinds += (kinds.empty() ? "" : ", ") + std::string(kKinds[k].Name) + ": " +
             std::to_string(s.ByKind[k]);
  }
  return kinds.empty() ? text : text + " (" + kinds + ")";
}

bool TFindingFilter::Shows(const TFinding& finding) {
  if (FLimits.ErrorsOnly && !IsError(finding.Kind)) return false;
  const std::size_t k = static_cast<std::size_t>(finding.Kind);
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
    lines.push_back(std::string(kKinds[k].Name) + ": " +
                    Counted(FHeldBack[k], kKinds[k].Error ? "more error" : "more warning",
                            kKinds[k].Error ? "more errors" : "more warnings") +
                    " not shown");
  }
  return lines;
}
