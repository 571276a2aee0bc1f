#include "plu/SendJournal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>

#include "platform/classes/AppendFile.h"
#include "platform/classes/FileChunks.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/SysFile.h"
#include "platform/sysutils/EscapedText.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/sysutils/Sha256.h"
#include "plu/TerminalText.h"
#include "plu/Texts.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace {

constexpr char kHeader[] =
    "# Kelvaro send journal: one record a line, TAB-separated KEY=VALUE items closed by "
    "check=; see the README\n";
constexpr std::string_view kCheckKey = "\tcheck=";
constexpr std::size_t kCheckDigits = 8;
constexpr char kCopyPrefix[] = "PLUDAT.";
// What the safe writer names a copy between its link and its rename: ".PLUDAT.<id>.XXXXXX".
constexpr char kCopyTempPrefix[] = ".PLUDAT.";

// The C library's time conversions share one buffer.
std::mutex& TimeMutex() {
  static std::mutex mutex;
  return mutex;
}

// The days from 1970-01-01 to the date of t (a proleptic Gregorian calendar).
long DaysFromEpoch(const std::tm& t) {
  const long year = t.tm_year + 1900L - (t.tm_mon < 2);
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153L * (t.tm_mon + (t.tm_mon > 1 ? -2 : 10)) + 2) / 5 + t.tm_mday - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  char text[40] = "";
  long offsetMinutes = 0;
  {
    const std::lock_guard<std::mutex> lock(TimeMutex());
    const std::tm* local = std::localtime(&now);
    if (!local) return "";
    const std::tm localTime = *local;
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &localTime);
    // The offset from the two clocks, not strftime's %z, which Windows's C runtime gives as
    // the zone's name.
    if (const std::tm* utc = std::gmtime(&now))
      offsetMinutes = (DaysFromEpoch(localTime) - DaysFromEpoch(*utc)) * 1440 +
                      (localTime.tm_hour - utc->tm_hour) * 60L + (localTime.tm_min - utc->tm_min);
  }
  // ISO 8601's offset: +03:00.
  const long size = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return Format("%s%c%02ld:%02ld", text, offsetMinutes < 0 ? '-' : '+', size / 60, size % 60);
}

// UTC to the millisecond, never the same twice in a process, and a random tail for other
// processes: "20261223T071500.123Z-3fa9".
std::string NewId() {
  using namespace std::chrono;
  static std::mutex mutex;
  static std::int64_t lastMs = 0;
  std::int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  unsigned tail = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    ms = std::max(ms, lastMs + 1);
    lastMs = ms;
    tail = std::random_device()() & 0xffff;
  }
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  char stamp[32] = "";
  {
    const std::lock_guard<std::mutex> lock(TimeMutex());
    if (const std::tm* utc = std::gmtime(&seconds))
      std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", utc);
  }
  return Format("%s.%03dZ-%04x", stamp, static_cast<int>(ms % 1000), tail);
}

std::string Check(std::string_view line) { return Sha256Hex(line).substr(0, kCheckDigits); }

// A record line being made: kind, then KEY=VALUE items, closed by its check.
class TRecordLine {
 public:
  explicit TRecordLine(std::string_view kind) : FText(kind) {}
  TRecordLine& Add(std::string_view key, std::string_view value) {
    FText.append("\t").append(key).append("=").append(EscapeText(value));
    return *this;
  }
  TRecordLine& Add(std::string_view key, std::int64_t value, bool known = true) {
    return Add(key, known ? std::to_string(value) : std::string());
  }
  std::string Finish() const { return FText + std::string(kCheckKey) + Check(FText) + "\n"; }

 private:
  std::string FText;
};

// The items of a record line whose check holds, values unescaped; empty for any other line.
struct TParsedLine {
  std::string_view Kind;
  std::unordered_map<std::string_view, std::string> Items;
  std::string Get(std::string_view key) const {
    const auto it = Items.find(key);
    return it == Items.end() ? std::string() : it->second;
  }
  std::int64_t Number(std::string_view key, std::int64_t unknown) const {
    const auto it = Items.find(key);
    if (it == Items.end()) return unknown;
    std::int64_t value = 0;
    const std::string& text = it->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : unknown;
  }
};

