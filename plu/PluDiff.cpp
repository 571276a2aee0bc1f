#include "plu/PluDiff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/sysutils/EscapedText.h"
#include "platform/sysutils/OrderedStream.h"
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

// Parses a record (its price line, then its name line, each ending at LF) into item. Returns 0,
// else which of its lines is not as the export writes it: 1 the price line, 2 the name line.
// The name line tells where the code ends (the price line holds it twice), so it goes first.
int ReadRecord(std::string_view record, TPluDatItem& item) {
  const std::size_t split = record.find('\n') + 1;
  if (!ReadNameLine(record.substr(split), item)) return 2;
  if (!ReadPriceLine(record.substr(0, split), item)) return 1;
  return 0;
}

// The name as people see it: without the blanks that fill it.
std::string ShownName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// Cuts a file handed in pieces into its records (a price line and a name line, each ending at
// LF: no value holds a line end, as the list's lines end there) and parses each, counting the
// lines as ReadPluDat reports them (from lines, for a part of a file). A record cut by a
// piece's end is carried over, copied.
class TRecordSplitter {
 public:
  explicit TRecordSplitter(std::size_t lines = 0) : FLines(lines) {}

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
    FLines += 2;
    TPluDatItem item;
    if (const int bad = ReadRecord(record, item)) RaiseFormat(FLines - 2 + bad);
    take(item);
  }

  std::string FCarry;
  int FCarryLines = 0;  // line ends in FCarry
  std::size_t FLines = 0;
};

// Folds part, and its length, into h, eight bytes at a time.
std::uint64_t Fold(std::uint64_t h, std::string_view part) {
  constexpr std::uint64_t kMul = 0x9fb21c651e98df25ULL;
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * kMul;
    h ^= h >> 32;
  };
  mix(part.size());
  for (; part.size() >= 8; part.remove_prefix(8)) {
    std::uint64_t word;
    std::memcpy(&word, part.data(), 8);
    mix(word);
  }
  if (!part.empty()) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < part.size(); ++i)
      word |= std::uint64_t{static_cast<unsigned char>(part[i])} << (8 * i);
    mix(word);
  }
  return h;
}

// What tells two records' values apart: a 64-bit print of price, name and flag, made for every
// record of both files (so quick rather than strong: two values that differ give the same print
// about once in 2^64).
std::uint64_t ValuesPrint(const TPluDatItem& item) {
  std::uint64_t h = Fold(Fold(Fold(0x243f6a8885a308d3ULL, item.Price), item.Name), item.Flag);
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 32);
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

namespace {

// The LF bytes in bytes, eight at a time: the cutter counts every byte of both files on the
// thread that hands them in.
std::size_t CountLineEnds(std::string_view bytes) {
  constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fULL, kLf = 0x0a0a0a0a0a0a0a0aULL;
  std::size_t count = 0, at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    word ^= kLf;  // an LF becomes a zero byte
    // 1 in each byte that is not zero; the multiplication sums the bytes into the top one.
    const std::uint64_t nonZero = ((((word & kLows) + kLows) | word) & ~kLows) >> 7;
    count += 8 - static_cast<std::size_t>((nonZero * 0x0101010101010101ULL) >> 56);
  }
  for (; at < bytes.size(); ++at) count += bytes[at] == '\n';
  return count;
}

// A block of whole records of one file, parsed on any thread (TOrderedStream's Make) and then
// merged into the comparison in file order (its Use). Views and offsets point into Bytes.
struct TBlock {
  std::string Bytes;
  std::uint64_t Offset = 0;  // of Bytes in the file
  // A sent record: what the index keeps of it.
  struct TSent {
    std::size_t At;  // in Bytes
    std::string_view Code;
    TCodeSet::TKey Key;
    std::uint64_t Print;
  };
  // A next record: its record in the sent file's index (the line of TPluDiff's SentCodes), and
  // where to parse it again should it be a change.
  struct TNext {
    std::size_t At, Size;
    int SentLine;
    std::uint64_t Print;  // when SentLine is not 0
  };
  std::vector<TSent> Sent;
  std::vector<TNext> Next;
  // Which line of the first record not as the export writes it is wrong (ReadRecord); 0 when
  // there is none. The records before it are those taken.
  int Bad = 0;

