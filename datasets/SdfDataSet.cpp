// TSdfDataSet: the delimited line format (split and join), field names from the first line,
// and passing over that header line when fetching.
#include <algorithm>
#include <cstring>
#include <typeinfo>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "datasets/SdfDataSet.h"
#include "platform/sysutils/StrUtils.h"

namespace {

constexpr char kQuote = '"';

inline bool IsSkipped(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// The first c in [p, end), or end. Most values are a few bytes long, so this looks at 16 bytes
// at a time inline rather than paying a library call per field.
inline const char* FindByte(const char* p, const char* end, char c) {
#ifdef __SSE2__
  const __m128i needle = _mm_set1_epi8(c);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle));
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != c) ++p;
  return p;
}

// The closing quote of the quoted field that opens at p: the first later quote followed by
// the end of the line, the delimiter, CR or LF; end when there is none.
const char* ClosingQuote(const char* p, const char* end, char delimiter) {
  for (++p; p < end; ++p) {
    if (*p != kQuote) continue;
    const char* next = p + 1;
    if (next == end || *next == delimiter || *next == '\r' || *next == '\n') return p;
  }
  return end;
}

// Walks the fields of one stored line and hands each value to put(fieldIndex, value); the
// fields the line does not reach are not handed over. One forward pass that never reads past
// the line; fields beyond fieldCount are not looked at.
template <typename Put>
void SplitLine(std::string_view line, char delimiter, std::size_t fieldCount, Put&& put) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t f = 0; f < fieldCount; ++f) {
    while (p < end && IsSkipped(*p)) ++p;
    if (p == end) return;
    if (*p != kQuote) {
      const char* const start = p;
      p = FindByte(p, end, delimiter);
      put(f, std::string_view(start, static_cast<std::size_t>(p - start)));
    } else {
      const char* const close = ClosingQuote(p, end, delimiter);
      if (close == end) {  // unclosed: the rest of the line, opening quote included
        put(f, std::string_view(p, static_cast<std::size_t>(end - p)));
        return;
      }
      put(f, std::string_view(p + 1, static_cast<std::size_t>(close - p - 1)));
      p = FindByte(close, end, delimiter);  // whatever follows the closing quote is dropped
    }
    if (p == end) return;
    ++p;  // past the delimiter
  }
}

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

void TSdfDataSet::SetDelimiter(char value) {
  CheckInactive();
  FDelimiter = value;
}

void TSdfDataSet::SetFirstLineAsSchema(bool value) {
  CheckInactive();
  FFirstLineAsSchema = value;
}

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
  SplitLine(line, FDelimiter, FieldWidths.size(), [&](std::size_t f, std::string_view value) {
    std::memcpy(text.data() + FieldStarts[f], value.data(), std::min(value.size(), FieldWidths[f]));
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
  std::size_t reached = 0;
  const char* const lineEnd = line.data() + line.size();
  std::uint32_t* const used = meta.Used();
  SplitLine(line, FDelimiter, fieldCount, [&](std::size_t f, std::string_view value) {
    char* slot = buffer + FieldStarts[f];
    const std::size_t width = FieldWidths[f];
    const std::size_t n = std::min(value.size(), width);
    reached = f + 1;
#ifdef __SSE2__
    // A short value in a wide slot: one 16-byte store of the value followed by blanks, read
    // from within the line, instead of two library calls.
    if (n < 16 && width >= 16 && lineEnd - value.data() >= 16) {
      const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), lanes);
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data()));
      const __m128i blanks = _mm_set1_epi8(' ');
      _mm_storeu_si128(reinterpret_cast<__m128i*>(slot),
                       _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, blanks)));
      if (used[f] > 16) std::memset(slot + 16, ' ', used[f] - 16);
      used[f] = static_cast<std::uint32_t>(n);
      return;
    }
#endif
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

bool TSdfDataSet::FetchSplitsInPlace() const {
  // Only the class itself is known to keep its LineToRecord; a subclass says so by overriding.
  return typeid(*this) == typeid(TSdfDataSet);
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
  std::size_t reached = 0;
  SplitLine(RecordLines.Get(index), FDelimiter, limit,
            [&](std::size_t f, std::string_view) { reached = f + 1; });
  return static_cast<int>(reached);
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
