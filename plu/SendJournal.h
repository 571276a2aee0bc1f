// The send journal: what each send of "PLUDAT" to the scales carried and how "gonder.bat"
// ended, in the file "Gonderim.log" beside the settings file (SettingsFolder()), with a copy of
// each sent "PLUDAT" kept in the folder "Gonderilen/" beside it, so that the next list can be
// compared with what the scales got last (PluDiff.h).
//
// The file. One record a line, closed by LF; a line starting with '#' is a comment (the file's
// first line says what it is). A record is its kind, then KEY=VALUE items, all separated by
// one TAB. Values are escaped by EscapeText (\\ \t \n \r \xNN), so no value holds a TAB or a
// line end; other bytes (a path's UTF-8) stand as they are. The last item is always
// check=HHHHHHHH, the first 8 hex digits of the SHA-256 of the line before "\tcheck=": a line
// whose check is missing or wrong (a record that a crash or a full disk cut short, the piece of
// one) is skipped on reading, and so are kinds and keys that a reader does not know.
//
//   send  id=20261223T071500.123Z-3fa9  time=2026-12-23T10:15:00+03:00  list=/srv/PLU.CSV
//         list-bytes=4120  list-sha256=<64 hex>  plus=50  errors=0  warnings=2
//         pludat=/srv/PLUDAT  pludat-bytes=5400  pludat-sha256=<64 hex>
//         gonder=/opt/kelvaro/gonder.bat  copy=PLUDAT.20261223T071500.123Z-3fa9  check=...
//   end   id=20261223T071500.123Z-3fa9  time=2026-12-23T10:15:09+03:00  status=0
//         output=sent 5400 bytes\nok  check=...
//
// (one line each, TABs between the items). A value that is not known is empty: list-bytes
// and list-sha256 when the list could not be read, gonder when no "gonder.bat" was found,
// copy when none was kept. status is the exit status, 128 + N when signal N ended it (as a
// shell says it), or -1 when "gonder.bat" could not be started.
//
// Safety. A record is appended in one write and flushed to the disk before the call returns;
// appenders wait for each other; a failed write is cut back (AppendRecord). So a crash or a
// full disk never harms earlier records. The ending of a send is a record of its own that
// names the send's id: the journal is only ever appended to, never rewritten.
//
// Kept copies. "Gonderilen/PLUDAT.<id>", written with the safe writer from the very pieces that
// went into "PLUDAT" (TSendCopy), so each is whole and is what was sent; it takes its place
// once the send's record is appended, so a send that cannot be recorded keeps no copy. After
// each send, going by the journal's order of sends (never by name or clock), the copies of
// the newest kKeptCopies sends are kept as long as together they take at most
// kKeptCopiesBytes, the oldest going first; the newest send's copy is kept whatever its size,
// and so is the copy that LastSent() would fall back on should the newest send fail. Every
// other copy in the folder goes, and so do the pieces that a copy write killed half way left.
//
// Bounded. Once the journal holds kJournalRotateBytes, its records move to "Gonderim.log.1"
// (replacing the one before) and "Gonderim.log" starts anew; Sends() reads both.
//
// Failures. A journal that cannot be written raises ESendJournalError. The send must go on:
// callers report the error's text and carry on with the transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sysutils/Exception.h"
#include "platform/sysutils/Sha256.h"

class TSafeFileWriter;
class TSendJournal;

inline constexpr char kSendJournalFileName[] = "Gonderim.log";
inline constexpr char kSendJournalOldFileName[] = "Gonderim.log.1";
inline constexpr std::uint64_t kJournalRotateBytes = std::uint64_t{8} << 20;
inline constexpr char kSendCopiesFolderName[] = "Gonderilen/";
inline constexpr std::size_t kKeptCopies = 10;
// The journal is read whole up to this size; a larger one is refused unread ("File too large").
inline constexpr std::uint64_t kMaxJournalBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kKeptCopiesBytes = std::uint64_t{100} << 20;
// What an ending keeps of "gonder.bat"'s output: its last lines, within a size.
inline constexpr std::size_t kEndingOutputLines = 20;
inline constexpr std::size_t kEndingOutputBytes = 4096;
// An ending's ExitStatus when "gonder.bat" could not be started.
inline constexpr int kNotStartedStatus = -1;

// "Cannot write the send journal \"%s\". %s No copy of PLUDAT was kept.",
// "The send journal kept no copy of PLUDAT. %s",
// "The PLUDAT of the last send (%s) is missing: %s", "... is damaged: %s".
class ESendJournalError : public Exception {
 public:
  using Exception::Exception;
};