  // Calls take(at, record, item) for every record in order, until one is not as the export
  // writes it (Bad).
  template <typename Take>
  void Parse(Take&& take) {
    Bad = 0;
    const std::string_view bytes = Bytes;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find('\n', bytes.find('\n', at) + 1) + 1;
      const std::string_view record = bytes.substr(at, end - at);
      TPluDatItem item;
      if ((Bad = ReadRecord(record, item)) != 0) return;
      take(at, record, item);
      at = end;
    }
  }
};

// Cuts a file handed in pieces of any size into blocks of whole records of about blockBytes
// and hands them to stream (whose slots are blocks), counting the bytes and the lines. A
// record cut by a block's end goes to the next block, copied.
class TBlockCutter {
 public:
  TBlockCutter(std::size_t blockBytes, TOrderedStream& stream, std::vector<TBlock>& blocks)
      : FBlockBytes(blockBytes), FStream(stream), FBlocks(blocks) {}

  void Add(std::string_view piece) {
    while (!piece.empty()) {
      if (FSlot == kNone) Begin(FStream.Free(), {});
      std::string& bytes = FBlocks[FSlot].Bytes;
      // A block grows past its size only while it holds no whole record.
      const std::size_t room =
          bytes.size() < FBlockBytes ? FBlockBytes - bytes.size() : FBlockBytes;
      const std::string_view part = piece.substr(0, room);
      FLineEnds += CountLineEnds(part);
      bytes.append(part);
      piece.remove_prefix(part.size());
      FBytes += part.size();
      if (bytes.size() >= FBlockBytes && FLineEnds >= 2) Cut(true);
    }
  }

  // The file ends: hands the last whole records over. Returns whether a record is cut short,
  // and the line ends that it holds.
  bool End(int& cutShortLines) {
    if (FSlot != kNone) Cut(false);
    cutShortLines = static_cast<int>(FLineEnds);
    return !FRest.empty();
  }

  std::uint64_t Bytes() const { return FBytes; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Begin(std::size_t slot, std::string_view rest) {
    FSlot = slot;
    FBlocks[slot].Bytes.assign(rest);
    FBlocks[slot].Offset = FBytes - rest.size();
  }

  // Hands the whole records of the block over; the rest begins the next block (another goes
  // on), or is kept as the record that the file cut short.
  void Cut(bool goOn) {
    TBlock& block = FBlocks[FSlot];
    std::size_t end = 0;
    if (FLineEnds >= 2) {
      // A record ends at every second line end.
      end = block.Bytes.rfind('\n');
      if (FLineEnds % 2 != 0) end = block.Bytes.rfind('\n', end - 1);
      ++end;
    }
    FLineEnds %= 2;
    const std::size_t slot = std::exchange(FSlot, kNone);
    const std::string_view rest = std::string_view(block.Bytes).substr(end);
    if (goOn)
      Begin(FStream.Free(), rest);
    else
      FRest.assign(rest);
    block.Bytes.resize(end);
    FStream.Hand(slot);
  }

  const std::size_t FBlockBytes;
  TOrderedStream& FStream;
  std::vector<TBlock>& FBlocks;
  std::size_t FSlot = kNone;  // the block being filled
  std::size_t FLineEnds = 0;  // in it
  std::uint64_t FBytes = 0;
  std::string FRest;
};

// One record of the next file whose values differ from the sent one's (Sent, an index of the
// sent file), or that the sent file does not have (Sent = kNone); dropped when a later record
// of the next file has its code. Its values lie in TPluDiff's ChangedBytes, end to end.
struct TNextRecord {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t Sent;
  std::size_t At;
  std::uint32_t CodeSize, PriceSize, NameSize, FlagSize;
  bool Dropped = false;
};

// A record of the sent file, its values kept for a change.
struct TSentValues {
  std::string Code, Price, Name, Flag;
};

// Ends a reading of the sent file once it gave what was wanted.
struct TEnoughRead {};

}  // namespace

// One file's blocks and the threads that parse them.
struct TPluDiff::TFile {
  TFile(const TPluDiffOptions& options, std::function<void(TBlock&)> parse,
        std::function<void(TBlock&)> merge)
      : Stream({options.Threads,
                [this, parse](std::size_t slot) { parse(Blocks[slot]); },
                [this, merge](std::size_t slot) { merge(Blocks[slot]); }}),
        Cutter(std::max<std::size_t>(options.BlockBytes, 1), Stream, Blocks) {
    Blocks.resize(Stream.SlotCount());
  }

