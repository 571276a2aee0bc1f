#include "plu/PluDiff.h"

#include <array>
#include <functional>

#include "platform/sysutils/EscapedText.h"
#include "plu/CodeSet.h"
#include "plu/PluExport.h"
#include "plu/TerminalText.h"

namespace {

// The fixed pieces of the export's two lines around the values, taken from the export itself
// (a line written with marker values), so that the reading follows the writing:
//   price line: PriceHead code CodeToPrice price PriceToFlag flag FlagToCode code PriceTail
//   name line:  NameHead code CodeToName name (17 bytes) NameTail
struct TLineLayout {
  std::string PriceHead, CodeToPrice, PriceToFlag, FlagToCode, PriceTail;
  std::string NameHead, CodeToName, NameTail;
};

// Bytes no tag holds and that no trimming removes.
constexpr char kCodeMark = '\x81', kPriceMark = '\x82', kFlagMark = '\x83', kNameMark = '\x84';

std::vector<std::string> SplitAtMarks(std::string_view line) {
  std::vector<std::string> pieces(1);
  for (const char c : line) {
    if (c == kCodeMark || c == kPriceMark || c == kFlagMark || c == kNameMark)
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

const TLineLayout& Layout() {
  static const TLineLayout layout = [] {
    std::string price, name;
    AppendPriceLine(price, {&kCodeMark, 1}, {&kPriceMark, 1}, {&kFlagMark, 1});
    AppendNameLine(name, {&kCodeMark, 1}, {&kNameMark, 1});
    const std::vector<std::string> p = SplitAtMarks(price);  // 4 marks: code price flag code
    const std::vector<std::string> n = SplitAtMarks(name);   // 2 marks: code name
    // The name's mark is its first byte; the rest of its 17 bytes are fill.
    return TLineLayout{p.at(0), p.at(1), p.at(2), p.at(3),
                       p.at(4), n.at(0), n.at(1), n.at(2).substr(kPluNameLength - 1)};
  }();
  return layout;
}

bool Take(std::string_view& text, std::string_view head) {
  if (text.substr(0, head.size()) != head) return false;
  text.remove_prefix(head.size());
  return true;
}

bool TakeEnd(std::string_view& text, std::string_view tail) {
  if (text.size() < tail.size() || text.substr(text.size() - tail.size()) != tail) return false;
  text.remove_suffix(tail.size());
  return true;
}

bool ReadNameLine(std::string_view line, TPluDatItem& item) {
  const TLineLayout& l = Layout();
  if (!Take(line, l.NameHead) || !TakeEnd(line, l.NameTail) || line.size() < kPluNameLength)
    return false;
  item.Name = line.substr(line.size() - kPluNameLength);
  line.remove_suffix(kPluNameLength);
  if (!TakeEnd(line, l.CodeToName)) return false;
  item.Code = line;
  return true;
}

bool ReadPriceLine(std::string_view line, TPluDatItem& item) {
  const TLineLayout& l = Layout();
  if (!Take(line, l.PriceHead) || !Take(line, item.Code) || !Take(line, l.CodeToPrice) ||
      !TakeEnd(line, l.PriceTail) || !TakeEnd(line, item.Code) || !TakeEnd(line, l.FlagToCode))
    return false;
  const std::size_t at = line.find(l.PriceToFlag);
  if (at == std::string_view::npos) return false;
  item.Price = line.substr(0, at);
  item.Flag = line.substr(at + l.PriceToFlag.size());
  return true;
}

[[noreturn]] void RaiseFormat(std::size_t line) {
  throw EPluDatFormatError(Format("PLUDAT line %zu is not as the export writes it", line));
}

// The name as people see it: without the blanks that fill it.
std::string ShownName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// Code -> the record that counts for it (the last with that code).
class TCodeIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit TCodeIndex(const std::vector<TPluDatItem>& items) {
    FCodes.Reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      FCodes.Put(items[i].Code, static_cast<int>(i) + 1);
  }
  std::size_t Find(std::string_view code) const {
    const int record = FCodes.LineOf(code);
    return record == 0 ? npos : static_cast<std::size_t>(record) - 1;
  }

 private:
  TCodeSet FCodes;  // the record's index + 1 as its "line"
};

std::string Quoted(const std::string& value) { return "\"" + TerminalText(value) + "\""; }

}  // namespace

std::vector<TPluDatItem> ReadPluDat(std::string_view bytes) {
  std::vector<TPluDatItem> items;
  std::size_t lineNo = 0;
  // Lines end at LF: no value holds a line end, as the list's lines end there.
  const auto nextLine = [&](std::string_view& line) {
    ++lineNo;
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) RaiseFormat(lineNo);
    line = bytes.substr(0, end + 1);
    bytes.remove_prefix(end + 1);
  };
  while (!bytes.empty()) {
    std::string_view priceLine, nameLine;
    nextLine(priceLine);
    if (bytes.empty()) RaiseFormat(lineNo + 1);
    nextLine(nameLine);
    TPluDatItem item;
    // The name line tells where the code ends; the price line holds it twice.
    if (!ReadNameLine(nameLine, item)) RaiseFormat(lineNo);
    if (!ReadPriceLine(priceLine, item)) RaiseFormat(lineNo - 1);
    items.push_back(item);
  }
  return items;
}