// One send, as its first record holds it.
struct TSendRecord {
  std::string Id;               // unique; ids sort as the sends' times do (UTC to the millisecond)
  std::string Time;             // local time, ISO 8601 with the offset: "2026-12-23T10:15:00+03:00"
  std::string ListPath;         // the list's full path; "-" for standard input
  std::int64_t ListBytes = -1;  // -1: the list could not be read
  std::string ListSha256;       // 64 hex digits; "" when not known
  int Plus = 0;                 // PLUs sent: the different product codes (TCheckSummary::Plus)
  int Errors = 0;               // the check's counts
  int Warnings = 0;
  std::string PluDatPath;  // full path of the "PLUDAT" written
  std::int64_t PluDatBytes = -1;
  std::string PluDatSha256;
  std::string BatchFile;  // full path of the "gonder.bat" found for the start; "" none
  std::string Copy;       // file name of the kept copy in the copies folder; "" none
  // Not recorded: the file RecordSend reads for the list's size and digest when ListPath
  // names none to read ("-", standard input, read from a copy); "" reads ListPath.
  std::string ListBytesFile;
};

// How a send's "gonder.bat" ended.
struct TSendEnding {
  std::string Id;    // the send's
  std::string Time;  // when it was recorded (RecordEnding sets it)
  int ExitStatus = kNotStartedStatus;
  std::string Output;  // its last lines, LF between them
};

struct TSendEntry {
  TSendRecord Send;
  std::optional<TSendEnding> Ending;  // none yet: still running, not watched, or lost

  // Known not to have reached the scales: no "gonder.bat" was found, it could not be
  // started, or it ended with a status other than 0.
  bool Failed() const;
};

// What a send came to, in a few words: "ok", "failed (exit status 7)", "gonder.bat not
// found", "gonder.bat not started", "no ending recorded".
std::string SendResultText(const TSendEntry& entry);
// One line for people (kelvaro-cli history): time, list, PLUs, result, two blanks between:
// "2026-12-23T10:15:00+03:00  /srv/PLU.CSV  50 PLUs  ok". The path is shown as TerminalText.
std::string HistoryLine(const TSendEntry& entry);

// The PLUDAT of a send, as kept.
struct TSentPluDat {
  TSendEntry Entry;
  std::string Bytes;
};

// What the caller knows of a send when "PLUDAT" is written and "gonder.bat" is about to start.
struct TSendFacts {
  std::string ListPath;  // as the list was opened; made absolute, but "-" (standard input) stays
  int Plus = 0;
  int Errors = 0;
  int Warnings = 0;
  std::string PluDatPath = "PLUDAT";  // made absolute
  std::string BatchFile{};            // FindBatchFile(kTransferBatchFile): "" when none
  std::string ListBytesFile{};        // see TSendRecord: for "-", the copy it was read from
  // The list's size and digest when the face has them from its one reading of the list;
  // RecordSend then reads nothing. -1 and "": not known (TPluSend then takes those of its
  // list's open, TFixedFormatDataSet::SetDigestFile, when it took them).
  std::int64_t ListBytes = -1;
  std::string ListSha256{};
};

// A new send: a fresh Id, the local time now, the facts. Never raises.
TSendRecord NewSendRecord(const TSendFacts& facts);

// The copy of a send's "PLUDAT" being written, piece by piece, from the same pieces as
// "PLUDAT" itself, with their count and digest, which are what the send's record gives. Never
// raises: a copy that cannot be written is given up, its first failure kept for RecordSend to
// say; the count and the digest go on. Until RecordSend puts it in place, the copy has no
// name (or a temporary one that the next send removes, should this process be killed).
//
// Given source, the writer of that "PLUDAT", on the copies' file system, the pieces are only
// counted and digested: RecordSend then keeps the copy without writing its bytes again, from
// source's committed file: its bytes shared (a reflink) where the file system can, else a
// second name of that very file (a hard link; "PLUDAT"'s next writer must then replace it,
// TLinkedTarget::Replace, never write into it), else copied by the system. Elsewhere (another
// file system, Windows) the copy is written from the pieces.
class TSendCopy {
 public:
  TSendCopy(const TSendJournal& journal, const std::string& id,
            const TSafeFileWriter* source = nullptr);
  ~TSendCopy();
  TSendCopy(const TSendCopy&) = delete;
  TSendCopy& operator=(const TSendCopy&) = delete;