  // Merges every block; then a record cut short is the line that has no end (records: a
  // function giving those merged).
  template <typename Records>
  void End(Records&& records) {
    int cutShortLines = 0;
    const bool cutShort = Cutter.End(cutShortLines);
    Stream.Finish();
    if (cutShort) RaiseFormat(2 * records() + (cutShortLines == 0 ? 1 : 2));
  }

  std::vector<TBlock> Blocks;  // before Stream: its threads end before the blocks go
  TOrderedStream Stream;
  TBlockCutter Cutter;
};

struct TPluDiff::TState {
  TCodeSet SentCodes;                     // code -> the index + 1 of its record that counts
  std::vector<std::uint64_t> SentPrints;  // per sent record
  std::vector<bool> SentLater;            // per sent record: a later one has its code
  std::vector<std::uint64_t> SentMarks;   // the offset of every MarkRecords-th sent record
  std::uint64_t SentBytes = 0;
  std::vector<bool> InNext;               // per sent record: the next file has its code
  std::size_t NextRecords = 0;
  std::vector<TNextRecord> Changed;       // in the next file's order
  std::string ChangedBytes;               // their values
  std::unordered_map<std::size_t, std::size_t> ChangedOfSent;  // sent index -> in Changed
  TCodeSet AddedCodes;                                         // code -> index + 1 in Changed
  std::unique_ptr<TFile> Sent, Next;

  void MergeSent(TBlock& block, std::size_t markRecords) {
    for (const TBlock::TSent& r : block.Sent) {
      const std::size_t index = SentPrints.size();
      if (index % markRecords == 0) SentMarks.push_back(block.Offset + r.At);
      const int earlier = SentCodes.Put(r.Code, r.Key, static_cast<int>(index) + 1);
      if (earlier != 0) SentLater[static_cast<std::size_t>(earlier) - 1] = true;
      SentPrints.push_back(r.Print);
      SentLater.push_back(false);
    }
    if (block.Bad) RaiseFormat(2 * SentPrints.size() + static_cast<std::size_t>(block.Bad));
  }

  void KeepChanged(std::size_t sent, const TPluDatItem& item) {
    Changed.push_back({sent, ChangedBytes.size(), static_cast<std::uint32_t>(item.Code.size()),
                       static_cast<std::uint32_t>(item.Price.size()),
                       static_cast<std::uint32_t>(item.Name.size()),
                       static_cast<std::uint32_t>(item.Flag.size())});
    for (const std::string_view value : {item.Code, item.Price, item.Name, item.Flag})
      ChangedBytes.append(value);
  }

  void MergeNext(TBlock& block) {
    for (const TBlock::TNext& r : block.Next) {
      ++NextRecords;
      TPluDatItem item;
      if (r.SentLine == 0) {
        ReadRecord(std::string_view(block.Bytes).substr(r.At, r.Size), item);
        // Only the last record of a code counts: an earlier one's change goes.
        if (const int earlier = AddedCodes.Put(item.Code, static_cast<int>(Changed.size()) + 1))
          Changed[static_cast<std::size_t>(earlier) - 1].Dropped = true;
        KeepChanged(TNextRecord::kNone, item);
        continue;
      }
      const std::size_t sent = static_cast<std::size_t>(r.SentLine) - 1;
      if (InNext[sent]) {
        if (const auto it = ChangedOfSent.find(sent); it != ChangedOfSent.end()) {
          Changed[it->second].Dropped = true;
          ChangedOfSent.erase(it);
        }
      }
      InNext[sent] = true;
      if (r.Print == SentPrints[sent]) continue;
      ChangedOfSent[sent] = Changed.size();
      ReadRecord(std::string_view(block.Bytes).substr(r.At, r.Size), item);
      KeepChanged(sent, item);
    }
    if (block.Bad) RaiseFormat(2 * NextRecords + static_cast<std::size_t>(block.Bad));
  }

  // The values of the sent records wanted (indexes, ascending), read again through sentAgain:
  // only the stretches between the marks that hold them, each record checked against its
  // print; the reading ends once they are in.
  std::unordered_map<std::size_t, TSentValues> ReadAgain(const std::vector<std::size_t>& wanted,
                                                         std::size_t markRecords,
                                                         const TSentAgain& sentAgain) const;
};

