#include "plu/PluExport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/classes/FileStream.h"
#include "platform/db/DataSet.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/FieldReader.h"
#include "plu/PluList.h"

namespace {

// Copies piece to `to` and returns the end of the copy. The values of a record are a few bytes
// each: those are copied by two overlapping moves of fixed size (reading and writing only the
// piece's own bytes) rather than by a library call each.
inline char* Put(char* to, std::string_view piece) {
  const char* const from = piece.data();
  const std::size_t n = piece.size();
  const auto move = [&](auto word) {
    constexpr std::size_t k = sizeof word;
    decltype(word) last;
    std::memcpy(&word, from, k);
    std::memcpy(&last, from + n - k, k);
    std::memcpy(to, &word, k);
    std::memcpy(to + n - k, &last, k);
  };
  if (n > 16)
    std::memcpy(to, from, n);
  else if (n >= 8)
    move(std::uint64_t{});
  else if (n >= 4)
    move(std::uint32_t{});
  else
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  return to + n;
}

// Where lines are appended: a text that grows by the bytes asked for.
struct TStringSink {
  std::string& Out;
  char* Extend(std::size_t n) {
    const std::size_t at = Out.size();
    Out.resize(at + n);
    return Out.data() + at;
  }
};

// Appends the pieces (texts and views) to out, growing it once: a record's lines are a dozen
// short pieces, and appending them one by one would check and grow the output for each.
template <typename Sink, typename... Pieces>
void AppendPieces(Sink&& out, const Pieces&... pieces) {
  char* to = out.Extend((std::string_view(pieces).size() + ...));
  ((to = Put(to, pieces)), ...);
}

// The two lines of a record, from values trimmed already.
template <typename Sink>
void PutPriceLine(Sink&& out, std::string_view code, std::string_view price,
                  std::string_view flag) {
  AppendPieces(out, "WHFA", code, "\tB", price, "\tC17\tE5\tF", flag, code,
               "0000001\tG0997\tH0\tK0\tQ7400\t\r\n");
}

template <typename Sink>
void PutNameLine(Sink&& out, std::string_view code, std::string_view name) {
  static constexpr std::string_view kBlanks = "                 ";
  static_assert(kBlanks.size() == kPluNameLength);
  name = name.substr(0, kPluNameLength);
  // The name item is always kPluNameLength bytes: the name, then blanks.
  AppendPieces(out, "WHFA", code, "\tB1\tC7\tD", name, kBlanks.substr(name.size()), "\t\r\n");
}

}  // namespace

void AppendPriceLine(std::string& out, std::string_view code, std::string_view price,
                     std::string_view flag) {
  PutPriceLine(TStringSink{out}, TrimView(code), TrimView(price), TrimView(flag));
}

void AppendNameLine(std::string& out, std::string_view code, std::string_view name) {
  PutNameLine(TStringSink{out}, TrimView(code), TrimView(name));
}

void AppendPluDatLines(TChunkLines& lines, std::string_view name, std::string_view code,
                       std::string_view price, std::string_view flag, TTextEncoding encoding) {
  // Trimmed already, then converted: the blanks around a value are ASCII either way. The
  // record does not change during the walk, so the code is taken once for its three uses.
  // The list's bytes as they stand need no call per value.
  const auto value = [&](std::string_view v, std::size_t i) {
    return encoding == TTextEncoding::Bytes ? v : EncodedText(encoding, v, lines.Converted[i]);
  };
  const std::string_view c = value(code, 1);
  PutPriceLine(lines, c, value(price, 2), value(flag, 3));
  PutNameLine(lines, c, value(name, 0));
}

void MakePluDat(TDataSet& dataSet, const std::function<void(std::string_view piece)>& put,
                const TRecordReadOptions& options, TTextEncoding encoding) {
  if (!dataSet.Active()) return;
  const std::vector<const TField*> fields = {
      &dataSet.FieldByName(PluFieldName(TPluRole::Name)),
      &dataSet.FieldByName(PluFieldName(TPluRole::Code)),
      &dataSet.FieldByName(PluFieldName(TPluRole::Price)),
      &dataSet.FieldByName(PluFieldName(TPluRole::Flag)),
  };
  ReadRecords<TChunkLines>(
      dataSet, fields, 0, options,
      [encoding](const TReadRecord& record, TChunkLines& lines) {
        AppendPluDatLines(lines, TrimView(record.Values[0]), TrimView(record.Values[1]),
                          TrimView(record.Values[2]), TrimView(record.Values[3]), encoding);
      },
      [&](TChunkLines& lines) {
        put(lines.View());
        lines.Clear();
      });
}

void WritePluDat(TDataSet& dataSet, const std::string& fileName, const TRecordReadOptions& options,
                 TTextEncoding encoding) {
  // Streamed: each chunk's lines go out once made, in order, so the export holds a few chunks
  // at a time, not the whole file; the writer makes it appear only once complete.
  // A send's kept copy may be a second name of this file (TSendCopy): it must keep its bytes.
  TSafeFileWriter writer(fileName, TLinkedTarget::Replace);
  MakePluDat(
      dataSet, [&writer](std::string_view piece) { writer.Write(piece); }, options, encoding);
  writer.Commit();
}
