/*
 * Runs real transfers of small "gonder.bat" scripts and reads the journal back to see what each
 * left there. The first test takes one send after another through the same journal, so its counts
 * build up from case to case. The second makes the journal's folder unwritable and expects the
 * transfer to run unharmed. The last needs no process: it hands made-up launch reports to
 * SendEndingOf and checks the ending each gives.
 */
#include "plu/JournaledTransfer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/launch/LaunchTestDir.h"
#include "platform/sysutils/Sha256.h"

namespace fs = std::filesystem;

namespace {

// Works in a directory of its own, made current (where "gonder.bat" is found and "PLUDAT"
// lies), with the journal in its subdirectory "journal/".
class JournaledTransferTest : public testing::Test {
 protected:
  JournaledTransferTest() { fs::create_directory(dir / "journal"); }
  TSendJournal Journal() const { return TSendJournal((dir / "journal").string()); }

  // The order of these members matters: dir is taken from work, list from dir and facts from list,
  // and members are initialized in the order they are declared.
  const LaunchTestDir work{"kelvaro_journaled_"};
  const fs::path dir = work.Path();
  const std::string list = (dir / "PLU.CSV").string();
  // 2 PLUs, 1 error and 3 warnings: three different numbers, so that a record which swapped two of
  // them would fail. "PLUDAT" is given relative, yet the record is expected to hold its full path.
  const TSendFacts facts{list, 2, 1, 3, "PLUDAT"};
};

}  // namespace

TEST_F(JournaledTransferTest, TheSendIsRecordedBeforeTheStartAndItsEndingOnceKnown) {
  WriteFileBytes(list, "1,ELMA,KG,1001,,1250,1,1\r\n");
  WriteFileBytes("PLUDAT", "WHFA1001\t\r\n");
  // The status expected is the one a shell gives: SIGTERM is signal 15, so the killed script is
  // recorded as 128 + 15 = 143. Output is the script's lines joined by LF, without a last line
  // end.
  const struct {
    const char* what;
    std::optional<std::string> gonder;  // none: no gonder.bat
    TLaunchResult start;
    int status;
    std::string output;
    const char* result;
  } cases[] = {
      {"success",
       kWindows ? "@echo off\r\necho copied PLUDAT\r\nexit 0\r\n" : "echo copied PLUDAT\nexit 0\n",
       TLaunchResult::Started, 0, "copied PLUDAT", "ok"},
      // The send's record is there before the start: this is the journal's second.
      {"failure",
       kWindows ? "@echo off\r\nset n=0\r\n"
                  "for /f \"tokens=1\" %%k in (journal\\Gonderim.log) do "
                  "if \"%%k\"==\"send\" set /a n+=1 >nul\r\n"
                  "echo %n%\r\necho no scale\r\nexit 7\r\n"
                : "grep -c '^send' journal/Gonderim.log\necho no scale\nexit 7\n",
       TLaunchResult::Started, 7, "2\nno scale", "failed (exit status 7)"},
      {"a signal", "kill -TERM $$\n", TLaunchResult::Started, 143, "", "failed (exit status 143)"},
      {"no gonder.bat", std::nullopt, TLaunchResult::NotFound, kNotStartedStatus, "",
       "gonder.bat not found"},
  };
  // Counts only the cases that ran, so the total at the end holds on Windows too, where one is
  // skipped.
  std::size_t sends = 0;
  for (const auto& c : cases) {
    // Windows ends a process with an exit code, never a signal: that case is POSIX's alone.
    if (kWindows && c.status == 143) continue;
    ++sends;
    // The script of the case before must go, or the case without one would find and run it.
    fs::remove("gonder.bat");
    if (c.gonder) WriteFileBytes("gonder.bat", *c.gonder);
    TJournaledTransfer transfer(Journal());
    ASSERT_EQ(transfer.Start(facts), c.start) << c.what;
    // A transfer that did not start has nothing to wait for: Start itself has recorded its ending
    // by now.
    if (c.start == TLaunchResult::Started) {
      ASSERT_TRUE(transfer.Wait(60000)) << c.what;
    }
    EXPECT_TRUE(transfer.JournalErrors().empty()) << c.what;

    // Read through a new journal object, not the transfer's own. The newest send must be this
    // case's, which the comparison of Ids confirms.
    const TSendEntry last = Journal().RecentSends(1).at(0);
    EXPECT_EQ(last.Send.Id, transfer.Send().Id) << c.what;
    EXPECT_EQ(last.Send.ListPath, list) << c.what;
    EXPECT_EQ(last.Send.ListSha256, Sha256Hex(ReadFileBytes(list))) << c.what;
    EXPECT_EQ(last.Send.PluDatPath, (dir / "PLUDAT").string()) << c.what;
    EXPECT_EQ(last.Send.PluDatSha256, Sha256Hex("WHFA1001\t\r\n")) << c.what;
    EXPECT_EQ((std::array{last.Send.Plus, last.Send.Errors, last.Send.Warnings}),
              (std::array{2, 1, 3}))
        << c.what;
    EXPECT_EQ(last.Send.BatchFile, c.gonder ? (dir / "gonder.bat").string() : "") << c.what;
    ASSERT_TRUE(last.Ending) << c.what;
    EXPECT_EQ(last.Ending->ExitStatus, c.status) << c.what;
    EXPECT_EQ(last.Ending->Output, c.output) << c.what;
    EXPECT_EQ(SendResultText(last), c.result) << c.what;
  }
  EXPECT_EQ(Journal().Sends().size(), sends);
}

