// The PLU data file "PLUDAT" that the DIGI side takes: per record a price line and a name
// line of TAB-closed items, each line closed by CR LF. Bytes pass through unchanged, unless
// the text is to go in Windows-1254 (TTextEncoding, the setting "Kodlama"): then each value
// that is non-ASCII UTF-8 is converted (EncodedText) before the name's 17-byte cut.
//
//   price line: WHFA<code> B<price> C17 E5 F<flag><code>0000001 G0997 H0 K0 Q7400
//   name line:  WHFA<code> B1 C7 D<name cut or blank-filled to 17 bytes>
//
// Values are trimmed of the characters of codes 0 to 32 at both ends; nothing inside a value
// is changed (an inner TAB splits its item in two).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sysutils/CodePage.h"
#include "plu/FieldReader.h"

class TDataSet;

inline constexpr std::size_t kPluNameLength = 17;

// Appends one price line (9 items, TAB after each, then CR LF) to out.
void AppendPriceLine(std::string& out, std::string_view code, std::string_view price,
                     std::string_view flag);
// Appends one name line (4 items, TAB after each, then CR LF) to out.
void AppendNameLine(std::string& out, std::string_view code, std::string_view name);

// The lines of a chunk of records. It grows in large steps and keeps its bytes when emptied, so
// that a record's lines cost their copies and nothing else once the first chunks are made. Its
// first block holds a whole chunk of a PLU list's lines (kMaxChunkRecords of them), and the
// system gives memory only for the part that is written: growing step by step, each step
// zero-filled and copied into fresh pages, cost more page faults than the lines' own bytes.
class TChunkLines {
 public:
  char* Extend(std::size_t n) {
    if (FCapacity - FUsed < n) Grow(n);
    char* const at = FBytes.get() + FUsed;
    FUsed += n;
    return at;
  }
  std::string_view View() const { return {FBytes.get(), FUsed}; }
  void Clear() { FUsed = 0; }

  // Where a record's values are converted to (EncodedText), one per value: a record's lines
  // are made before the next record is taken.
  std::array<std::string, 4> Converted;

 private:
  static constexpr std::size_t kFirstBytes = std::size_t{1} << 20;
  void Grow(std::size_t n) {
    const std::size_t capacity = std::max({2 * FCapacity, FUsed + n + 4096, kFirstBytes});
    std::unique_ptr<char[]> bytes(new char[capacity]);  // not zero-filled: written before read
    if (FUsed > 0) std::memcpy(bytes.get(), FBytes.get(), FUsed);
    FBytes = std::move(bytes);
    FCapacity = capacity;
  }
  std::unique_ptr<char[]> FBytes;
  std::size_t FCapacity = 0;
  std::size_t FUsed = 0;
};

// Appends a record's two lines (price line, then name line) to lines, from values trimmed
// already and written in encoding: what MakePluDat makes of each record.
void AppendPluDatLines(TChunkLines& lines, std::string_view name, std::string_view code,
                       std::string_view price, std::string_view flag,
                       TTextEncoding encoding = TTextEncoding::Bytes);

// The lines of "PLUDAT" for every record of dataSet, in its order, handed to put in pieces
// of whole records, in order (how many records a piece holds is the walk's choice; a piece
// lives until put returns), made as WritePluDat makes them (options, encoding). The fields are
// those WritePluDat reads. Nothing is put when dataSet is not active. The walk runs with the
// dataset's controls disabled, and leaves an open dataset on its last record. The one walk of both
// WritePluDat and PluDatOfList (PluDiff.h), so that what is compared is what is written. Raises
// EDatabaseError when a field is missing, whatever the dataset raises during the walk, and whatever
// put raises.
void MakePluDat(TDataSet& dataSet, const std::function<void(std::string_view piece)>& put,
                const TRecordReadOptions& options = {},
                TTextEncoding encoding = TTextEncoding::Bytes);

// Writes "PLUDAT" from every record of dataSet, in its order, reading the fields of the name,
// product code, price and flag (PluFieldName: Field2, Field4, Field6, Field8) by name as text,
// through ReadRecords: where the dataset offers its bulk reader the lines are made in chunks on
// a few threads (options) and written in order, else a walk makes them; the bytes are the same.
// The values are written in encoding (the list's bytes, or Windows-1254: see above).
// When dataSet is not active the file is written empty. The reading runs with the dataset's
// controls disabled, and leaves an open dataset on its last record.
//
// A "PLUDAT" with several names is replaced, not written in place: its other name may be a
// send's kept copy (TSendCopy), which must keep what was sent.
//
// The file is complete or untouched: on any failure (on any thread) the earlier file stays
// exactly as it was and no temporary file is left. Raises EFCreateError ("Cannot create file
// \"%s\". %s") when fileName cannot be written, before any record is read; EWriteError ("Stream
// write error") when the system takes fewer bytes than given; EDatabaseError when a field is
// missing; and whatever the dataset raises while it is read.
void WritePluDat(TDataSet& dataSet, const std::string& fileName = "PLUDAT",
                 const TRecordReadOptions& options = {},
                 TTextEncoding encoding = TTextEncoding::Bytes);
