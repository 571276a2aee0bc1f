#include "plu/PluDiff.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/sysutils/EscapedText.h"
#include "plu/CodeSet.h"
#include "plu/PluExport.h"
#include "plu/TerminalText.h"
#include "plu/Texts.h"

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
  throw EPluDatFormatError(Says(TText::PluDatLineNotExported, {std::to_string(line)}));
}

// The name as people see it: without the blanks that fill it.
std::string ShownName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// Cuts a file handed in pieces into its records (a price line and a name line, each ending at
// LF: no value holds a line end, as the list's lines end there) and parses each, counting the
// lines as ReadPluDat reports them. A record cut by a piece's end is carried over, copied.
class TRecordSplitter {
 public:
  template <typename Take>
  void Add(std::string_view piece, Take&& take) {
    while (!FCarry.empty() && FCarryLines < 2) {
      const std::size_t end = piece.find('\n');
      if (end == std::string_view::npos) {
        FCarry.append(piece);
        return;
      }
      FCarry.append(piece.substr(0, end + 1));
      piece.remove_prefix(end + 1);
      ++FCarryLines;
    }
    if (FCarryLines == 2) {
      TakeRecord(FCarry, take);
      FCarry.clear();
      FCarryLines = 0;
    }
    for (;;) {
      const std::size_t first = piece.find('\n');
      if (first == std::string_view::npos) break;
      const std::size_t second = piece.find('\n', first + 1);
      if (second == std::string_view::npos) break;
      TakeRecord(piece.substr(0, second + 1), take);
      piece.remove_prefix(second + 1);
    }
    if (!piece.empty()) {
      FCarry.assign(piece);
      FCarryLines = piece.find('\n') == std::string_view::npos ? 0 : 1;
    }
  }
  // The file ends: a record cut short is the line that has no end.
  void End() const {
    if (!FCarry.empty()) RaiseFormat(FLines + (FCarryLines == 0 ? 1 : 2));
  }

 private:
  template <typename Take>
  void TakeRecord(std::string_view record, Take&& take) {
    const std::size_t split = record.find('\n') + 1;
    FLines += 2;
    TPluDatItem item;
    // The name line tells where the code ends; the price line holds it twice.
    if (!ReadNameLine(record.substr(split), item)) RaiseFormat(FLines);
    if (!ReadPriceLine(record.substr(0, split), item)) RaiseFormat(FLines - 1);
    take(item);
  }

  std::string FCarry;
  int FCarryLines = 0;  // line ends in FCarry
  std::size_t FLines = 0;
};

// What tells two records' values apart: a 64-bit print of price, name and flag.
std::uint64_t ValuesPrint(const TPluDatItem& item) {
  const std::hash<std::string_view> hash;
  std::uint64_t h = hash(item.Price);
  for (const std::string_view part : {item.Name, item.Flag}) {
    h ^= hash(part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
  }
  return h;
}

std::string Quoted(const std::string& value) { return "\"" + TerminalText(value) + "\""; }

}  // namespace

