// TSdfDataSet: the delimited line format (split and join), field names from the first line,
// and passing over that header line when fetching.
#include "datasets/SdfDataSet.h"

#include <algorithm>
#include <cstring>

#include "datasets/DelimitedLine.h"
#include "platform/sysutils/ByteScan.h"
#include "platform/sysutils/StrUtils.h"

namespace {

using delimited_line::IsSkipped;
using delimited_line::kQuote;

// The bulk reader of a TSdfDataSet: the walk's values straight from the stored lines, through
// the same split and value rule as the fetch and the field read. With TrimSpace on, the blanks
// that fill a slot after its value are exactly what the read's trim removes, so the value's own
// bytes give the same text.
class TSdfBulkRecords final : public TBulkRecords {
 public:
  struct TWanted {
    std::size_t Index;  // of the field definition
    std::size_t Width;  // of its slot
    std::size_t Size;   // the field's Size
  };

  TSdfBulkRecords(const TStringList& lines, int first, char delimiter, std::vector<TWanted> wanted,
                  std::size_t countUpTo, std::size_t splitCount)
      : FLines(lines),
        FFirst(first),
        FDelimiter(delimiter),
        FWanted(std::move(wanted)),
        FCountUpTo(countUpTo),
        FSplitCount(splitCount),
        FFirstWanted(splitCount, kNone),
        FNextWanted(FWanted.size(), kNone) {
    for (std::size_t k = FWanted.size(); k-- > 0;) {
      FNextWanted[k] = FFirstWanted[FWanted[k].Index];
      FFirstWanted[FWanted[k].Index] = k;
    }
  }

  std::size_t Count() const override {
    return static_cast<std::size_t>(std::max(FLines.Count() - FFirst, 0));
  }

  TBulkRecord Read(std::size_t record, std::string_view* values) const override {
    const int index = FFirst + static_cast<int>(record);
    for (std::size_t k = 0; k < FWanted.size(); ++k) values[k] = {};
    // Inlined into the split, which calls it for every field it passes.
    const std::string_view line = FLines.Get(index);
    const char* const lineEnd = line.data() + line.size();
    const std::size_t reached = SplitDelimitedLine(
        line, FDelimiter,
        FSplitCount, [&](std::size_t f, std::string_view value) __attribute__((always_inline)) {
          for (std::size_t k = FFirstWanted[f]; k != kNone; k = FNextWanted[k]) {
            const std::string_view held = SlotPart(value, FWanted[k].Width);
            values[k] = FieldTextWithin(held.data(), std::min(held.size(), FWanted[k].Size), true,
                                        lineEnd);
          }
        });
    const int fieldCount = FCountUpTo > 0 ? static_cast<int>(std::min(reached, FCountUpTo)) : -1;
    return TBulkRecord{FLines.Objects(index), fieldCount};
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  const TStringList& FLines;
  const int FFirst;  // the line of the first record: 1 past a header line
  const char FDelimiter;
  const std::vector<TWanted> FWanted;
  const std::size_t FCountUpTo;
  const std::size_t FSplitCount;  // the fields the split must reach for all of the above
  // The wanted fields of each definition index, as a chain: first, then next of that.
  std::vector<std::size_t> FFirstWanted;
  std::vector<std::size_t> FNextWanted;
};

}  // namespace

std::vector<std::string> HeaderLineNames(std::string_view line, char delimiter) {
  std::vector<std::string> names;
  std::size_t p = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (p < n && IsSkipped(line[p])) ++p;
    if (p >= n) break;
    if (line[p] == kQuote) {
      // In the header a quoted name ends at the very next quote.
      const std::size_t close = line.find(kQuote, p + 1);
      if (close != std::string_view::npos) {
        names.emplace_back(line.substr(p + 1, close - p - 1));
        p = line.find(delimiter, close);
        if (p == std::string_view::npos) p = n;
      } else {
        names.emplace_back(line.substr(p));
        p = n;
      }
    } else {
      std::size_t d = line.find(delimiter, p);
      if (d == std::string_view::npos) d = n;
      names.emplace_back(line.substr(p, d - p));
      p = d;
    }
    if (p < n && line[p] == delimiter) ++p;
    if (p >= n) break;
  }
  return names;
}

TSdfDataSet::TSdfDataSet() = default;

void TSdfDataSet::SetDelimiter(char value) { SetWhileInactive(FDelimiter, value); }

void TSdfDataSet::SetFirstLineAsSchema(bool value) { SetWhileInactive(FFirstLineAsSchema, value); }

// --- Field names from the first line ---------------------------------------------------------

void TSdfDataSet::InternalInitFieldDefs() {
  // Names come only from lines an open has loaded (see InternalOpen); an information query
  // on a closed dataset builds nothing.
  if (!IsCursorOpen()) return;
  CheckLayoutUnchanged();
  if (RecordLines.Empty() || TrimView(RecordLines.Get(0)).empty()) {
    SetFirstLineAsSchema(false);
  } else if (Schema().Count() == 0 || FFirstLineAsSchema) {
    TStringList names;
    for (const std::string& name : HeaderLineNames(RecordLines.Get(0), FDelimiter))
      names.Add(FFirstLineAsSchema ? name : Format("Field%d", names.Count() + 1));
    SetSchema(names);
  }
  TFixedFormatDataSet::InternalInitFieldDefs();
}

// --- Fetching --------------------------------------------------------------------------------

TGetResult TSdfDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  if (!FFirstLineAsSchema) return TFixedFormatDataSet::GetRecord(buffer, mode, doCheck);
  if (RecordLines.Count() < 2) return grEOF;
  const TGetResult result = TFixedFormatDataSet::GetRecord(buffer, mode, doCheck);
  if (result != grOK || CurrentIndex != 0) return result;
  // Landed on the header line: fetch once more. In current mode that means the next line,
  // so the header is never delivered as a record.
  return TFixedFormatDataSet::GetRecord(buffer, mode == gmCurrent ? gmNext : mode, doCheck);
}