bool ParseLine(std::string_view line, TParsedLine& parsed) {
  const std::size_t at = line.rfind(kCheckKey);
  if (at == std::string_view::npos ||
      line.substr(at + kCheckKey.size()) != Check(line.substr(0, at)))
    return false;
  std::string_view rest = line.substr(0, at);
  std::size_t tab = rest.find('\t');
  parsed.Kind = rest.substr(0, tab);
  while (tab != std::string_view::npos) {
    rest.remove_prefix(tab + 1);
    tab = rest.find('\t');
    const std::string_view item = rest.substr(0, tab);
    const std::size_t equals = item.find('=');
    if (equals != std::string_view::npos)
      parsed.Items[item.substr(0, equals)] = UnescapeText(item.substr(equals + 1));
  }
  return true;
}

std::string SendLine(const TSendRecord& s) {
  return TRecordLine("send")
      .Add("id", s.Id)
      .Add("time", s.Time)
      .Add("list", s.ListPath)
      .Add("list-bytes", s.ListBytes, s.ListBytes >= 0)
      .Add("list-sha256", s.ListSha256)
      .Add("plus", s.Plus)
      .Add("errors", s.Errors)
      .Add("warnings", s.Warnings)
      .Add("pludat", s.PluDatPath)
      .Add("pludat-bytes", s.PluDatBytes, s.PluDatBytes >= 0)
      .Add("pludat-sha256", s.PluDatSha256)
      .Add("gonder", s.BatchFile)
      .Add("copy", s.Copy)
      .Finish();
}

TSendRecord ParseSend(const TParsedLine& p) {
  TSendRecord s;
  s.Id = p.Get("id");
  s.Time = p.Get("time");
  s.ListPath = p.Get("list");
  s.ListBytes = p.Number("list-bytes", -1);
  s.ListSha256 = p.Get("list-sha256");
  s.Plus = static_cast<int>(p.Number("plus", 0));
  s.Errors = static_cast<int>(p.Number("errors", 0));
  s.Warnings = static_cast<int>(p.Number("warnings", 0));
  s.PluDatPath = p.Get("pludat");
  s.PluDatBytes = p.Number("pludat-bytes", -1);
  s.PluDatSha256 = p.Get("pludat-sha256");
  s.BatchFile = p.Get("gonder");
  s.Copy = p.Get("copy");
  return s;
}

// The last lines of output, at most kEndingOutputLines of them within kEndingOutputBytes,
// without the line end after the last.
std::string LastLines(std::string_view output) {
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
    output.remove_suffix(1);
  // The cut lies after the kEndingOutputLines-th line end from the end, if there are so many.
  std::size_t cut = output.size();
  std::size_t found = 0;
  while (found < kEndingOutputLines && cut > 0) {
    const std::size_t at = output.rfind('\n', cut - 1);
    if (at == std::string_view::npos) break;
    cut = at;
    ++found;
  }
  if (found == kEndingOutputLines) output.remove_prefix(cut + 1);
  if (output.size() > kEndingOutputBytes) output.remove_prefix(output.size() - kEndingOutputBytes);
  return std::string(output);
}

// Size and digest of a file; unknown (-1, "") when it cannot be read. Only a regular file is
// read: a named pipe (a list read once from "<(...)") would wait for a writer for ever.
void DescribeFile(const std::string& path, std::int64_t& bytes, std::string& sha256) {
  bytes = -1;
  sha256.clear();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return;
  try {
    TSha256 sha;
    bytes = static_cast<std::int64_t>(
        ReadFileInChunks(path, [&sha](std::string_view piece) { sha.Update(piece); }));
    sha256 = DigestHex(sha.Final());
  } catch (const std::exception&) {
    bytes = -1;
    sha256.clear();
  }
}

// The folder with its last separator (the system's), "" as it stands.
std::string WithSlash(const std::string& folder) {
  return folder.empty() ? folder : InDirectory(folder, "");
}

}  // namespace

bool TSendEntry::Failed() const {
  return Send.BatchFile.empty() || (Ending && Ending->ExitStatus != 0);
}

