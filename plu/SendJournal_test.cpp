#include "plu/SendJournal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/Environment.h"
#include "platform/sysutils/ErrorText.h"
#include "platform/sysutils/Sha256.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace {

class SendJournalTest : public testing::Test {
 protected:
  // Records a send through journal whose PLUDAT went out as pluDat, in two pieces.
  static void Record(TSendJournal& journal, TSendRecord& send, const std::string& pluDat) {
    TSendCopy copy(journal, send.Id);
    copy.Write(std::string_view(pluDat).substr(0, pluDat.size() / 2));
    copy.Write(std::string_view(pluDat).substr(pluDat.size() / 2));
    journal.RecordSend(send, copy);
  }
  TSendRecord Send(TSendJournal& journal, const std::string& pluDat,
                   const std::string& batchFile = "/opt/kelvaro/gonder.bat") {
    TSendRecord send = NewSendRecord({list, 2, 1, 3, temp.Path("PLUDAT"), batchFile});
    Record(journal, send, pluDat);
    return send;
  }
  TSendRecord Send(const std::string& pluDat) { return Send(journal, pluDat); }
  void End(const TSendRecord& send, int status, const std::string& output = "") {
    journal.RecordEnding({send.Id, "", status, output});
  }
  std::vector<std::string> Copies() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(journal.CopiesFolder()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const TempDir temp;
  // A list whose name needs escaping in the journal: a TAB and a backslash. Windows allows no
  // TAB in a name (and every path there has backslashes).
  const std::string listName = kWindows ? "PLU liste.CSV" : "PLU\tliste\\1.CSV";
  const std::string list = temp.Write(listName, "1,ELMA,KG,1001,,1250,1,1\r\n");
  TSendJournal journal{temp.Path("")};
};

std::vector<std::string> Ids(const std::vector<TSendEntry>& entries) {
  std::vector<std::string> ids;
  for (const TSendEntry& e : entries) ids.push_back(e.Send.Id);
  return ids;
}

}  // namespace