// --- Split and join --------------------------------------------------------------------------

std::string TSdfDataSet::LineToRecord(std::string_view line) const {
  std::string text(RecordLength, ' ');
  SplitDelimitedLine(line, FDelimiter, FieldWidths.size(),
                     [&](std::size_t f, std::string_view value) {
                       const std::string_view held = SlotPart(value, FieldWidths[f]);
                       std::memcpy(text.data() + FieldStarts[f], held.data(), held.size());
                     });
  return text;
}

void TSdfDataSet::LineToBuffer(std::string_view line, TRecordBuffer buffer) {
  // The split below is LineToRecord's own, done in place.
  if (!FetchSplitsInPlace()) {
    TFixedFormatDataSet::LineToBuffer(line, buffer);
    return;
  }
  TBufferMeta& meta = Meta(buffer);
  const std::size_t fieldCount = FieldWidths.size();
  if (meta.Layout != TBufferMeta::kSlotted) {
    std::memset(buffer, ' ', RecordLength);
    std::fill(meta.Used(), meta.Used() + fieldCount, 0u);
    meta.Layout = TBufferMeta::kSlotted;
    meta.TextEnd = RecordLength;
  }
  // Each slot already holds blanks after its first Used bytes: write the new value and blank
  // only what is left of the old one.
  const char* const lineEnd = line.data() + line.size();
  std::uint32_t* const used = meta.Used();
  const std::size_t reached =
      SplitDelimitedLine(line, FDelimiter, fieldCount, [&](std::size_t f, std::string_view value) {
        char* slot = buffer + FieldStarts[f];
        const std::size_t width = FieldWidths[f];
        const std::size_t n = SlotPart(value, width).size();
        // A short value in a wide slot: one 16-byte store of the value followed by blanks, read
        // from within the line, instead of two library calls.
        if (n < 16 && width >= 16 && lineEnd - value.data() >= 16) {
          byte_scan::StorePadded16(slot, value.data(), n);
          if (used[f] > 16) std::memset(slot + 16, ' ', used[f] - 16);
          used[f] = static_cast<std::uint32_t>(n);
          return;
        }
        std::memcpy(slot, value.data(), n);
        if (used[f] > n) std::memset(slot + n, ' ', used[f] - n);
        used[f] = static_cast<std::uint32_t>(n);
      });
  for (std::size_t f = reached; f < fieldCount; ++f) {
    if (meta.Used()[f] == 0) continue;
    std::memset(buffer + FieldStarts[f], ' ', meta.Used()[f]);
    meta.Used()[f] = 0;
  }
}

std::unique_ptr<TBulkRecords> TSdfDataSet::InternalBulkRecords(
    const std::vector<const TField*>& fields, int countFieldsUpTo) {
  // A subclass may read its lines otherwise (see FetchSplitsInPlace); without TrimSpace a value
  // keeps the blanks that fill its slot, which only the record text holds.
  if (!FetchSplitsInPlace() || !TrimSpace()) return nullptr;
  std::vector<TSdfBulkRecords::TWanted> wanted;
  const std::size_t countUpTo =
      std::min(FieldWidths.size(), static_cast<std::size_t>(std::max(countFieldsUpTo, 0)));
  std::size_t splitCount = countUpTo;
  for (const TField* field : fields) {
    const auto index = static_cast<std::size_t>(field->FieldNo() - 1);
    if (index >= FieldWidths.size()) return nullptr;
    wanted.push_back(
        {index, FieldWidths[index], static_cast<std::size_t>(std::max(field->Size(), 0))});
    splitCount = std::max(splitCount, index + 1);
  }
  return std::make_unique<TSdfBulkRecords>(RecordLines, FFirstLineAsSchema ? 1 : 0, FDelimiter,
                                           std::move(wanted), countUpTo, splitCount);
}

int TSdfDataSet::ActiveRecordFieldCount(int upTo) const {
  const TRecordBuffer buffer = ActiveRecordBuffer();
  if (!buffer || State() == dsInsert) return -1;
  const std::int32_t id = TRecordInfo::Id(buffer + RecordInfoOffset);
  // In a walk the cursor stands on the active record; elsewhere its line is looked up by id.
  int index = CurrentIndex;
  if (index < 0 || index >= RecordLines.Count() || RecordLines.Objects(index) != id)
    index = RecordLines.IndexOfObject(id);
  if (index < 0) return -1;
  const std::size_t limit =
      std::min(FieldWidths.size(), static_cast<std::size_t>(std::max(upTo, 0)));
  return static_cast<int>(SplitDelimitedLine(RecordLines.Get(index), FDelimiter, limit,
                                             [](std::size_t, std::string_view) {}));
}

std::string TSdfDataSet::RecordToLine(const char* recordText) const {
  const std::size_t textEnd = ::strnlen(recordText, RecordLength);
  std::string line;
  std::size_t slot = 0;
  for (const std::size_t width : FieldWidths) {
    std::string_view taken;
    if (slot < textEnd)
      taken = std::string_view(recordText + slot, std::min(width, textEnd - slot));
    slot += width;
    const std::string_view value = TrimView(taken);
    if (value.find(FDelimiter) != std::string_view::npos) {
      line += kQuote;
      line += value;
      line += kQuote;
    } else {
      line += value;
    }
    line += FDelimiter;
  }
  while (!line.empty() && line.back() == FDelimiter) line.pop_back();
  return line;
}
