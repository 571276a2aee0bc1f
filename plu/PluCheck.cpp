#include "plu/PluCheck.h"

#include <algorithm>
#include <string_view>

#include "platform/db/Field.h"
#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/CodeSet.h"
#include "plu/ControlsDisabled.h"
#include "plu/FieldReader.h"
#include "plu/PluExport.h"
#include "plu/TerminalText.h"

namespace {

struct TKindInfo {
  bool Error;
  const char* Name;
};

constexpr std::array<TKindInfo, kFindingKinds> kKinds = {{
    {true, "blank line"},
    {true, "title line"},
    {true, "fewer than 8 fields"},
    {true, "empty product code"},
    {true, "repeated product code"},
    {true, "product code not a whole number"},
    {true, "price not a whole number"},
    {true, "flag not a whole number"},
    {true, "TAB inside a value"},
    {false, "empty name"},
    {false, "name longer than 17 bytes"},
    {false, "UTF-8 name"},
}};

const TKindInfo& Info(TFindingKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// A value as the export reads it: trimmed of the codes 0 to 32 at both ends.
std::string_view ReadTrimmed(TFieldReader& reader) { return TrimView(reader.Read()); }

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

// A heading rather than data: the product code, price and flag hold no digit, and at least two
// of them are given.
bool LooksLikeTitle(std::string_view code, std::string_view price, std::string_view flag) {
  int given = 0;
  for (const std::string_view value : {code, price, flag}) {
    if (HasDigit(value)) return false;
    given += !value.empty();
  }
  return given >= 2;
}

// The product code, price and flag are numbers on the scale.
void CheckNumber(std::string_view value, const char* what, TFindingKind notWhole,
                 const std::function<void(TFindingKind, std::string)>& found) {
  if (HasTab(value))
    found(TFindingKind::TabInValue,
          std::string("TAB inside the ") + what + " " + Quoted(value) + " splits its item");
  else if (value.empty())
    found(notWhole, std::string("no ") + what);
  else if (!IsWholeNumber(value))
    found(notWhole, std::string(what) + " " + Quoted(value) + " is not a whole number");
}

}  // namespace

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

TCheckSummary CheckPluList(TSdfDataSet& list, const TPluListFields& fields,
                           const std::function<void(const TFinding&)>& report) {
  TCheckSummary summary;
  TCodeSet codes;
  codes.Reserve(static_cast<std::size_t>(std::max(list.RecordCount(), 0)));
  TFieldReader nameReader(fields.Name), codeReader(fields.Code), priceReader(fields.Price),
      flagReader(fields.Flag);
  int line = 0;
  const std::function<void(TFindingKind, std::string)> found = [&](TFindingKind kind,
                                                                   std::string text) {
    ++summary.ByKind[static_cast<std::size_t>(kind)];
    report(TFinding{line, kind, std::move(text)});
  };

  TControlsDisabled controls(list);
  for (list.First(); !list.Eof(); list.Next()) {
    ++summary.Lines;
    line = list.RecNo();  // the record id: the line's number in the file
    const int fieldCount = list.ActiveRecordFieldCount(8);
    if (fieldCount == 0) {
      found(TFindingKind::BlankLine, "blank line: it goes out as an empty PLU");
      continue;
    }
    const std::string_view code = ReadTrimmed(codeReader), price = ReadTrimmed(priceReader),
                           flag = ReadTrimmed(flagReader);
    if (summary.Lines == 1 && LooksLikeTitle(code, price, flag)) {
      found(TFindingKind::TitleLine, "looks like a title line (product code " + Quoted(code) +
                                         ", price " + Quoted(price) + "): it goes out as a PLU");
      continue;
    }
    if (fieldCount < 8)
      found(TFindingKind::FewFields, "only " + std::to_string(fieldCount) +
                                         " fields: the flag and what follows are missing");
    if (code.empty())
      found(TFindingKind::EmptyCode, "no product code");
    else
      CheckNumber(code, "product code", TFindingKind::CodeNotWhole, found);
    if (!code.empty()) {
      if (const int first = codes.FirstLineOrAdd(code, line))
        found(TFindingKind::RepeatedCode,
              "product code " + Quoted(code) + " repeats line " + std::to_string(first));
    }
    CheckNumber(price, "price", TFindingKind::PriceNotWhole, found);
    CheckNumber(flag, "flag", TFindingKind::FlagNotWhole, found);

    const std::string_view name = ReadTrimmed(nameReader);
    if (HasTab(name))
      found(TFindingKind::TabInValue, "TAB inside the name " + Quoted(name) + " splits its item");
    if (name.empty())
      found(TFindingKind::EmptyName, "no name: the scale gets 17 blanks");
    else if (name.size() > kPluNameLength)
      found(TFindingKind::LongName, "name " + Quoted(name) +
                                        " is longer than 17 bytes: the scale gets " +
                                        Quoted(name.substr(0, kPluNameLength)));
    if (IsUtf8NonAscii(name))
      found(TFindingKind::Utf8Name, "name " + Quoted(name) +
                                        " is UTF-8: the scales take single-byte text and show "
                                        "it garbled");
  }
  controls.Enable();
  summary.Plus = static_cast<int>(codes.Size());
  return summary;
}

std::string FindingLine(const TFinding& finding) {
  return "line " + std::to_string(finding.Line) +
         (IsError(finding.Kind) ? ": error: " : ": warning: ") + finding.Text;
}

std::string SummaryLine(const TCheckSummary& s) {
  const auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string text = count(s.Lines, "line", "lines") + " read, " + count(s.Plus, "PLU", "PLUs") +
                     ", " + count(s.Errors(), "error", "errors") + ", " +
                     count(s.Warnings(), "warning", "warnings");
  std::string kinds;
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    if (s.ByKind[k] == 0) continue;
    kinds += (kinds.empty() ? "" : ", ") + std::string(kKinds[k].Name) + ": " +
             std::to_string(s.ByKind[k]);
  }
  return kinds.empty() ? text : text + " (" + kinds + ")";
}