std::string SendResultText(const TSendEntry& entry) {
  if (entry.Send.BatchFile.empty()) return Says(TText::HistoryNotFound);
  if (!entry.Ending) return Says(TText::HistoryNoEnding);
  if (entry.Ending->ExitStatus == kNotStartedStatus) return Says(TText::HistoryNotStarted);
  if (entry.Ending->ExitStatus == 0) return Says(TText::HistoryOk);
  return Says(TText::HistoryFailed, {std::to_string(entry.Ending->ExitStatus)});
}

std::string HistoryLine(const TSendEntry& entry) {
  const TSendRecord& s = entry.Send;
  return s.Time + "  " + TerminalText(s.ListPath) + "  " +
         Counted(s.Plus, TText::HistoryPlusOne, TText::HistoryPlusMany) + "  " +
         SendResultText(entry);
}

TSendRecord NewSendRecord(const TSendFacts& facts) {
  TSendRecord send;
  send.Id = NewId();
  send.Time = LocalTimeNow();
  send.ListPath = facts.ListPath == "-" ? facts.ListPath : ExpandFileName(facts.ListPath);
  send.ListBytesFile = facts.ListBytesFile;
  if (!facts.ListSha256.empty()) {
    send.ListBytes = facts.ListBytes;
    send.ListSha256 = facts.ListSha256;
  }
  send.Plus = facts.Plus;
  send.Errors = facts.Errors;
  send.Warnings = facts.Warnings;
  send.PluDatPath = ExpandFileName(facts.PluDatPath);
  send.BatchFile = facts.BatchFile;
  return send;
}

TSendJournal::TSendJournal(std::string folder, std::size_t keptCopies,
                           std::uint64_t keptCopiesBytes, std::uint64_t rotateBytes)
    : FFolder(WithSlash(std::move(folder))),
      FKeptCopies(keptCopies),
      FKeptCopiesBytes(keptCopiesBytes),
      FRotateBytes(rotateBytes) {}

std::string TSendJournal::DefaultFolder() { return SettingsFolder(); }
std::string TSendJournal::JournalPath() const { return FFolder + kSendJournalFileName; }
std::string TSendJournal::CopiesFolder() const { return FFolder + kSendCopiesFolderName; }

void TSendJournal::EnsureFolder() const {
  // As the settings file: only the user's own folder is made on demand.
  if (FFolder == UserSettingsFolder()) ForceDirectories(FFolder);
}

std::string TSendJournal::OldJournalPath() const { return FFolder + kSendJournalOldFileName; }

void TSendJournal::Append(const std::string& line) const {
  EnsureFolder();
  const std::string path = JournalPath();
  // A journal that cannot be rotated grows on; the record matters more than the bound.
  RotateRecords(path, OldJournalPath(), FRotateBytes);
  std::error_code error;
  const bool fresh = fs::file_size(path, error) == 0 || error;
  if (const int err = AppendRecord(path, fresh ? kHeader + line : line))
    throw ESendJournalError(Says(TText::JournalCannotWrite, {path, SysErrorMessage(err)}));
}

TSendCopy::TSendCopy(const TSendJournal& journal, const std::string& id,
                     const TSafeFileWriter* source)
    : FName(kCopyPrefix + id) {
  try {
    journal.EnsureFolder();
    ForceDirectories(journal.CopiesFolder());
    FWriter = std::make_unique<TSafeFileWriter>(journal.CopiesFolder() + FName);
    if (source && SameFileSystem(source->Target(), journal.CopiesFolder())) FSource = source;
  } catch (const std::exception& e) {
    FFailure = e.what();
  }
}

TSendCopy::~TSendCopy() = default;

void TSendCopy::Write(std::string_view piece) {
  Digest(piece);
  Keep(piece);
}

void TSendCopy::Digest(std::string_view piece) {
  FSha.Update(piece);
  FBytes += piece.size();
}

void TSendCopy::Keep(std::string_view piece) {
  if (!FWriter || FSource) return;
  try {
    FWriter->Write(piece);
  } catch (const std::exception& e) {
    FFailure = e.what();
    FWriter.reset();  // the copy goes; the send goes on
  }
}

void TSendJournal::RecordSend(TSendRecord& send, TSendCopy& copy) { Record(send, copy, true); }

