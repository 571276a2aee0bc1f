// The header-line scan: the names that a first line holds, and the open that takes them as the
// field names (FirstLineAsSchema) or numbers them.
//
// Input: the delimiter, a mode letter ("h": the first line holds the names, anything else: the
// names are numbered), then the file's bytes, whose first line is scanned.
#include "datasets/SdfData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/db/DatabaseError.h"
#include "platform/sysutils/StrUtils.h"

namespace {

constexpr char kQuote = '"';

std::string Joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += n + "|";
  return all;
}

void CheckNames(std::string_view line, char delimiter) {
  const std::vector<std::string> names = HeaderLineNames(line, delimiter);

  // The names stand in the line in their order, one after another.
  std::size_t from = 0;
  for (const std::string& name : names) {
    const auto at = line.find(name, from);
    Require(at != std::string_view::npos, "every name is a part of the line, in order", line, name);
    from = at + name.size();
  }
  std::size_t delimiters = 0;
  for (const char c : line) delimiters += c == delimiter;
  Require(names.size() <= delimiters + 1, "no more names than fields", line, Joined(names));

  // A name holds the delimiter only when it lies between quotes: then it holds no quote, or it
  // is the unterminated rest of the line.
  if (delimiter != kQuote) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (name.find(delimiter) == std::string::npos || name.find(kQuote) == std::string::npos)
        continue;
      Require(i + 1 == names.size() && name.front() == kQuote && line.ends_with(name) &&
                  name.find(kQuote, 1) == std::string::npos,
              "only an unterminated quoted name holds both a quote and the delimiter", line, name);
    }
  }

  // Names without quotes, each written between quotes and joined by the delimiter, scan back
  // as themselves.
  if (delimiter == kQuote) return;
  std::string rebuilt;
  for (const std::string& name : names) {
    if (name.find(kQuote) != std::string::npos) return;
    if (&name != &names.front()) rebuilt += delimiter;
    rebuilt += kQuote + name + kQuote;
  }
  const auto again = HeaderLineNames(rebuilt, delimiter);
  Require(again == names, "quoted names scan back as themselves", Joined(names), Joined(again));
}

// The open takes the scanned names as Schema and the non-blank ones, trimmed, as the field
// definitions; names that repeat (letter case aside) fail it with the platform's error.
void CheckOpen(std::string_view content, char delimiter, bool header) {
  const std::string path = ScratchPath("header.csv");
  WriteScratch(path, content);
  TSdfDataSet ds;
  ds.SetDelimiter(delimiter);
  ds.SetFirstLineAsSchema(header);
  ds.SetFileName(path);
  TStringList lines;
  lines.SetText(std::string(content));
  const bool blankFirst = lines.Empty() || TrimView(lines.Get(0)).empty();
  const std::vector<std::string> names =
      blankFirst ? std::vector<std::string>() : HeaderLineNames(lines.Get(0), delimiter);
  std::vector<std::string> expected;
  bool repeats = false;
  for (const std::string& name : names) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty()) continue;
    for (const std::string& before : expected) repeats = repeats || SameText(before, trimmed);
    expected.push_back(trimmed);
  }
  if (!header || blankFirst) {
    repeats = false;
    expected.clear();
    for (std::size_t i = 0; i < names.size(); ++i) expected.push_back(Format("Field%zu", i + 1));
    if (blankFirst) expected = {"Line"};
  }
  try {
    ds.Open();
  } catch (const EComponentError&) {
    Require(repeats, "only repeated names fail the open", content);
    return;
  }
  Require(!repeats, "repeated names fail the open", content);
  Require(ds.FirstLineAsSchema() == (header && !blankFirst),
          "a blank first line switches the header off", content);
  std::vector<std::string> defs;
  for (int i = 0; i < ds.FieldDefs().Count(); ++i) defs.push_back(ds.FieldDefs().Items(i).Name());
  Require(defs == expected, "the field definitions are the names", Joined(expected), Joined(defs));
  int records = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) ++records;
  Require(records == lines.Count() - (ds.FirstLineAsSchema() ? 1 : 0),
          "every line but the header is a record", content);
  int back = 0;
  for (ds.Last(); !ds.Bof(); ds.Prior()) ++back;
  Require(back == records, "walking back meets the same records", content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  const char delimiter = static_cast<char>(TakeByte(input, ','));
  const bool header = TakeByte(input, 'h') == 'h';
  CheckNames(input, delimiter);  // any bytes, line ends and NUL included
  // A name of the form name=width sets its field's width; the open is left to names without
  // one, so that the record stays small.
  if (input.size() <= 512 && input.find('=') == std::string_view::npos)
    CheckOpen(input, delimiter, header);
  return 0;
}