TEST_F(SendJournalTest, ASendAndItsEndingReadBackAsRecorded) {
  const std::string pluDat = "WHFA1001\tB1250\t\r\n";
  const TSendRecord send = Send(pluDat);
  EXPECT_TRUE(
      std::regex_match(send.Time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << send.Time;
  EXPECT_EQ(send.ListBytes, 26);
  EXPECT_EQ(send.ListSha256, Sha256Hex(ReadFileBytes(list)));
  EXPECT_EQ(send.PluDatBytes, static_cast<std::int64_t>(pluDat.size()));
  EXPECT_EQ(send.PluDatSha256, Sha256Hex(pluDat));
  EXPECT_EQ(send.Copy, "PLUDAT." + send.Id);
  EXPECT_EQ(ReadFileBytes(journal.CopiesFolder() + send.Copy), pluDat);
  End(send, 7, "copying PLUDAT\r\nscale\t3: no answer\\\n");

  const std::vector<TSendEntry> entries = journal.Sends();
  ASSERT_EQ(entries.size(), 1u);
  const TSendRecord& read = entries[0].Send;
  EXPECT_EQ(read.Id, send.Id);
  EXPECT_EQ(read.Time, send.Time);
  EXPECT_EQ(read.ListPath, list);
  EXPECT_EQ(read.ListBytes, send.ListBytes);
  EXPECT_EQ(read.ListSha256, send.ListSha256);
  EXPECT_EQ(read.Plus, 2);
  EXPECT_EQ(read.Errors, 1);
  EXPECT_EQ(read.Warnings, 3);
  EXPECT_EQ(read.PluDatPath, temp.Path("PLUDAT"));
  EXPECT_EQ(read.PluDatBytes, send.PluDatBytes);
  EXPECT_EQ(read.PluDatSha256, send.PluDatSha256);
  EXPECT_EQ(read.BatchFile, "/opt/kelvaro/gonder.bat");
  EXPECT_EQ(read.Copy, send.Copy);
  ASSERT_TRUE(entries[0].Ending);
  EXPECT_EQ(entries[0].Ending->ExitStatus, 7);
  EXPECT_EQ(entries[0].Ending->Output, "copying PLUDAT\r\nscale\t3: no answer\\");
  EXPECT_FALSE(entries[0].Ending->Time.empty());

  // For people: a comment line, then one line a record, nothing escaped left raw.
  const std::string text = ReadFileBytes(journal.JournalPath());
  EXPECT_EQ(text.rfind("# ", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // In the journal a backslash is doubled and a TAB written as \t.
  std::string escaped;
  for (const char c : list) escaped += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : std::string(1, c);
  EXPECT_NE(text.find("\tlist=" + escaped + "\t"), std::string::npos);
  EXPECT_NE(text.find("\nend\tid=" + send.Id + "\t"), std::string::npos);
}

TEST_F(SendJournalTest, RecentSendsComeNewestFirstEachWithItsOwnEnding) {
  const TSendRecord first = Send("1"), second = Send("2"), third = Send("3");
  End(third, 0);
  End(first, 7);
  EXPECT_LT(first.Id, second.Id);  // ids sort as times do
  EXPECT_LT(second.Id, third.Id);
  EXPECT_EQ(Ids(journal.RecentSends(2)), (std::vector<std::string>{third.Id, second.Id}));
  const std::vector<TSendEntry> all = journal.RecentSends(0);
  ASSERT_EQ(Ids(all), (std::vector<std::string>{third.Id, second.Id, first.Id}));
  EXPECT_EQ(SendResultText(all[0]), "ok");
  EXPECT_EQ(SendResultText(all[1]), "no ending recorded");
  // For people a TAB shows as \t, a backslash as it is.
  const std::string shown = kWindows ? listName : "PLU\\tliste\\1.CSV";
  EXPECT_EQ(HistoryLine(all[2]),
            first.Time + "  " + temp.Path("") + shown + "  2 PLUs  failed (exit status 7)");
}

TEST(SendResult, SaysWhatTheSendCameTo) {
  const struct Case {
    const char* batchFile;
    std::optional<int> status;  // the ending's; none recorded
    const char* text;
    bool failed;
  } cases[] = {
      {"/x/gonder.bat", 0, "ok", false},
      {"/x/gonder.bat", 7, "failed (exit status 7)", true},
      {"/x/gonder.bat", 143, "failed (exit status 143)", true},
      {"/x/gonder.bat", kNotStartedStatus, "gonder.bat not started", true},
      {"/x/gonder.bat", std::nullopt, "no ending recorded", false},
      {"", std::nullopt, "gonder.bat not found", true},
  };
  for (const Case& c : cases) {
    TSendEntry entry;
    entry.Send.BatchFile = c.batchFile;
    entry.Send.Plus = 1;
    if (c.status) entry.Ending = TSendEnding{"id", "t", *c.status, ""};
    EXPECT_EQ(SendResultText(entry), c.text);
    EXPECT_EQ(entry.Failed(), c.failed) << c.text;
    EXPECT_EQ(HistoryLine(entry), std::string("    1 PLU  ") + c.text);
  }
}

TEST_F(SendJournalTest, ATornLastRecordIsSkippedAndTheNextAppendStandsApart) {
  const TSendRecord first = Send("1");
  const std::string whole = ReadFileBytes(journal.JournalPath());
  const TSendRecord second = Send("2");
  // What a crash in the middle of the second append leaves: part of its line.
  const std::string grown = ReadFileBytes(journal.JournalPath());
  const std::string torn = grown.substr(0, whole.size() + (grown.size() - whole.size()) / 2);
  WriteFileBytes(journal.JournalPath(), torn);
  EXPECT_EQ(Ids(journal.Sends()), std::vector<std::string>{first.Id});

  const TSendRecord third = Send("3");
  End(first, 0);
  EXPECT_EQ(Ids(journal.Sends()), (std::vector<std::string>{first.Id, third.Id}));
  EXPECT_TRUE(journal.Sends()[0].Ending);
}

TEST_F(SendJournalTest, ARecordWhoseCheckFailsIsSkippedTheOthersStay) {
  const TSendRecord first = Send("1"), second = Send("2"), third = Send("3");
  std::string text = ReadFileBytes(journal.JournalPath());
  const std::size_t at = text.find("plus=2", text.find(second.Id));
  text[at + 5] = '9';  // a byte changed on the disk
  WriteFileBytes(journal.JournalPath(), text);
  EXPECT_EQ(Ids(journal.Sends()), (std::vector<std::string>{first.Id, third.Id}));
}

TEST_F(SendJournalTest, AFullDiskDuringAJournalWriteLeavesTheEarlierRecordsWhole) {
  SKIP_ON_WINDOWS("no file-size limit to stand in for a full disk");
  const TSendRecord first = Send("1"), second = Send("2");
  End(first, 0);
  const std::string before = ReadFileBytes(journal.JournalPath());
  const auto refused = [&](const std::function<void()>& write) {
    // Room for a few bytes more: the record is cut part of the way through.
    const FileSizeLimit fullDisk(before.size() + 40);
    return ErrorOf(write);
  };
  const std::string error =
      "Cannot write the send journal \"" + journal.JournalPath() + "\". File too large";
  EXPECT_EQ(refused([&] { End(second, 0, std::string(500, 'x')); }), error);
  EXPECT_EQ(refused([&] { Send("3"); }), error + " No copy of PLUDAT was kept.");
  EXPECT_EQ(ReadFileBytes(journal.JournalPath()), before);

  End(second, 3);
  const std::vector<TSendEntry> entries = journal.Sends();
  ASSERT_EQ(Ids(entries), (std::vector<std::string>{first.Id, second.Id}));
  EXPECT_EQ(entries[1].Ending->ExitStatus, 3);
}

TEST_F(SendJournalTest, AJournalThatCannotBeWrittenRaisesAClearErrorAfterTheDigests) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  TSendRecord send = NewSendRecord({list, 1, 0, 0, temp.Path("PLUDAT"), "/x/gonder.bat"});
  fs::create_directory(journal.CopiesFolder());
  AllowEveryone(temp.Dir());
  AllowEveryone(journal.CopiesFolder());
  {
    // The copies' folder may be written, the journal's not: the copy that no record could
    // name is not kept, and that is said.
    const ReadOnlyDirectory readOnly(temp.Dir());
    EXPECT_EQ(ErrorOf([&] { Record(journal, send, "WHFA1\t\r\n"); }),
              "Cannot write the send journal \"" + journal.JournalPath() + "\". " +
                  FaultText(TFault::AccessDenied) + " No copy of PLUDAT was kept.");
    EXPECT_EQ(ErrorOf([&] {
                journal.RecordEnding({send.Id, "", 0, ""});
              }),
              "Cannot write the send journal \"" + journal.JournalPath() + "\". " +
                  FaultText(TFault::AccessDenied));
  }
  EXPECT_EQ(send.PluDatSha256, Sha256Hex("WHFA1\t\r\n"));
  EXPECT_EQ(send.Copy, "");
  EXPECT_FALSE(fs::exists(journal.JournalPath()));
  EXPECT_EQ(Copies(), std::vector<std::string>{});
}

TEST_F(SendJournalTest, ACopyThatCannotBeKeptIsReportedAndNeverComparedWith) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  const TSendRecord first = Send("first");
  End(first, 0);
  AllowEveryone(temp.Dir());
  AllowEveryone(journal.JournalPath());
  TSendRecord second = NewSendRecord({list, 1, 0, 0, temp.Path("PLUDAT"), "/x/gonder.bat"});
  {
    const ReadOnlyDirectory readOnly(journal.CopiesFolder());
    const std::string error = ErrorOf([&] { Record(journal, second, "second"); });
    EXPECT_EQ(error.rfind("The send journal kept no copy of PLUDAT. Cannot create file \"", 0), 0u)
        << error;
  }
  // Recorded all the same, with its digest; the earlier copy is no stand-in for it.
  EXPECT_EQ(Ids(journal.Sends()), (std::vector<std::string>{first.Id, second.Id}));
  EXPECT_EQ(journal.Sends()[1].Send.PluDatSha256, Sha256Hex("second"));
  EXPECT_EQ(ErrorOf([&] { journal.LastSent(); }),
            "The PLUDAT of the last send (" + second.Time + ") was not kept");
}

TEST_F(SendJournalTest, LastSentIsTheNewestSendNotKnownToHaveFailed) {
  EXPECT_FALSE(journal.LastSent());  // no journal yet
  const TSendRecord notFound = Send(journal, "no gonder.bat", "");
  EXPECT_FALSE(journal.LastSent());
  const TSendRecord ok = Send("ok");
  End(ok, 0);
  const TSendRecord failed = Send("failed");
  End(failed, 7);
  const TSendRecord notStarted = Send("not started");
  End(notStarted, kNotStartedStatus);
  std::optional<TSentPluDat> last = journal.LastSent();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Entry.Send.Id, ok.Id);
  EXPECT_EQ(last->Bytes, "ok");

  const TSendRecord running = Send("running");  // no ending yet: taken as sent
  last = journal.LastSent();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Bytes, "running");

  const std::string copy = journal.CopiesFolder() + running.Copy;
  WriteFileBytes(copy, "runninG");
  EXPECT_EQ(ErrorOf([&] { journal.LastSent(); }),
            "The PLUDAT of the last send (" + running.Time + ") is damaged: " + copy);
  fs::remove(copy);
  EXPECT_EQ(ErrorOf([&] { journal.LastSent(); }),
            "The PLUDAT of the last send (" + running.Time + ") is missing: " + copy);
}

