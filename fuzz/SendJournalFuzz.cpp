// The send journal's reader on any file content: every read ends, the records it gives are
// those whose check holds, an append after any content (a torn record among it) harms none of
// them, and the escapes give back every value.
//
// Input: a mode byte, then the journal's bytes. Mode bit 0: each line of the bytes gets the
// check it would need ("\tcheck=" and the first 8 hex digits of its SHA-256), so that the
// records' items, not only their checks, are read. Bit 1: after the reading, an ending is
// appended for the last send read (or an unknown id) and the journal read again.
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "platform/classes/FileStream.h"
#include "platform/sysutils/EscapedText.h"
#include "platform/sysutils/Sha256.h"
#include "plu/SendJournal.h"

namespace {

std::string WithChecks(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf);
    out.append(line).append("\tcheck=").append(Sha256Hex(line).substr(0, 8)).append("\n");
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  }
  return out;
}

bool SameSend(const TSendRecord& a, const TSendRecord& b) {
  return a.Id == b.Id && a.Time == b.Time && a.ListPath == b.ListPath &&
         a.ListBytes == b.ListBytes && a.ListSha256 == b.ListSha256 && a.Plus == b.Plus &&
         a.Errors == b.Errors && a.Warnings == b.Warnings && a.PluDatPath == b.PluDatPath &&
         a.PluDatBytes == b.PluDatBytes && a.PluDatSha256 == b.PluDatSha256 &&
         a.BatchFile == b.BatchFile && a.Copy == b.Copy;
}

bool SameEnding(const std::optional<TSendEnding>& a, const std::optional<TSendEnding>& b) {
  if (!a || !b) return !a && !b;
  return a->Id == b->Id && a->Time == b->Time && a->ExitStatus == b->ExitStatus &&
         a->Output == b->Output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  const unsigned char mode = TakeByte(input);
  const std::string bytes = mode & 1 ? WithChecks(input) : std::string(input);

  // Any bytes are a value: escaped, none holds a TAB or a line end, and they come back whole.
  const std::string escaped = EscapeText(input);
  Require(escaped.find_first_of("\t\r\n") == std::string::npos, "an escaped value is one item",
          input, escaped);
  Require(UnescapeText(escaped) == input, "the escapes give the value back", input, escaped);

  const std::string folder =
      std::filesystem::path(ScratchPath("journal/x")).parent_path().string() + "/";
  std::filesystem::create_directories(folder);
  TSendJournal journal(folder);
  WriteScratch(journal.JournalPath(), bytes);

  const std::vector<TSendEntry> sends = journal.Sends();
  for (const TSendEntry& entry : sends) {
    Require(!entry.Send.Id.empty(), "a send read has an id", entry.Send.Id);
    Require(!entry.Ending || entry.Ending->Id == entry.Send.Id, "an ending is its send's",
            entry.Send.Id);
    static_cast<void>(HistoryLine(entry));
    static_cast<void>(SendResultText(entry));
  }
  const std::vector<TSendEntry> recent = journal.RecentSends(0);
  Require(recent.size() == sends.size(), "history gives every send");
  for (std::size_t i = 0; i < sends.size(); ++i)
    Require(SameSend(recent[i].Send, sends[sends.size() - 1 - i].Send), "history is newest first");
  try {
    static_cast<void>(journal.LastSent());  // a copy named by the journal, missing here
  } catch (const ESendJournalError&) {
  } catch (const EFOpenError&) {
  }

  if (!(mode & 2)) return 0;
  // The append starts on a line of its own whatever the file ends with, and takes nothing away.
  TSendEnding ending;
  ending.Id = sends.empty() ? "fuzz-unknown-id" : sends.back().Send.Id;
  ending.ExitStatus = 7;
  ending.Output = std::string(input.substr(0, 64));
  journal.RecordEnding(ending);
  const std::vector<TSendEntry> after = journal.Sends();
  Require(after.size() == sends.size(), "an ending adds no send");
  for (std::size_t i = 0; i < sends.size(); ++i) {
    Require(SameSend(after[i].Send, sends[i].Send), "an append harms no send", sends[i].Send.Id);
    if (i + 1 < sends.size())
      Require(SameEnding(after[i].Ending, sends[i].Ending), "an append harms no ending",
              sends[i].Send.Id);
  }
  if (!sends.empty())
    Require(after.back().Ending && after.back().Ending->ExitStatus == 7,
            "the ending appended is read back", after.back().Send.Id);
  return 0;
}