void TSendJournal::RecordSendUnpruned(TSendRecord& send, TSendCopy& copy) {
  Record(send, copy, false);
}

void TSendJournal::Record(TSendRecord& send, TSendCopy& copy, bool prune) {
  if (send.ListSha256.empty())
    DescribeFile(send.ListBytesFile.empty() ? send.ListPath : send.ListBytesFile, send.ListBytes,
                 send.ListSha256);
  send.PluDatBytes = static_cast<std::int64_t>(copy.FBytes);
  send.PluDatSha256 = DigestHex(copy.FSha.Final());
  send.Copy = copy.FWriter ? copy.FName : std::string();
  try {
    Append(SendLine(send));
  } catch (const ESendJournalError& e) {
    // The copy is dropped with its writer: a copy that no record names would only break the
    // bound.
    send.Copy.clear();
    copy.FWriter.reset();
    throw ESendJournalError(Says(TText::JournalNoCopyKept, {e.what()}));
  }
  // The record is in: the copy takes its place now, so that none is ever kept unrecorded.
  if (copy.FWriter) {
    try {
      if (copy.FSource)
        copy.PlaceShared(CopiesFolder());
      else
        copy.FWriter->Commit();
    } catch (const std::exception& e) {
      copy.FFailure = e.what();
    }
    copy.FWriter.reset();
  }
  if (prune) PruneCopies(send.Id);
  if (!copy.FFailure.empty())
    throw ESendJournalError(Says(TText::JournalKeptNoCopy, {copy.FFailure}));
}

void TSendCopy::PlaceShared(const std::string& folder) {
  // "PLUDAT" is complete and flushed: its bytes need not be written again.
  if (FSource->ShareInto(*FWriter, false) == 0) {
    FWriter->Commit();
    return;
  }
  const std::string path = folder + FName;
  if (FSource->LinkAs(path) == 0) return;  // the unnamed copy goes with its writer
  if (const int err = FSource->ShareInto(*FWriter, true))
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str()));
  FWriter->Commit();
}

void TSendJournal::RecordEnding(TSendEnding ending) {
  ending.Time = LocalTimeNow();
  Append(TRecordLine("end")
             .Add("id", ending.Id)
             .Add("time", ending.Time)
             .Add("status", ending.ExitStatus)
             .Add("output", LastLines(ending.Output))
             .Finish());
}

std::vector<TSendEntry> TSendJournal::Sends() const {
  // The older records first: an ending may lie in the new file, its send in the old one.
  std::string text;
  for (const std::string& path : {OldJournalPath(), JournalPath()}) {
    std::error_code error;
    if (!fs::exists(path, error)) continue;
    text += ReadFileBytes(path, kMaxJournalBytes);
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  std::vector<TSendEntry> entries;
  std::unordered_map<std::string, std::size_t> byId;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    TParsedLine parsed;
    if (line.empty() || line.front() == '#' || !ParseLine(line, parsed)) continue;
    const std::string id = parsed.Get("id");
    if (id.empty()) continue;
    if (parsed.Kind == "send") {
      byId[id] = entries.size();
      entries.push_back({ParseSend(parsed), std::nullopt});
    } else if (parsed.Kind == "end") {
      const auto it = byId.find(id);
      if (it == byId.end()) continue;
      entries[it->second].Ending = TSendEnding{
          id, parsed.Get("time"), static_cast<int>(parsed.Number("status", kNotStartedStatus)),
          parsed.Get("output")};
    }
  }
  return entries;
}

std::vector<TSendEntry> TSendJournal::RecentSends(std::size_t count) const {
  std::vector<TSendEntry> entries = Sends();
  std::reverse(entries.begin(), entries.end());
  if (count > 0 && entries.size() > count) entries.resize(count);
  return entries;
}

std::optional<TSentPluDat> TSendJournal::LastSent() const {
  std::string bytes;
  std::optional<TSendEntry> last =
      ReadLastSent([&bytes](std::string_view piece) { bytes.append(piece); });
  if (!last) return std::nullopt;
  return TSentPluDat{std::move(*last), std::move(bytes)};
}

