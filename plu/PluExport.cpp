#include "plu/PluExport.h"

#include <algorithm>
#include <array>

#include "platform/classes/FileStream.h"
#include "platform/db/DataSet.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/FieldReader.h"
#include "plu/PluList.h"

namespace {

// Copies piece to `to` and returns the end of the copy.
char* Put(char* to, std::string_view piece) {
  std::char_traits<char>::copy(to, piece.data(), piece.size());
  return to + piece.size();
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

// The lines of a chunk of records. It grows in large steps and keeps its bytes when emptied, so
// that a record's lines cost their copies and nothing else once the first chunks are made.
class TChunkLines {
 public:
  char* Extend(std::size_t n) {
    if (FBytes.size() - FUsed < n) FBytes.resize(std::max(2 * FBytes.size(), FUsed + n + 4096));
    char* const at = FBytes.data() + FUsed;
    FUsed += n;
    return at;
  }
  std::string_view View() const { return {FBytes.data(), FUsed}; }
  void Clear() { FUsed = 0; }

  // Where a record's values are converted to (EncodedText), one per value: a record's lines
  // are made before the next record is taken.
  std::array<std::string, 4> Converted;

 private:
  std::string FBytes;
  std::size_t FUsed = 0;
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
        // Trimmed, then converted: the blanks around a value are ASCII either way.
        const auto value = [&](std::size_t i) {
          return EncodedText(encoding, TrimView(record.Values[i]), lines.Converted[i]);
        };
        // The record does not change during the walk, so the code is read once for its three
        // uses.
        const std::string_view code = value(1);
        PutPriceLine(lines, code, value(2), value(3));
        PutNameLine(lines, code, value(0));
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
  TSafeFileWriter writer(fileName);
  MakePluDat(
      dataSet, [&writer](std::string_view piece) { writer.Write(piece); }, options, encoding);
  writer.Commit();
}