  // Digest(piece) and then Keep(piece).
  void Write(std::string_view piece);
  // The two halves of Write, for a writer that runs them on threads of their own: each sees
  // every piece in order, and neither touches what the other does. Digest counts and digests;
  // Keep writes the copy, when it is not kept from source.
  void Digest(std::string_view piece);
  void Keep(std::string_view piece);
  std::uint64_t Bytes() const { return FBytes; }
  // Whether the copy is to be kept from source's file rather than written from the pieces.
  bool SharesSource() const { return FSource != nullptr; }

 private:
  friend class TSendJournal;
  void PlaceShared(const std::string& folder);

  std::string FName;  // in the copies folder
  std::unique_ptr<TSafeFileWriter> FWriter;
  const TSafeFileWriter* FSource = nullptr;  // set only when the copy is kept from it
  std::string FFailure;
  TSha256 FSha;
  std::uint64_t FBytes = 0;
};

class TSendJournal {
 public:
  // The journal in folder (ending in '/'), by default SettingsFolder(). The folder is made
  // when it is the user's settings folder (UserSettingsFolder()); any other must exist.
  // The journal is rotated once it holds rotateBytes (kJournalRotateBytes).
  explicit TSendJournal(std::string folder = DefaultFolder(), std::size_t keptCopies = kKeptCopies,
                        std::uint64_t keptCopiesBytes = kKeptCopiesBytes,
                        std::uint64_t rotateBytes = kJournalRotateBytes);

  static std::string DefaultFolder();
  std::string JournalPath() const;   // folder + kSendJournalFileName
  std::string CopiesFolder() const;  // folder + kSendCopiesFolderName
  std::string OldJournalPath() const;  // folder + kSendJournalOldFileName

  // Records send, whose "PLUDAT" went out as copy's pieces (copy made for send.Id); call it
  // once "PLUDAT" is complete, before "gonder.bat" starts. Unless send holds the list's digest
  // already (ListSha256), reads the list (ListBytesFile when given) for its size and digest (a list
  // that cannot be read, or is no regular file, is recorded as unknown), takes "PLUDAT"'s from
  // copy, appends the record, puts the copy in place and lets go of the copies past the bounds.
  // send's sizes and digests are set even when it raises, and send.Id is what a later RecordEnding
  // names. Raises ESendJournalError when the record cannot be appended (no copy is kept then:
  // send.Copy is ""), or when it was but no copy could be kept.
  void RecordSend(TSendRecord& send, TSendCopy& copy);
  // As RecordSend, but the copies past the bounds stay until PruneCopies(send.Id), which the
  // caller calls next: a send does so once "gonder.bat" has started, as the system may take a
  // while to let go of a large copy. Raises as RecordSend.
  void RecordSendUnpruned(TSendRecord& send, TSendCopy& copy);
  // Lets go of the copies past the bounds and of the pieces a killed copy write left, the
  // send newestId being the newest (see Kept copies above). Never raises.
  void PruneCopies(const std::string& newestId) const noexcept;

  // Appends ending (its Time set to now; Output cut to its last kEndingOutputLines lines and
  // kEndingOutputBytes bytes). An ending whose send is not in the journal is kept but never
  // read. Raises ESendJournalError when it cannot be appended.
  void RecordEnding(TSendEnding ending);

  // Every send in the journal ("Gonderim.log.1", then "Gonderim.log"), oldest first, each with
  // its ending (the last, if several). A missing journal holds none. Raises EFOpenError when
  // it exists but cannot be read.
  std::vector<TSendEntry> Sends() const;
  // The count most recent sends, newest first (all of them when count is 0).
  std::vector<TSendEntry> RecentSends(std::size_t count) const;

  // The "PLUDAT" the scales got last: that of the newest send not Failed(); none when there
  // is no such send. Raises ESendJournalError when that send's copy is gone or does not
  // match its digest (never a silent fall-back to an older one), EFOpenError as Sends().
  std::optional<TSentPluDat> LastSent() const;
  // The same without holding the copy: its bytes go to take in pieces, in order, and the
  // digest is checked once the last has gone (so take must not act on them before this
  // returns). Raises as LastSent(), and whatever take raises. Returns the send, none when there
  // is none (take is then never called). found, when set, gets the send before its copy is read.
  std::optional<TSendEntry> ReadLastSent(
      const std::function<void(std::string_view)>& take,
      const std::function<void(const TSendEntry&)>& found = {}) const;

 private:
  friend class TSendCopy;
  void EnsureFolder() const;
  void Append(const std::string& line) const;
  void Record(TSendRecord& send, TSendCopy& copy, bool prune);
  void Prune(const std::string& newestId) const;

  const std::string FFolder;
  const std::size_t FKeptCopies;
  const std::uint64_t FKeptCopiesBytes;
  const std::uint64_t FRotateBytes;
};