std::optional<TSendEntry> TSendJournal::ReadLastSent(
    const std::function<void(std::string_view)>& take,
    const std::function<void(const TSendEntry&)>& found) const {
  const std::vector<TSendEntry> entries = Sends();
  const auto last = std::find_if(entries.rbegin(), entries.rend(),
                                 [](const TSendEntry& e) { return !e.Failed(); });
  if (last == entries.rend()) return std::nullopt;
  const TSendRecord& send = last->Send;
  // A name from the journal never leads out of the copies' folder.
  if (send.Copy.empty() || !ExtractFilePath(send.Copy).empty())
    throw ESendJournalError(Says(TText::LastSentNotKept, {send.Time}));
  const std::string path = CopiesFolder() + send.Copy;
  if (!FileExists(path)) throw ESendJournalError(Says(TText::LastSentMissing, {send.Time, path}));
  // A copy larger than its send's PLUDAT is damaged: it is not read to its end.
  const std::uint64_t bound =
      send.PluDatBytes >= 0 ? static_cast<std::uint64_t>(send.PluDatBytes) : kAnySize;
  if (found) found(*last);
  TSha256 digest;
  std::uint64_t size = 0;
  ReadFileInChunks(path, [&](std::string_view piece) {
    size += piece.size();
    if (size > bound)
      throw EFOpenError(Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(),
                               SysErrorMessage(kFileTooLargeError).c_str()),
                        SysErrorMessage(kFileTooLargeError));
    digest.Update(piece);
    take(piece);
  });
  if (DigestHex(digest.Final()) != send.PluDatSha256)
    throw ESendJournalError(Says(TText::LastSentDamaged, {send.Time, path}));
  return *last;
}

void TSendJournal::PruneCopies(const std::string& newestId) const noexcept {
  try {
    Prune(newestId);
  } catch (const std::exception&) {
    // A copy that cannot go now goes after a later send.
  }
}

void TSendJournal::Prune(const std::string& newestId) const {
  const std::string folder = CopiesFolder();
  std::error_code error;
  std::vector<TSendEntry> entries;
  try {
    entries = Sends();
  } catch (const std::exception&) {
    return;  // without the journal nothing is known to be safe to remove
  }
  // A send that could not be recorded lets go of nothing.
  if (std::none_of(entries.begin(), entries.end(),
                   [&](const TSendEntry& e) { return e.Send.Id == newestId; }))
    return;
  // What a copy write killed between its link and its rename left; a running writer holds
  // its own, which RemoveUnusedTemp leaves alone.
  for (const std::string& name : NamesIn(folder))
    if (name.rfind(kCopyTempPrefix, 0) == 0) RemoveUnusedTemp(folder + name);
  // The copy LastSent() falls back on should the newest send fail stays, whatever its age.
  std::string fallback;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->Send.Id != newestId && !it->Failed()) {
      fallback = it->Send.Copy;
      break;
    }
  // The journal's order, newest first: neither the names nor the clock decide.
  std::unordered_map<std::string, bool> keep;  // copy name: to stay
  std::size_t kept = 0;
  std::uint64_t keptBytes = 0;
  bool full = false;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const TSendRecord& send = it->Send;
    if (send.Copy.empty() || !ExtractFilePath(send.Copy).empty() || keep.count(send.Copy)) continue;
    const std::uint64_t size = fs::file_size(folder + send.Copy, error);
    if (error) {
      // Named but not (yet) there: another send may be putting it in place right now.
      keep[send.Copy] = true;
      continue;
    }
    const bool fits = !full && kept < FKeptCopies && keptBytes + size <= FKeptCopiesBytes;
    if (send.Id == newestId || fits || send.Copy == fallback) {
      keep[send.Copy] = true;
      ++kept;
      keptBytes += size;
    } else {
      full = true;  // the oldest go first: none older than a copy that did not fit stays
      keep[send.Copy] = false;
    }
  }
  for (const std::string& name : NamesIn(folder)) {
    if (name.rfind(kCopyPrefix, 0) != 0) continue;
    const auto it = keep.find(name);
    // A copy that no record names is past every bound.
    if (it == keep.end() || !it->second) fs::remove(folder + name, error);
  }
}
