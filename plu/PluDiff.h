// What a list would change on the scales: its "PLUDAT", as the export would write it, set
// against the "PLUDAT" they got last (TSendJournal::LastSent()).
//
// A PLU is its product code. When a code stands more than once in a file, the later record
// is the one that counts (the scales take it over the earlier). Per code, compared byte for
// byte as the scales get them: the price, the name (its 17 bytes) and the flag.
//
// The changes come in the order of the new list (each code at its record that counts), a
// code's own in the order added, price, name, flag; then the removed codes in the order of
// the earlier file. Values are the items' bytes as they stand in "PLUDAT", except the name,
// which is shown without the blanks that fill it to 17 bytes (the fill is all that they could
// be, so nothing is lost). For added and removed the value is the PLU's name.
//
// TSV form, one change a line, for label printing and other scripts:
//   kind<TAB>code<TAB>old<TAB>new<LF>
// kind one of added, removed, price, name, flag; old is empty for added, new for removed.
// code, old and new are escaped by EscapeText (\\ \t \n \r \xNN); other bytes stand as the
// scales get them (the list's code page).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/Exception.h"

class TDataSet;

// "PLUDAT line %d is not as the export writes it": a line that is no price or name line of
// the export's form, or a file that does not end in a whole name line.
class EPluDatFormatError : public Exception {
 public:
  using Exception::Exception;
};

// One PLU of a "PLUDAT": views into the file's bytes.
struct TPluDatItem {
  std::string_view Code;
  std::string_view Price;
  std::string_view Flag;
  std::string_view Name;  // the 17 bytes of the name item
};

// The PLUs of a "PLUDAT" in file order. Each record's two lines must have the export's form:
// its fixed pieces (taken from AppendPriceLine and AppendNameLine), byte for byte, around the
// values, the code the same in both lines, the name 17 bytes. Raises EPluDatFormatError.
std::vector<TPluDatItem> ReadPluDat(std::string_view bytes);

// The bytes that WritePluDat would write for list now, in encoding, in memory, from the same walk
// (MakePluDat, PluExport.h): empty when list is not active; list is left on its last record.
// Raises what the dataset raises and EDatabaseError when a field is missing.
std::string PluDatOfList(TDataSet& list, TTextEncoding encoding = TTextEncoding::Bytes);

enum class TChangeKind { Added, Removed, Price, Name, Flag };

struct TPluChange {
  TChangeKind Kind;
  std::string Code;
  std::string Old;  // "" for Added
  std::string New;  // "" for Removed
};

// "added", "removed", "price", "name", "flag".
const char* ChangeKindName(TChangeKind kind);

// Every change from sent (the "PLUDAT" the scales got) to next (the one about to go), in the
// order above. Raises EPluDatFormatError for either.
std::vector<TPluChange> DiffPluDat(std::string_view sent, std::string_view next);

// The same comparison in bounded memory, for files of a million PLUs: neither file is held.
// The sent file goes in first, in pieces of any size (AddSent, then EndSent), then the next
// (AddNext, EndNext); each is parsed as it comes (a record not as the export writes it is said
// once its block is merged: by a later Add, or by End). Of the sent file only an index is kept: per
// code its record that counts, and per record a 64-bit print of its price, name and flag, so
// that a record of the next file is known to be unchanged without its old values. Finish then
// reads the sent file once more only where changed or removed records are (their old values)
// and gives the changes as DiffPluDat does. Raises EPluDatFormatError as DiffPluDat does, the
// sent file's first; and EPluDatFormatError "The sent PLUDAT changed while it was compared"
// when the second reading does not give the records of the first.
//
// Each file is cut into blocks of whole records, parsed on a few threads (the next file's codes
// looked up in the index there too) and merged in file order on the calling thread, so that
// the result, errors included, is that of one reading in order. The index marks where every
// MarkRecords-th record begins, so that Finish reads again only the stretches between marks
// that hold the records it needs, and stops once it has them.
struct TPluDiffOptions {
  std::size_t BlockBytes = 64 * 1024;  // about; a block holds one record at least
  unsigned Threads = 0;  // at most; 0: DefaultWorkThreads(), 1: no thread started
  std::size_t MarkRecords = 1024;
};

class TPluDiff {
 public:
  // Hands the bytes of the sent file to take, in order, again, from the start. take raises to
  // end the reading once it has what it needs: let that pass.
  using TSentAgain = std::function<void(const std::function<void(std::string_view)>& take)>;

  explicit TPluDiff(TPluDiffOptions options = {});
  ~TPluDiff();
  TPluDiff(const TPluDiff&) = delete;
  TPluDiff& operator=(const TPluDiff&) = delete;

  // Makes room for a sent file of about bytes bytes (a hint, from the journal): the index
  // then never grows by copying, whose left-over blocks would stay with the process.
  void ExpectSent(std::uint64_t bytes);
  void AddSent(std::string_view piece);
  void EndSent();
  void AddNext(std::string_view piece);
  void EndNext();
  // REQUIRES: EndSent and EndNext were called.
  std::vector<TPluChange> Finish(const TSentAgain& sentAgain);

 private:
  struct TFile;
  struct TState;
  TPluDiffOptions FOptions;
  std::unique_ptr<TState> F;
};

// A quick 64-bit print of bytes handed in pieces of any size (the same for the same bytes however
// cut). No digest: it tells two readings of one file apart when the file changed between them,
// not a forgery.
class TBytesPrint {
 public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  void Mix(const char* block);  // kBlock bytes
  static constexpr std::size_t kBlock = 32;
  std::uint64_t FLanes[2] = {0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL};
  char FPending[kBlock] = {};
  std::size_t FPendingBytes = 0;
  std::uint64_t FBytes = 0;
};

// "price\t1001\t1250\t1290\n".
std::string ChangeTsvLine(const TPluChange& change);
// For people, values as TerminalText: "1001  price  1250 -> 1290",
// "1001  name  \"ELMA\" -> \"ELMA AMASYA\"", "1003  added  \"ARMUT\"", "1004  removed  \"AYVA\"".
std::string ChangeLine(const TPluChange& change);
// "3 changes: 1 added, 1 removed, 1 price" (the kinds found, in the order of TChangeKind), or
// "no changes".
std::string DiffSummaryLine(const std::vector<TPluChange>& changes);