std::unordered_map<std::size_t, TSentValues> TPluDiff::TState::ReadAgain(
    const std::vector<std::size_t>& wanted, std::size_t markRecords,
    const TSentAgain& sentAgain) const {
  const auto changed = [] {
    throw EPluDatFormatError("The sent PLUDAT changed while it was compared");
  };
  std::vector<std::size_t> stretches;  // mark indexes, ascending
  for (const std::size_t index : wanted)
    if (stretches.empty() || stretches.back() != index / markRecords)
      stretches.push_back(index / markRecords);
  std::unordered_map<std::size_t, TSentValues> old;
  std::size_t next = 0;       // in stretches
  std::size_t nextWanted = 0;  // in wanted
  std::uint64_t at = 0;        // bytes of the file handed so far
  std::string bytes;           // of the stretch being read
  const auto stretchEnd = [&](std::size_t mark) {
    return mark + 1 < SentMarks.size() ? SentMarks[mark + 1] : SentBytes;
  };
  // The stretch read (complete or not): its records, as the first reading had them.
  const auto takeStretch = [&] {
    const std::size_t first = stretches[next] * markRecords;
    TRecordSplitter records(2 * first);
    std::size_t index = first;
    records.Add(bytes, [&](const TPluDatItem& item) {
      if (index >= SentPrints.size()) changed();
      if (nextWanted < wanted.size() && wanted[nextWanted] == index) {
        if (ValuesPrint(item) != SentPrints[index]) changed();
        old[index] = {std::string(item.Code), std::string(item.Price), std::string(item.Name),
                      std::string(item.Flag)};
        ++nextWanted;
      }
      ++index;
    });
    records.End();
    if (index != std::min(first + markRecords, SentPrints.size())) changed();
    bytes.clear();
    ++next;
  };
  try {
    sentAgain([&](std::string_view piece) {
      while (!piece.empty() && next < stretches.size()) {
        const std::uint64_t from = SentMarks[stretches[next]], to = stretchEnd(stretches[next]);
        if (at + piece.size() <= from) {
          at += piece.size();
          return;
        }
        if (at < from) {
          piece.remove_prefix(static_cast<std::size_t>(from - at));
          at = from;
        }
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), to - at));
        bytes.append(piece.substr(0, part));
        piece.remove_prefix(part);
        at += part;
        if (at == to) takeStretch();
      }
      if (next == stretches.size()) {
        if (at + piece.size() > SentBytes) changed();
        throw TEnoughRead{};
      }
    });
  } catch (const TEnoughRead&) {
  }
  // The file ended before the records wanted: cut short, or fewer records.
  if (next < stretches.size()) {
    takeStretch();
    changed();
  }
  return old;
}

TPluDiff::TPluDiff(TPluDiffOptions options)
    : FOptions(options), F(std::make_unique<TState>()) {
  FOptions.MarkRecords = std::max<std::size_t>(FOptions.MarkRecords, 1);
}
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
  F->SentMarks.reserve(records / FOptions.MarkRecords + 1);
}

void TPluDiff::AddSent(std::string_view piece) {
  TState& s = *F;
  if (!s.Sent) {
    const std::size_t markRecords = FOptions.MarkRecords;
    s.Sent = std::make_unique<TFile>(
        FOptions,
        [](TBlock& block) {
          block.Sent.clear();
          block.Parse([&block](std::size_t at, std::string_view, const TPluDatItem& item) {
            block.Sent.push_back({at, item.Code, TCodeSet::KeyOf(item.Code), ValuesPrint(item)});
          });
        },
        [&s, markRecords](TBlock& block) { s.MergeSent(block, markRecords); });
  }
  s.Sent->Cutter.Add(piece);
}

void TPluDiff::EndSent() {
  TState& s = *F;
  AddSent({});
  s.Sent->End([&s] { return s.SentPrints.size(); });
  s.SentBytes = s.Sent->Cutter.Bytes();
  s.Sent.reset();  // its threads end: the index is complete
  s.InNext.assign(s.SentPrints.size(), false);
}

void TPluDiff::AddNext(std::string_view piece) {
  TState& s = *F;
  if (!s.Next) {
    // The index is complete and only read from here on: the threads look the codes up.
    const TCodeSet& sentCodes = s.SentCodes;
    s.Next = std::make_unique<TFile>(
        FOptions,
        [&sentCodes](TBlock& block) {
          block.Next.clear();
          std::size_t near = 0;  // the list mostly runs in the sent file's order
          block.Parse([&](std::size_t at, std::string_view record, const TPluDatItem& item) {
            const int line = sentCodes.LineOf(item.Code, near);
            block.Next.push_back({at, record.size(), line, line ? ValuesPrint(item) : 0});
          });
        },
        [&s](TBlock& block) { s.MergeNext(block); });
  }
  s.Next->Cutter.Add(piece);
}

