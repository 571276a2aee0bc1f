#include "plu/PluExport.h"

#include "platform/classes/FileStream.h"
#include "platform/db/DataSet.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/ControlsDisabled.h"
#include "plu/FieldReader.h"
#include "plu/PluList.h"

namespace {

// Copies piece to `to` and returns the end of the copy.
char* Put(char* to, std::string_view piece) {
  std::char_traits<char>::copy(to, piece.data(), piece.size());
  return to + piece.size();
}

// Appends the pieces (texts and views) to out, growing it once: a record's lines are a dozen
// short pieces, and appending them one by one would check and grow the string for each.
template <typename... Pieces>
void AppendPieces(std::string& out, const Pieces&... pieces) {
  const std::size_t at = out.size();
  out.resize(at + (std::string_view(pieces).size() + ...));
  char* to = out.data() + at;
  ((to = Put(to, pieces)), ...);
}

}  // namespace

void AppendPriceLine(std::string& out, std::string_view code, std::string_view price,
                     std::string_view flag) {
  code = TrimView(code);
  AppendPieces(out, "WHFA", code, "\tB", TrimView(price), "\tC17\tE5\tF", TrimView(flag), code,
               "0000001\tG0997\tH0\tK0\tQ7400\t\r\n");
}

void AppendNameLine(std::string& out, std::string_view code, std::string_view name) {
  static constexpr std::string_view kBlanks = "                 ";
  static_assert(kBlanks.size() == kPluNameLength);
  name = TrimView(name).substr(0, kPluNameLength);
  // The name item is always kPluNameLength bytes: the name, then blanks.
  AppendPieces(out, "WHFA", TrimView(code), "\tB1\tC7\tD", name, kBlanks.substr(name.size()),
               "\t\r\n");
}

void MakePluDat(TDataSet& dataSet, const std::function<void(std::string_view piece)>& put) {
  if (!dataSet.Active()) return;
  TFieldReader name(dataSet.FieldByName(PluFieldName(TPluRole::Name)));
  TFieldReader code(dataSet.FieldByName(PluFieldName(TPluRole::Code)));
  TFieldReader price(dataSet.FieldByName(PluFieldName(TPluRole::Price)));
  TFieldReader flag(dataSet.FieldByName(PluFieldName(TPluRole::Flag)));
  TControlsDisabled controls(dataSet);
  std::string lines;
  lines.reserve(256);
  dataSet.First();
  while (!dataSet.Eof()) {
    // The record does not change during the walk, so the code is read once for its three
    // uses.
    const std::string_view codeText = code.Read();
    lines.clear();
    AppendPriceLine(lines, codeText, price.Read(), flag.Read());
    AppendNameLine(lines, codeText, name.Read());
    put(lines);
    dataSet.Next();
  }
  controls.Enable();
}

void WritePluDat(TDataSet& dataSet, const std::string& fileName) {
  // Streamed: the lines go out as they are made, so the export holds one record's lines at a
  // time, not the whole file; the writer makes it appear only once complete.
  TSafeFileWriter writer(fileName);
  MakePluDat(dataSet, [&writer](std::string_view piece) { writer.Write(piece); });
  writer.Commit();
}