std::vector<TPluDatItem> ReadPluDat(std::string_view bytes) {
  std::vector<TPluDatItem> items;
  TRecordSplitter records;
  // One piece: every item is a view into bytes.
  records.Add(bytes, [&items](const TPluDatItem& item) { items.push_back(item); });
  records.End();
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

// One record of the next file whose values differ from the sent one's (Sent, an index of the
// sent file), or that the sent file does not have (Sent = kNone); dropped when a later record
// of the next file has its code.
struct TNextRecord {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t Sent;
  std::string Code, Price, Name, Flag;
  bool Dropped = false;
};

// A record of the sent file, its values kept for a change.
struct TSentValues {
  std::string Code, Price, Name, Flag;
};

struct TPluDiff::TState {
  TRecordSplitter SentRecords, NextRecords;
  TCodeSet SentCodes;                     // code -> the index + 1 of its record that counts
  std::vector<std::uint64_t> SentPrints;  // per sent record
  std::vector<bool> SentLater;            // per sent record: a later one has its code
  std::vector<bool> InNext;               // per sent record: the next file has its code
  std::vector<TNextRecord> Changed;       // in the next file's order
  std::unordered_map<std::size_t, std::size_t> ChangedOfSent;  // sent index -> in Changed
  TCodeSet AddedCodes;                                         // code -> index + 1 in Changed
};

TPluDiff::TPluDiff() : F(std::make_unique<TState>()) {}
TPluDiff::~TPluDiff() = default;

void TPluDiff::ExpectSent(std::uint64_t bytes) {
  // The fewest bytes a record takes: its two lines with every value empty, the name's 17.
  const TLineLayout& l = Layout();
  const std::size_t least = l.PriceHead.size() + l.CodeToPrice.size() + l.PriceToFlag.size() +
                            l.FlagToCode.size() + l.PriceTail.size() + l.NameHead.size() +
                            l.CodeToName.size() + kPluNameLength + l.NameTail.size();
  // Room not yet used costs address space only, not memory.
  const std::size_t records = static_cast<std::size_t>(bytes / least) + 1;
  F->SentCodes.Reserve(records);
  F->SentPrints.reserve(records);
  F->SentLater.reserve(records);
}

void TPluDiff::AddSent(std::string_view piece) {
  F->SentRecords.Add(piece, [this](const TPluDatItem& item) {
    const std::size_t index = F->SentPrints.size();
    const int earlier = F->SentCodes.Put(item.Code, static_cast<int>(index) + 1);
    if (earlier != 0) F->SentLater[static_cast<std::size_t>(earlier) - 1] = true;
    F->SentPrints.push_back(ValuesPrint(item));
    F->SentLater.push_back(false);
  });
}

void TPluDiff::EndSent() {
  F->SentRecords.End();
  F->InNext.assign(F->SentPrints.size(), false);
}

void TPluDiff::AddNext(std::string_view piece) {
  TState& s = *F;
  s.NextRecords.Add(piece, [&s](const TPluDatItem& item) {
    const auto keep = [&](std::size_t sent) {
      s.Changed.push_back({sent, std::string(item.Code), std::string(item.Price),
                           std::string(item.Name), std::string(item.Flag)});
    };
    const int line = s.SentCodes.LineOf(item.Code);
    if (line == 0) {
      // Only the last record of a code counts: an earlier one's change goes.
      if (const int earlier = s.AddedCodes.Put(item.Code, static_cast<int>(s.Changed.size()) + 1))
        s.Changed[static_cast<std::size_t>(earlier) - 1].Dropped = true;
      keep(TNextRecord::kNone);
      return;
    }
    const std::size_t sent = static_cast<std::size_t>(line) - 1;
    if (s.InNext[sent]) {
      if (const auto it = s.ChangedOfSent.find(sent); it != s.ChangedOfSent.end()) {
        s.Changed[it->second].Dropped = true;
        s.ChangedOfSent.erase(it);
      }
    }
    s.InNext[sent] = true;
    if (ValuesPrint(item) == s.SentPrints[sent]) return;
    s.ChangedOfSent[sent] = s.Changed.size();
    keep(sent);
  });
}

void TPluDiff::EndNext() { F->NextRecords.End(); }

std::vector<TPluChange> TPluDiff::Finish(const TSentAgain& sentAgain) {
  TState& s = *F;
  // The sent records whose values a change shows: the changed and the removed.
  std::unordered_map<std::size_t, TSentValues> old;
  for (const TNextRecord& r : s.Changed)
    if (!r.Dropped && r.Sent != TNextRecord::kNone) old[r.Sent];
  std::vector<std::size_t> removed;
  for (std::size_t i = 0; i < s.SentPrints.size(); ++i)
    if (!s.SentLater[i] && !s.InNext[i]) {
      removed.push_back(i);
      old[i];
    }
  if (!old.empty()) {
    TRecordSplitter again;
    std::size_t index = 0;
    const auto changed = [] {
      throw EPluDatFormatError("The sent PLUDAT changed while it was compared");
    };
    sentAgain([&](std::string_view piece) {
      again.Add(piece, [&](const TPluDatItem& item) {
        if (index >= s.SentPrints.size()) changed();
        if (const auto it = old.find(index); it != old.end()) {
          if (ValuesPrint(item) != s.SentPrints[index]) changed();
          it->second = {std::string(item.Code), std::string(item.Price), std::string(item.Name),
                        std::string(item.Flag)};
        }
        ++index;
      });
    });
    again.End();
    if (index != s.SentPrints.size()) changed();
  }

  std::vector<TPluChange> changes;
  const auto add = [&changes](TChangeKind kind, const std::string& code, std::string was,
                              std::string now) {
    changes.push_back({kind, code, std::move(was), std::move(now)});
  };
  for (const TNextRecord& now : s.Changed) {
    if (now.Dropped) continue;
    if (now.Sent == TNextRecord::kNone) {
      add(TChangeKind::Added, now.Code, "", ShownName(now.Name));
      continue;
    }
    const TSentValues& was = old.at(now.Sent);
    if (was.Price != now.Price) add(TChangeKind::Price, now.Code, was.Price, now.Price);
    if (was.Name != now.Name)
      add(TChangeKind::Name, now.Code, ShownName(was.Name), ShownName(now.Name));
    if (was.Flag != now.Flag) add(TChangeKind::Flag, now.Code, was.Flag, now.Flag);
  }
  for (const std::size_t i : removed) {
    const TSentValues& was = old.at(i);
    add(TChangeKind::Removed, was.Code, ShownName(was.Name), "");
  }
  return changes;
}

std::vector<TPluChange> DiffPluDat(std::string_view sent, std::string_view next) {
  TPluDiff diff;
  diff.AddSent(sent);
  diff.EndSent();
  diff.AddNext(next);
  diff.EndNext();
  return diff.Finish([sent](const std::function<void(std::string_view)>& take) { take(sent); });
}

std::string ChangeTsvLine(const TPluChange& change) {
  return std::string(ChangeKindName(change.Kind)) + "\t" + EscapeText(change.Code) + "\t" +
         EscapeText(change.Old) + "\t" + EscapeText(change.New) + "\n";
}

namespace {

// The kind's word for people, in the language in force; --tsv keeps ChangeKindName's.
std::string ChangeKindText(TChangeKind kind) {
  constexpr TText kWords[] = {TText::DiffAdded, TText::DiffRemoved, TText::DiffPrice,
                              TText::DiffName, TText::DiffFlag};
  return Says(kWords[static_cast<std::size_t>(kind)]);
}

}  // namespace

std::string ChangeLine(const TPluChange& change) {
  const std::string head = TerminalText(change.Code) + "  " + ChangeKindText(change.Kind) + "  ";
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
  if (changes.empty()) return Says(TText::DiffNoChanges);
  std::array<std::size_t, 5> byKind{};
  for (const TPluChange& change : changes) ++byKind[static_cast<std::size_t>(change.Kind)];
  std::string text = Counted(static_cast<long long>(changes.size()), TText::DiffChangesOne,
                             TText::DiffChangesMany);
  const char* separator = " ";
  for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
    if (byKind[kind] == 0) continue;
    text += separator + std::to_string(byKind[kind]) + " " +
            ChangeKindText(static_cast<TChangeKind>(kind));
    separator = ", ";
  }
  return text;
}