void TPluDiff::EndNext() {
  TState& s = *F;
  AddNext({});
  s.Next->End([&s] { return s.NextRecords; });
  s.Next.reset();
}

std::vector<TPluChange> TPluDiff::Finish(const TSentAgain& sentAgain) {
  TState& s = *F;
  // The sent records whose values a change shows: the changed and the removed.
  std::vector<std::size_t> wanted;
  for (const TNextRecord& r : s.Changed)
    if (!r.Dropped && r.Sent != TNextRecord::kNone) wanted.push_back(r.Sent);
  std::vector<std::size_t> removed;
  for (std::size_t i = 0; i < s.SentPrints.size(); ++i)
    if (!s.SentLater[i] && !s.InNext[i]) {
      removed.push_back(i);
      wanted.push_back(i);
    }
  std::sort(wanted.begin(), wanted.end());
  std::unordered_map<std::size_t, TSentValues> old;
  if (!wanted.empty()) old = s.ReadAgain(wanted, FOptions.MarkRecords, sentAgain);

  std::vector<TPluChange> changes;
  const auto add = [&changes](TChangeKind kind, std::string_view code, std::string was,
                              std::string now) {
    changes.push_back({kind, std::string(code), std::move(was), std::move(now)});
  };
  for (const TNextRecord& now : s.Changed) {
    if (now.Dropped) continue;
    const std::string_view values = std::string_view(s.ChangedBytes).substr(now.At);
    const std::string_view code = values.substr(0, now.CodeSize);
    const std::string_view price = values.substr(now.CodeSize, now.PriceSize);
    const std::string_view name = values.substr(now.CodeSize + now.PriceSize, now.NameSize);
    const std::string_view flag =
        values.substr(now.CodeSize + now.PriceSize + now.NameSize, now.FlagSize);
    if (now.Sent == TNextRecord::kNone) {
      add(TChangeKind::Added, code, "", ShownName(name));
      continue;
    }
    const TSentValues& was = old.at(now.Sent);
    if (was.Price != price) add(TChangeKind::Price, code, was.Price, std::string(price));
    if (was.Name != name) add(TChangeKind::Name, code, ShownName(was.Name), ShownName(name));
    if (was.Flag != flag) add(TChangeKind::Flag, code, was.Flag, std::string(flag));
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

namespace {

// One block of TBytesPrint: two words into each of two lanes, each by one 64 x 64 -> 128-bit
// multiplication folded to 64 bits (which the compiler keeps in scalar registers: a vectorised
// form of 64-bit multiplications is slower than that).
inline void MixBlock(std::uint64_t (&lanes)[2], const char* block) {
  std::uint64_t words[4];
  std::memcpy(words, block, sizeof words);
  for (std::size_t lane = 0; lane < 2; ++lane) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(lanes[lane] ^ words[2 * lane]) *
        (words[2 * lane + 1] ^ 0xa0761d6478bd642fULL);
    lanes[lane] = static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
}

}  // namespace

void TBytesPrint::Mix(const char* block) { MixBlock(FLanes, block); }

void TBytesPrint::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  FBytes += bytes.size();
  if (FPendingBytes > 0) {
    const std::size_t part = std::min(bytes.size(), kBlock - FPendingBytes);
    std::memcpy(FPending + FPendingBytes, bytes.data(), part);
    FPendingBytes += part;
    bytes.remove_prefix(part);
    if (FPendingBytes < kBlock) return;
    Mix(FPending);
    FPendingBytes = 0;
  }
  // The lanes in registers, not in this object, while the blocks go by.
  std::uint64_t lanes[2] = {FLanes[0], FLanes[1]};
  for (; bytes.size() >= kBlock; bytes.remove_prefix(kBlock)) MixBlock(lanes, bytes.data());
  std::copy(std::begin(lanes), std::end(lanes), std::begin(FLanes));
  if (!bytes.empty()) std::memcpy(FPending, bytes.data(), bytes.size());
  FPendingBytes = bytes.size();
}

std::uint64_t TBytesPrint::Value() const {
  std::uint64_t h = FBytes * 0xff51afd7ed558ccdULL;
  for (const std::uint64_t lane : FLanes) h = (h ^ lane) * 0xc4ceb9fe1a85ec53ULL + (h >> 31);
  for (std::size_t i = 0; i < FPendingBytes; ++i)
    h = (h ^ static_cast<unsigned char>(FPending[i])) * 0x100000001b3ULL;
  return h ^ (h >> 33);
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