// The script leaves a copy named "sent", which proves that it ran to its end although neither
// record could be written.
TEST_F(JournaledTransferTest, AJournalThatCannotBeWrittenStopsNothing) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  WriteFileBytes("PLUDAT", "WHFA1001\t\r\n");
  WriteFileBytes("gonder.bat", "cp PLUDAT sent\nexit 0\n");
  // As root the run is made as nobody, who may write the working directory but not the
  // journal's.
  AllowEveryone(dir);
  TJournaledTransfer transfer(Journal());
  {
    // The guard's block spans both Start and Wait, because the send is recorded in the first and
    // its ending in the second; both writes must meet the read-only folder.
    const ReadOnlyDirectory readOnly(dir / "journal");
    ASSERT_EQ(transfer.Start(facts), TLaunchResult::Started);
    ASSERT_TRUE(transfer.Wait(60000));
  }
  EXPECT_TRUE(transfer.Report().Succeeded());
  EXPECT_EQ(ReadFileBytes("sent"), "WHFA1001\t\r\n");
  const std::string error = "Cannot write the send journal \"" + (dir / "journal").string() +
                            "/Gonderim.log\". " + FaultText(TFault::AccessDenied);
  // The send's record and then its ending, each said.
  EXPECT_EQ(transfer.JournalErrors(), (std::vector<std::string>{error, error}));
  EXPECT_TRUE(Journal().Sends().empty());
}

TEST(SendEnding, IsWhatAShellWouldSayOfTheTransfersEnd) {
  const auto report = [](TLaunchEnd end, int status, std::vector<std::string> output = {}) {
    TLaunchReport r;
    r.End = end;
    r.ExitStatus = status;
    r.Output = std::move(output);
    return r;
  };
  // Signal 9 gives 128 + 9 = 137, while an exit status passes unchanged. The empty middle line of
  // the output must survive the joining, hence two LFs in a row.
  const struct {
    const char* what;
    TLaunchReport transfer;
    std::optional<int> status;  // none: no ending
    std::string output;
  } cases[] = {
      {"not started", report(TLaunchEnd::NotStarted, -1), kNotStartedStatus, ""},
      {"exited", report(TLaunchEnd::Exited, 7, {"one", "", "three"}), 7, "one\n\nthree"},
      {"killed by signal 9", report(TLaunchEnd::Killed, 9, {"half"}), 137, "half"},
      {"running", report(TLaunchEnd::Running, -1), std::nullopt, ""},
      {"lost", report(TLaunchEnd::Lost, -1), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const std::optional<TSendEnding> ending = SendEndingOf("id-1", c.transfer);
    // Fatal on a mismatch, since the lines below read both optionals; past it, a missing ending
    // means that none was expected.
    ASSERT_EQ(ending.has_value(), c.status.has_value()) << c.what;
    if (!ending) continue;
    EXPECT_EQ(ending->Id, "id-1") << c.what;
    EXPECT_EQ(ending->ExitStatus, *c.status) << c.what;
    EXPECT_EQ(ending->Output, c.output) << c.what;
  }
}