TEST_F(SendJournalTest, KeepsTheNewestCopiesWithinTheBoundsTheOldestGoingFirst) {
  const struct Case {
    const char* what;
    std::vector<std::size_t> sizes;  // oldest first
    std::size_t copies;
    std::uint64_t bytes;
    std::vector<bool> kept;
  } cases[] = {
      {"count", {1000, 1000, 1000, 1000, 1000}, 3, 1 << 20, {false, false, true, true, true}},
      {"size", {3000, 3000, 3000, 3000}, 10, 7000, {false, false, true, true}},
      {"the newest whatever its size", {1000, 20000}, 10, 7000, {false, true}},
      {"no older one past one that did not fit",
       {1000, 7000, 1000},
       10,
       7500,
       {false, false, true}},
  };
  for (const Case& c : cases) {
    fs::remove_all(temp.Path("Gonderilen"));
    fs::remove(temp.Path(kSendJournalFileName));
    TSendJournal bounded(temp.Path(""), c.copies, c.bytes);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      const TSendRecord send = Send(bounded, std::string(c.sizes[i], 'x'));
      // Failed, so that no copy is kept as the one to fall back on (the next test's rule).
      bounded.RecordEnding({send.Id, "", 7, ""});
      if (c.kept[i]) expected.push_back(send.Copy);
    }
    EXPECT_EQ(Copies(), expected) << c.what;
  }
}