std::string PluDatOfList(TDataSet& list, TTextEncoding encoding) {
  std::string bytes;
  MakePluDat(
      list, [&bytes](std::string_view piece) { bytes.append(piece); }, {}, encoding);
  return bytes;
}

const char* ChangeKindName(TChangeKind kind) {
  switch (kind) {
    case TChangeKind::Added:
      return "added";
    case TChangeKind::Removed:
      return "removed";
    case TChangeKind::Price:
      return "price";
    case TChangeKind::Name:
      return "name";
    case TChangeKind::Flag:
      break;
  }
  return "flag";
}

std::vector<TPluChange> DiffPluDat(std::string_view sent, std::string_view next) {
  const std::vector<TPluDatItem> before = ReadPluDat(sent);
  const std::vector<TPluDatItem> after = ReadPluDat(next);
  const TCodeIndex beforeIndex(before), afterIndex(after);
  std::vector<TPluChange> changes;
  const auto add = [&changes](TChangeKind kind, std::string_view code, std::string old,
                              std::string now) {
    changes.push_back({kind, std::string(code), std::move(old), std::move(now)});
  };
  for (std::size_t i = 0; i < after.size(); ++i) {
    const TPluDatItem& now = after[i];
    if (afterIndex.Find(now.Code) != i) continue;
    const std::size_t found = beforeIndex.Find(now.Code);
    if (found == TCodeIndex::npos) {
      add(TChangeKind::Added, now.Code, "", ShownName(now.Name));
      continue;
    }
    const TPluDatItem& was = before[found];
    if (was.Price != now.Price)
      add(TChangeKind::Price, now.Code, std::string(was.Price), std::string(now.Price));
    if (was.Name != now.Name)
      add(TChangeKind::Name, now.Code, ShownName(was.Name), ShownName(now.Name));
    if (was.Flag != now.Flag)
      add(TChangeKind::Flag, now.Code, std::string(was.Flag), std::string(now.Flag));
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    const TPluDatItem& was = before[i];
    if (beforeIndex.Find(was.Code) == i && afterIndex.Find(was.Code) == TCodeIndex::npos)
      add(TChangeKind::Removed, was.Code, ShownName(was.Name), "");
  }
  return changes;
}

std::string ChangeTsvLine(const TPluChange& change) {
  return std::string(ChangeKindName(change.Kind)) + "\t" + EscapeText(change.Code) + "\t" +
         EscapeText(change.Old) + "\t" + EscapeText(change.New) + "\n";
}

std::string ChangeLine(const TPluChange& change) {
  const std::string head = TerminalText(change.Code) + "  " + ChangeKindName(change.Kind) + "  ";
  switch (change.Kind) {
    case TChangeKind::Added:
      return head + Quoted(change.New);
    case TChangeKind::Removed:
      return head + Quoted(change.Old);
    case TChangeKind::Name:
      return head + Quoted(change.Old) + " -> " + Quoted(change.New);
    case TChangeKind::Price:
    case TChangeKind::Flag:
      break;
  }
  // An empty price or flag would leave nothing to see.
  const auto shown = [](const std::string& v) { return v.empty() ? Quoted(v) : TerminalText(v); };
  return head + shown(change.Old) + " -> " + shown(change.New);
}

std::string DiffSummaryLine(const std::vector<TPluChange>& changes) {
  if (changes.empty()) return "no changes";
  std::array<std::size_t, 5> byKind{};
  for (const TPluChange& change : changes) ++byKind[static_cast<std::size_t>(change.Kind)];
  std::string text =
      std::to_string(changes.size()) + (changes.size() == 1 ? " change:" : " changes:");
  const char* separator = " ";
  for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
    if (byKind[kind] == 0) continue;
    text += separator + std::to_string(byKind[kind]) + " " +
            ChangeKindName(static_cast<TChangeKind>(kind));
    separator = ", ";
  }
  return text;
}
