#include "plu/PluSend.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#ifndef _WIN32
#include <signal.h>
#endif
#include <filesystem>
#include <optional>
#include <thread>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/launch/LaunchLock.h"
#include "platform/launch/LaunchTestDir.h"
#include "platform/sysutils/Sha256.h"
#include "plu/PluExport.h"
#include "plu/Texts.h"

namespace fs = std::filesystem;

namespace {

// A list open as the faces open it.
struct TOpenList {
  explicit TOpenList(const std::string& path) : Fields(SetUpPluList(List)) {
    List.SetFileName(path);
    List.Open();
  }
  TSdfDataSet List;
  const TPluListFields Fields;
};

// Waits for a condition that another process brings about (generous: a loaded machine is slow).
template <typename Condition>
bool Soon(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Works in a directory of its own, made current (where "gonder.bat" is found and "PLUDAT"
// lies), with the journal in its subdirectory "journal/".
class PluSendTest : public testing::Test {
 protected:
  PluSendTest() { fs::create_directory(dir / "journal"); }
  TSendJournal Journal() const { return TSendJournal((dir / "journal").string()); }
  TSendFacts Facts(const std::string& listPath) const {
    TSendFacts facts;
    facts.ListPath = listPath;
    return facts;
  }
  // Sends the list at path through a send of its own, which is returned still watching.
  std::unique_ptr<TPluSend> SendList(const std::string& path,
                                     const std::optional<TCheckSummary>& summary = {}) {
    auto send = std::make_unique<TPluSend>(Journal());
    TOpenList open(path);
    send->Send(open.List, open.Fields, Facts(path), summary);
    return send;
  }
  // "PLUDAT" as the export makes it of the list at path.
  static std::string PluDatOf(const std::string& path) {
    TOpenList open(path);
    std::string bytes;
    MakePluDat(open.List, [&](std::string_view piece) { bytes += piece; });
    return bytes;
  }
  // A gonder.bat that waits for the file "go", then keeps what "PLUDAT" then holds in "sent"
  // (as a script that opens it late, one scale after another, would carry it).
  static void WriteWaitingGonderBat() {
    WriteFileBytes("gonder.bat",
                   ScriptFor("while [ ! -e go ]; do sleep 0.02; done\ncp PLUDAT sent\n",
                             "@echo off\r\n:wait\r\nif not exist go (ping -n 1 127.0.0.1 >nul\r\n"
                             "goto wait)\r\ncopy /b PLUDAT sent >nul\r\n"));
  }
  static bool LockFreesSoon() {
    return Soon([] {
      TLaunchLock lock;
      return lock.Take(SendLockPath("PLUDAT")) == TLockResult::Taken;
    });
  }

  const LaunchTestDir work{"kelvaro_plusend_"};
  const fs::path dir = work.Path();
  const std::string listA = (dir / "A.CSV").string();
  const std::string listB = (dir / "B.CSV").string();
  const std::string list = (dir / "PLU.CSV").string();
};

}  // namespace

TEST_F(PluSendTest, TheSendIsRecordedBeforeTheStartAndItsEndingOnceKnown) {
  // Three lines, two of one code: two PLUs (the different codes), not three records.
  WriteFileBytes(list,
                 "1,ELMA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,1\r\n"
                 "3,ARMUT,KG,1002,,990,1,1\r\n");
  const std::string pluDat = PluDatOf(list);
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
  std::size_t sends = 0;
  for (const auto& c : cases) {
    // Windows ends a process with an exit code, never a signal: that case is POSIX's alone.
    if (kWindows && c.status == 143) continue;
    ++sends;
    fs::remove("gonder.bat");
    if (c.gonder) WriteFileBytes("gonder.bat", *c.gonder);
    TPluSend send(Journal());
    TOpenList open(list);
    ASSERT_EQ(send.Send(open.List, open.Fields, Facts(list)), c.start) << c.what;
    if (c.start == TLaunchResult::Started) {
      ASSERT_TRUE(send.Wait(60000)) << c.what;
    }
    EXPECT_TRUE(send.JournalErrors().empty()) << c.what;
    EXPECT_EQ(ReadFileBytes("PLUDAT"), pluDat) << c.what;

    const TSendEntry last = Journal().RecentSends(1).at(0);
    EXPECT_EQ(last.Send.Id, send.Record().Id) << c.what;
    EXPECT_EQ(last.Send.ListPath, list) << c.what;
    EXPECT_EQ(last.Send.ListSha256, Sha256Hex(ReadFileBytes(list))) << c.what;
    EXPECT_EQ(last.Send.PluDatPath, (dir / "PLUDAT").string()) << c.what;
    EXPECT_EQ(last.Send.PluDatSha256, Sha256Hex(pluDat)) << c.what;
    EXPECT_EQ(last.Send.PluDatBytes, static_cast<std::int64_t>(pluDat.size())) << c.what;
    EXPECT_EQ(ReadFileBytes(Journal().CopiesFolder() + last.Send.Copy), pluDat) << c.what;
    // The send's own check: two PLUs, the repeated code an error.
    EXPECT_EQ((std::array{last.Send.Plus, last.Send.Errors, last.Send.Warnings}),
              (std::array{2, 1, 0}))
        << c.what;
    // What is recorded is what was started.
    EXPECT_EQ(last.Send.BatchFile, c.gonder ? (dir / "gonder.bat").string() : "") << c.what;
    EXPECT_EQ(send.Report().Script, last.Send.BatchFile) << c.what;
    ASSERT_TRUE(last.Ending) << c.what;
    EXPECT_EQ(last.Ending->ExitStatus, c.status) << c.what;
    EXPECT_EQ(last.Ending->Output, c.output) << c.what;
    EXPECT_EQ(SendResultText(last), c.result) << c.what;
  }
  EXPECT_EQ(Journal().Sends().size(), sends);
}

TEST_F(PluSendTest, TheFacesCountsAreRecordedWhenItGivesThem) {
  WriteFileBytes(list, "1,ELMA,KG,1001,,1250,1,1\r\n");
  TCheckSummary summary;
  summary.Plus = 7;
  summary.ByKind[static_cast<std::size_t>(TFindingKind::LongName)] = 3;
  SendList(list, summary);
  const TSendRecord recorded = Journal().RecentSends(1).at(0).Send;
  EXPECT_EQ((std::array{recorded.Plus, recorded.Errors, recorded.Warnings}), (std::array{7, 0, 3}));
}

// The face's check runs in the send's one reading of the list: the lines it hands on are
// "PLUDAT", its counts are recorded, and errors stop the send before anything is replaced.
TEST_F(PluSendTest, TheFacesCheckInTheSendsReadingDecidesWhetherItGoes) {
  const std::string good = "1,ELMA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,1\r\n";
  WriteFileBytes(list, good);
  WriteFileBytes("gonder.bat", ScriptFor("exit 0\n", "@exit 0\r\n"));
  for (const bool errors : {false, true}) {
    WriteFileBytes("PLUDAT", "old\r\n");
    TPluSend send(Journal());
    TSdfDataSet data;
    const TPluListFields fields = SetUpPluList(data);
    data.SetFileName(list);
    data.SetDigestFile(true);  // the list's digest from the open, taken beside the reading
    data.Open();
    int lines = 0;
    const std::optional<TLaunchResult> sent =
        send.SendChecked(data, Facts(list), [&](const TPluDatPut& pludat) {
          TCheckSummary counts = CheckPluList(
              data, fields, [&](const TFinding&) {}, {}, pludat);
          lines = counts.Lines;
          if (errors) counts.ByKind[static_cast<std::size_t>(TFindingKind::RepeatedCode)] = 1;
          return counts;
        });
    EXPECT_EQ(lines, 2) << errors;
    EXPECT_EQ(send.Counts().Errors(), errors ? 1 : 0);
    if (errors) {
      EXPECT_FALSE(sent);
      EXPECT_EQ(ReadFileBytes("PLUDAT"), "old\r\n");
      EXPECT_EQ(Journal().Sends().size(), 1u);  // the first round's only
      continue;
    }
    ASSERT_EQ(sent, TLaunchResult::Started);
    ASSERT_TRUE(send.Wait(60000));
    EXPECT_EQ(ReadFileBytes("PLUDAT"), PluDatOf(list));
    const TSendRecord recorded = Journal().RecentSends(1).at(0).Send;
    EXPECT_EQ(recorded.Plus, 2);
    EXPECT_EQ(recorded.ListBytes, static_cast<std::int64_t>(good.size()));
    EXPECT_EQ(recorded.ListSha256, Sha256Hex(good));
    EXPECT_EQ(recorded.PluDatSha256, Sha256Hex(PluDatOf(list)));
  }
}

TEST_F(PluSendTest, AJournalThatCannotBeWrittenStopsNothingAndKeepsNoCopy) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  WriteFileBytes(list, "1,ELMA,KG,1001,,1250,1,1\r\n");
  WriteFileBytes("gonder.bat", "cp PLUDAT sent\nexit 0\n");
  // As root the run is made as nobody, who may write the working directory but not the
  // journal's.
  AllowEveryone(dir);
  AllowEveryone(list);
  TPluSend send(Journal());
  {
    const ReadOnlyDirectory readOnly(dir / "journal");
    TOpenList open(list);
    ASSERT_EQ(send.Send(open.List, open.Fields, Facts(list)), TLaunchResult::Started);
    ASSERT_TRUE(send.Wait(60000));
  }
  EXPECT_TRUE(send.Report().Succeeded());
  EXPECT_EQ(ReadFileBytes("sent"), PluDatOf(list));
  const std::string error = "Cannot write the send journal \"" + (dir / "journal").string() +
                            "/Gonderim.log\". " + FaultText(TFault::AccessDenied);
  // The send's record (and that its copy was not kept) and then its ending, each said.
  EXPECT_EQ(send.JournalErrors(),
            (std::vector<std::string>{error + " No copy of PLUDAT was kept.", error}));
  EXPECT_TRUE(Journal().Sends().empty());
  EXPECT_FALSE(fs::exists(dir / "journal" / "Gonderilen"));
}

// Two sends of two lists started at the same moment in one folder: one goes on, the other is
// refused before it writes anything, and the record is the one send's own: its list, the
// "PLUDAT" it wrote (which the transfer carried) and a copy of just that.
TEST_F(PluSendTest, OfTwoSendsStartedTogetherOneGoesOnAndItsRecordIsItsOwn) {
  WriteFileBytes(listA, "1,ELMA,KG,1001,,1250,1,1\r\n");
  WriteFileBytes(listB, "1,ARMUT,KG,2002,,990,1,1\r\n2,KIRAZ,KG,2003,,3000,1,1\r\n");
  const std::string pluDatA = PluDatOf(listA), pluDatB = PluDatOf(listB);
  WriteWaitingGonderBat();
  for (int round = 0; round < 10; ++round) {
    fs::remove("go");
    fs::remove("sent");
    std::atomic<int> ready{0};
    std::unique_ptr<TPluSend> sends[2];
    std::string refused[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
      threads[i] = std::thread([&, i] {
        const std::string& path = i == 0 ? listA : listB;
        TOpenList open(path);
        auto send = std::make_unique<TPluSend>(Journal());
        ++ready;
        while (ready < 2) std::this_thread::yield();
        try {
          send->Send(open.List, open.Fields, Facts(path));
          sends[i] = std::move(send);
        } catch (const ESendRefused& e) {
          refused[i] = e.what();
        }
      });
    for (std::thread& t : threads) t.join();
    ASSERT_NE(!sends[0], !sends[1]) << "round " << round << ": exactly one goes on";
    const int winner = sends[0] ? 0 : 1;
    const std::string running = Says(TText::SendRefused);
    EXPECT_EQ(refused[1 - winner].rfind(running.substr(0, running.find(';')), 0), 0u)
        << refused[1 - winner];
    const std::string& pluDat = winner == 0 ? pluDatA : pluDatB;
    EXPECT_EQ(ReadFileBytes("PLUDAT"), pluDat) << "round " << round;
    WriteFileBytes("go", "");
    ASSERT_TRUE(sends[winner]->Wait(30000));
    EXPECT_TRUE(sends[winner]->Report().Succeeded());
    EXPECT_EQ(ReadFileBytes("sent"), pluDat) << "round " << round;

    const TSendRecord recorded = Journal().RecentSends(1).at(0).Send;
    EXPECT_EQ(recorded.Id, sends[winner]->Record().Id);
    EXPECT_EQ(recorded.ListSha256, Sha256Hex(ReadFileBytes(winner == 0 ? listA : listB)));
    EXPECT_EQ(recorded.PluDatSha256, Sha256Hex(pluDat)) << "round " << round;
    EXPECT_EQ(ReadFileBytes(Journal().CopiesFolder() + recorded.Copy), pluDat);
    ASSERT_TRUE(LockFreesSoon());
  }
  EXPECT_EQ(Journal().Sends().size(), 10u);  // the refused ones left no record
}

// While the first send's gonder.bat runs (its watcher gone, as when the window closes or the
// command does not wait), neither a second send nor a plain export replaces "PLUDAT": the
// transfer carries the first list to the end. Once it has ended, the next send goes on.
TEST_F(PluSendTest, NothingReplacesPluDatWhileTheFirstSendsGonderBatRuns) {
  WriteFileBytes(listA, "1,ELMA,KG,1001,,1250,1,1\r\n");
  WriteFileBytes(listB, "1,ARMUT,KG,2002,,990,1,1\r\n");
  const std::string pluDatA = PluDatOf(listA), pluDatB = PluDatOf(listB);
  WriteWaitingGonderBat();
  const std::string firstTime = SendList(listA)->Record().Time;  // its watcher goes here

  try {
    SendList(listB);
    ADD_FAILURE() << "a second send went on";
  } catch (const ESendRefused& e) {
    EXPECT_EQ(e.RunningSince(), firstTime);
    EXPECT_EQ(std::string(e.what()), Says(TText::SendRefusedSince, {firstTime}));
  }
  {
    TOpenList open(listB);
    EXPECT_THROW(ExportPluDat(open.List), ESendRefused);
  }
  EXPECT_EQ(ReadFileBytes("PLUDAT"), pluDatA);
  EXPECT_EQ(Journal().Sends().size(), 1u);

  WriteFileBytes("go", "");
  ASSERT_TRUE(Soon([] { return fs::exists("sent"); }));
  ASSERT_TRUE(LockFreesSoon());
  EXPECT_EQ(ReadFileBytes("sent"), pluDatA);
  fs::remove("go");
  auto next = SendList(listB);
  EXPECT_EQ(ReadFileBytes("PLUDAT"), pluDatB);
  WriteFileBytes("go", "");
  ASSERT_TRUE(next->Wait(30000));
  // A watcher that learns of the end finds the folder free at once.
  TOpenList open(listA);
  ExportPluDat(open.List);
  EXPECT_EQ(ReadFileBytes("PLUDAT"), pluDatA);
}

TEST_F(PluSendTest, AGonderBatThatDiesLeavesNoMarkBehind) {
  SKIP_ON_WINDOWS("no signal ends a Windows process from a test");
  WriteFileBytes(listA, "1,ELMA,KG,1001,,1250,1,1\r\n");
  WriteFileBytes("gonder.bat",
                 "echo $$ > pid.tmp && mv pid.tmp pid\nwhile :; do sleep 0.05; done\n");
  SendList(listA);
  ASSERT_TRUE(Soon([] { return fs::exists("pid"); }));
  EXPECT_THROW(SendList(listA), ESendRefused);
#ifndef _WIN32
  const int pid = std::stoi(ReadFileBytes("pid"));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
#endif
  // The keeper reaps it and lets go; nobody removes a mark by hand.
  ASSERT_TRUE(LockFreesSoon());
  fs::remove("gonder.bat");
  EXPECT_EQ(SendList(listA)->Report().Start, TLaunchResult::NotFound);
}

TEST(SendEnding, IsWhatAShellWouldSayOfTheTransfersEnd) {
  const auto report = [](TLaunchEnd end, int status, std::vector<std::string> output = {}) {
    TLaunchReport r;
    r.End = end;
    r.ExitStatus = status;
    r.Output = std::move(output);
    return r;
  };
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
    ASSERT_EQ(ending.has_value(), c.status.has_value()) << c.what;
    if (!ending) continue;
    EXPECT_EQ(ending->Id, "id-1") << c.what;
    EXPECT_EQ(ending->ExitStatus, *c.status) << c.what;
    EXPECT_EQ(ending->Output, c.output) << c.what;
  }
}

TEST_F(PluSendTest, AKeptCopyStaysWhatWasSentWhateverWritesPluDatNext) {
  // Where the copy is a second name of the sent "PLUDAT", a write into that file would change
  // what the journal says the scales got: the next export or send must replace it.
  WriteFileBytes(listA, "1,ELMA,KG,1001,,1250,1,1\r\n");
  WriteFileBytes(listB, "1,ARMUT,KG,1002,,990,1,1\r\n2,MUZ,KG,1003,,450,1,1\r\n");
  const std::string pluDatA = PluDatOf(listA), pluDatB = PluDatOf(listB);
  const struct {
    const char* what;
    bool send;
  } cases[] = {{"an export", false}, {"a send", true}};
  // A transfer that succeeds: LastSent goes by the sends that reached the scales.
  WriteFileBytes("gonder.bat", kWindows ? "@echo off\r\nexit 0\r\n" : "exit 0\n");
  for (const auto& c : cases) {
    ASSERT_TRUE(SendList(listA)->Wait(20000)) << c.what;
    const TSendRecord first = Journal().RecentSends(1).at(0).Send;
    const std::string firstCopy = Journal().CopiesFolder() + first.Copy;
    ASSERT_EQ(ReadFileBytes(firstCopy), pluDatA) << c.what;
    if (c.send) {
      ASSERT_TRUE(SendList(listB)->Wait(20000)) << c.what;
    } else {
      TOpenList open(listB);
      ExportPluDat(open.List);
    }
    EXPECT_EQ(ReadFileBytes("PLUDAT"), pluDatB) << c.what;
    EXPECT_EQ(ReadFileBytes(firstCopy), pluDatA) << c.what;
    const std::optional<TSentPluDat> last = Journal().LastSent();
    ASSERT_TRUE(last) << c.what;
    EXPECT_EQ(last->Bytes, c.send ? pluDatB : pluDatA) << c.what;
  }
}

TEST_F(PluSendTest, ACopyOnAnotherFileSystemIsWrittenFromTheSentBytes) {
  // No file can be shared across file systems: the copy is written, and "PLUDAT" keeps one name.
  SKIP_ON_WINDOWS("Windows always writes the copy from the sent bytes");
  const fs::path shm = "/dev/shm";
  std::error_code error;
  if (!fs::is_directory(shm, error) || SameFileSystem((shm / "").string(), (dir / "").string()))
    GTEST_SKIP() << "no other file system (/dev/shm) beside the test's folder";
  const fs::path journalDir = shm / ("kelvaro_plusend_" + std::to_string(::getpid()));
  fs::remove_all(journalDir, error);
  ASSERT_TRUE(fs::create_directories(journalDir, error)) << journalDir;
  WriteFileBytes(list, "1,ELMA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,1\r\n");
  {
    TPluSend send{TSendJournal(journalDir.string())};
    TOpenList open(list);
    send.Send(open.List, open.Fields, Facts(list));
    EXPECT_TRUE(send.JournalErrors().empty());
  }
  const TSendRecord sent = TSendJournal(journalDir.string()).RecentSends(1).at(0).Send;
  const std::string copy = TSendJournal(journalDir.string()).CopiesFolder() + sent.Copy;
  EXPECT_EQ(ReadFileBytes(copy), PluDatOf(list));
  EXPECT_EQ(ReadFileBytes("PLUDAT"), PluDatOf(list));
  EXPECT_EQ(fs::hard_link_count(dir / "PLUDAT"), 1u);
  EXPECT_EQ(sent.PluDatSha256, Sha256Hex(PluDatOf(list)));
  fs::remove_all(journalDir, error);
}

TEST_F(PluSendTest, AWriteCutShortPartWayLeavesPluDatAsItWasAndRecordsNothing) {
  // The pieces are written beside the reading: an error there, many pieces in, still stops the
  // send with the system's reason, whether the send checks the list itself or not.
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  std::string csv;
  for (int i = 0; i < 20000; ++i)
    csv += std::to_string(i) + ",URUN " + std::to_string(i) + ",KG," + std::to_string(1000 + i) +
           ",,1250,1,1\r\n";
  WriteFileBytes(list, csv);
  ASSERT_GT(PluDatOf(list).size(), 1000000u);
  WriteFileBytes("PLUDAT", "old");
  const std::optional<TCheckSummary> counts[] = {std::nullopt, TCheckSummary{}};
  for (const auto& summary : counts) {
    TPluSend send(Journal());
    TOpenList open(list);
    try {
      const FileSizeLimit fullDisk(300000);
      send.Send(open.List, open.Fields, Facts(list), summary);
      ADD_FAILURE() << "no error; own check: " << !summary;
    } catch (const EWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "PLUDAT: Stream write error: " + SysErrorMessage(EFBIG));
    }
    EXPECT_EQ(ReadFileBytes("PLUDAT"), "old");
    EXPECT_TRUE(Journal().Sends().empty());
    EXPECT_TRUE(fs::is_empty(Journal().CopiesFolder())) << "own check: " << !summary;
  }
}