TEST_F(SendJournalTest, TheCopyToFallBackOnOutlivesTheBound) {
  TSendJournal bounded(temp.Path(""), 2, 1 << 20);
  const TSendRecord ok = Send(bounded, "ok");
  bounded.RecordEnding({ok.Id, "", 0, ""});
  for (const char* failing : {"failed 1", "failed 2"}) {
    const TSendRecord failed = Send(bounded, failing);
    bounded.RecordEnding({failed.Id, "", 7, ""});
  }
  const TSendRecord newest = Send(bounded, "newest");
  bounded.RecordEnding({newest.Id, "", 7, ""});
  EXPECT_EQ(Copies().size(), 3u);  // the newest two, and the last that reached the scales
  EXPECT_EQ(bounded.LastSent()->Bytes, "ok");
}

// Copies go by the journal's order of sends, never by their names: copies named in the future
// (made while the clock was ahead, or by nothing the journal knows) never push out the copy of
// the send just made.
TEST_F(SendJournalTest, CopiesGoByTheJournalsOrderNotByTheirNamesOrTheClock) {
  TSendJournal bounded(temp.Path(""), 1, 1 << 20);
  // A send recorded while the clock stood in the year 2999.
  TSendRecord future = NewSendRecord({list, 1, 0, 0, temp.Path("PLUDAT"), "/x/gonder.bat"});
  future.Id = "29991231T235959.000Z-0000";
  Record(bounded, future, "future");
  bounded.RecordEnding({future.Id, "", 7, ""});  // failed: no copy to fall back on
  // And a copy that no record names, from the future too.
  fs::create_directories(bounded.CopiesFolder());
  WriteFileBytes(bounded.CopiesFolder() + "PLUDAT.29991231T235959.999Z-ffff", "stray");

  const TSendRecord now = Send(bounded, "now");
  bounded.RecordEnding({now.Id, "", 0, ""});
  EXPECT_EQ(Copies(), std::vector<std::string>{now.Copy});
  ASSERT_TRUE(bounded.LastSent());
  EXPECT_EQ(bounded.LastSent()->Bytes, "now");
}

// A copy write killed between its link and its rename leaves ".PLUDAT.<id>.XXXXXX": the next
// send removes it (but never one that a running writer still holds).
TEST_F(SendJournalTest, TheNextSendRemovesWhatAKilledCopyWriteLeft) {
  fs::create_directories(journal.CopiesFolder());
  const std::string leftover = journal.CopiesFolder() + ".PLUDAT.20261223T071500.123Z-3fa9.a1B2c3";
  WriteFileBytes(leftover, "half");
  const TSendRecord send = Send("whole");
  EXPECT_EQ(Copies(), std::vector<std::string>{send.Copy});
}

// Past its bound the journal's records move to Gonderim.log.1, replacing the one before; the
// sends of both files are still read, so history and diff keep working.
TEST_F(SendJournalTest, TheJournalStaysBoundedAndItsLastTwoPartsAreRead) {
  const std::uint64_t bound = 2000;  // a send's record and its ending take about 600 bytes
  TSendJournal rotating(temp.Path(""), kKeptCopies, kKeptCopiesBytes, bound);
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i) {
    const TSendRecord send = Send(rotating, "send " + std::to_string(i));
    rotating.RecordEnding({send.Id, "", 0, ""});
    ids.push_back(send.Id);
    EXPECT_LT(fs::file_size(rotating.JournalPath()), bound + 1000) << i;
  }
  ASSERT_TRUE(fs::exists(rotating.OldJournalPath()));
  EXPECT_LT(fs::file_size(rotating.OldJournalPath()), bound + 1000);
  const std::vector<TSendEntry> sends = rotating.Sends();
  ASSERT_GE(sends.size(), 3u);
  // The newest sends, in order, each with its ending, and the copy of the last one.
  const std::vector<std::string> newest(ids.end() - static_cast<std::ptrdiff_t>(sends.size()),
                                        ids.end());
  EXPECT_EQ(Ids(sends), newest);
  for (const TSendEntry& e : sends) EXPECT_TRUE(e.Ending) << e.Send.Id;
  EXPECT_EQ(rotating.LastSent()->Bytes, "send 11");
}

TEST_F(SendJournalTest, AnEndingKeepsTheLastLinesOfTheOutput) {
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\n";
  std::string expected;
  for (int i = 11; i <= 30; ++i) expected += (i > 11 ? "\n" : "") + ("line " + std::to_string(i));
  const struct Case {
    std::string output;
    std::string kept;
  } cases[] = {
      {lines, expected},
      {"one\r\ntwo\r\n", "one\r\ntwo"},
      {"\n\n", ""},
      {std::string(kEndingOutputBytes, 'a') + "tail",
       std::string(kEndingOutputBytes - 4, 'a') + "tail"},
  };
  for (const Case& c : cases) {
    const TSendRecord send = Send("x");
    End(send, 0, c.output);
    EXPECT_EQ(journal.RecentSends(1)[0].Ending->Output, c.kept) << c.output.substr(0, 40);
  }
}

TEST_F(SendJournalTest, TheUsersSettingsFolderIsMadeForTheFirstSend) {
  // The user's folder comes from XDG_CONFIG_HOME, on Windows from APPDATA.
  const char* variable = kWindows ? "APPDATA" : "XDG_CONFIG_HOME";
  const char* old = std::getenv(variable);
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  SetEnv(variable, temp.Path("config"));
  TSendJournal inUserFolder(UserSettingsFolder());
  Send(inUserFolder, "x");
  EXPECT_EQ(inUserFolder.JournalPath(),
            temp.Path(kWindows ? "config/Kelvaro/Gonderim.log" : "config/kelvaro/Gonderim.log"));
  EXPECT_EQ(inUserFolder.Sends().size(), 1u);
  if (saved)
    SetEnv(variable, *saved);
  else
    UnsetEnv(variable);
}

TEST_F(SendJournalTest, ReadLastSentHandsTheCopyOverOnlyOnceItsDigestHolds) {
  std::string pieces;
  const auto take = [&pieces](std::string_view piece) { pieces.append(piece); };
  EXPECT_FALSE(journal.ReadLastSent(take));
  EXPECT_EQ(pieces, "");
  const TSendRecord ok = Send(std::string(3 << 20, 'x'));  // more than one piece
  std::string foundId;
  const std::optional<TSendEntry> last = journal.ReadLastSent(take, [&](const TSendEntry& e) {
    EXPECT_EQ(pieces, "") << "the send is told before its copy is read";
    foundId = e.Send.Id;
  });
  ASSERT_TRUE(last);
  EXPECT_EQ(foundId, ok.Id);
  EXPECT_EQ(last->Send.Id, ok.Id);
  EXPECT_EQ(pieces, std::string(3 << 20, 'x'));

  // Damaged or grown, the copy fails as LastSent says it does, after whatever it handed over.
  const std::string copy = journal.CopiesFolder() + ok.Copy;
  for (const std::string& bytes : {std::string(3 << 20, 'y'), std::string((3 << 20) + 1, 'x')}) {
    WriteFileBytes(copy, bytes);
    const std::string expected = ErrorOf([&] { journal.LastSent(); });
    EXPECT_NE(expected, "");
    EXPECT_EQ(ErrorOf([&] { journal.ReadLastSent([](std::string_view) {}); }), expected);
  }
}
