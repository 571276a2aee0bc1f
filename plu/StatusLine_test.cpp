/*
 * Checks the status line texts word for word, by building launch reports and check summaries by
 * hand and comparing the results with literal Turkish strings. No script runs and no file is
 * written. The expected words come from the catalog in Texts.cpp, so a changed Turkish wording
 * there must be changed here too. The tables pair each input with its result, and their loops name
 * the failing case where the text alone would not.
 */
#include "plu/StatusLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default status of -1 is neither success nor a usual exit status, so a case that depends on
// the status has to give it. Script, Output and OutputCut keep their defaults until a test sets
// them.
TLaunchReport Report(TLaunchResult start, TLaunchEnd end, int status = -1) {
  TLaunchReport report;
  report.Start = start;
  report.End = end;
  report.ExitStatus = status;
  return report;
}

}  // namespace

TEST(StatusLine, AfterAReloadTheCheckCounts) {
  TCheckSummary summary;
  summary.Plus = 50;
  // RepeatedCode is the one error here; LongName and EmptyName are warnings, so 2 + 1 gives the 3
  // expected below.
  summary.ByKind[static_cast<std::size_t>(TFindingKind::RepeatedCode)] = 1;
  summary.ByKind[static_cast<std::size_t>(TFindingKind::LongName)] = 2;
  summary.ByKind[static_cast<std::size_t>(TFindingKind::EmptyName)] = 1;
  EXPECT_EQ(ReloadStatusText(summary), "50 PLU · 1 hata · 3 uyarı");
  // An empty summary still names all three counts, as zeros.
  EXPECT_EQ(ReloadStatusText({}), "0 PLU · 0 hata · 0 uyarı");
}

// The pairs sit at the edges of the grouping: 999 takes no dot and 1000 the first, 999999 has one
// and 9888995 two. The last number is the largest a uint64_t holds, 20 digits with six dots.
TEST(StatusLine, CountsAndSizesAreGroupedAsTurkishWritesThem) {
  const struct {
    std::uint64_t number;
    const char* text;
  } cases[] = {{0, "0"},         {999, "999"},         {1000, "1.000"},
               {4595, "4.595"},  {100000, "100.000"},  {999999, "999.999"},
               {9888995, "9.888.995"}, {18446744073709551615u, "18.446.744.073.709.551.615"}};
  for (const auto& c : cases) EXPECT_EQ(TurkishNumber(c.number), c.text) << c.number;

  // The same grouping must reach the finished sentences, not just TurkishNumber alone.
  TCheckSummary summary;
  summary.Plus = 100000;
  summary.ByKind[static_cast<std::size_t>(TFindingKind::LongName)] = 29104;
  EXPECT_EQ(ReloadStatusText(summary), "100.000 PLU · 0 hata · 29.104 uyarı");
  EXPECT_EQ(SendStatusText(100000, 9888995, Report(TLaunchResult::Started, TLaunchEnd::Running)),
            "PLUDAT yazıldı (100.000 PLU, 9.888.995 bayt) · gonder.bat başlatıldı");
}

TEST(StatusLine, AfterASendWhatWasWrittenAndHowTheTransferStands) {
  using R = TLaunchResult;
  using E = TLaunchEnd;
  // Each way a transfer can stand is covered, with NotStarted twice because its wording depends on
  // Start. Exited with 7 and Killed with 9 show that the same field is read once as an exit status
  // and once as a signal.
  const struct {
    TLaunchReport transfer;
    std::string state;
  } cases[] = {
      {Report(R::Started, E::Running), "gonder.bat başlatıldı"},
      {Report(R::Started, E::Exited, 0), "gonder.bat başarıyla bitti"},
      {Report(R::Started, E::Exited, 7), "gonder.bat başarısız (çıkış durumu 7)"},
      {Report(R::Started, E::Killed, 9), "gonder.bat başarısız (sinyal 9)"},
      {Report(R::Started, E::Lost), "gonder.bat bitti, sonucu bilinmiyor"},
      {Report(R::NotFound, E::NotStarted), "gonder.bat bulunamadı"},
      {Report(R::CannotStart, E::NotStarted), "gonder.bat başlatılamadı"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SendStatusText(2, 183, c.transfer), "PLUDAT yazıldı (2 PLU, 183 bayt) · " + c.state);
}

TEST(StatusLine, TheTransfersOutputForPeople) {
  TLaunchReport transfer = Report(TLaunchResult::Started, TLaunchEnd::Exited, 0);
  // A transfer that wrote nothing gives no heading either, which lets SendHintText leave the part
  // out.
  EXPECT_EQ(TransferOutputText(transfer), "");
  // Byte DD is "İ" in Windows-1254, and the lone byte is not valid UTF-8, so it takes the fallback
  // decoding. The TAB must come out as a backslash and a "t", not as a real TAB.
  transfer.Output = {"kopyalandi", "PEYN\xDDR\tOK"};
  EXPECT_EQ(TransferOutputText(transfer), "gonder.bat çıktısı:\nkopyalandi\nPEYNİR\\tOK");
  // The dots stand between the heading and the first kept line, where the dropped output was.
  transfer.OutputCut = true;
  EXPECT_EQ(TransferOutputText(transfer), "gonder.bat çıktısı:\n...\nkopyalandi\nPEYNİR\\tOK");
}

TEST(StatusLine, AJournalThatCouldNotBeWrittenIsSaidLastAndExplainedInTheTooltip) {
  TLaunchReport transfer = Report(TLaunchResult::Started, TLaunchEnd::Exited, 0);
  EXPECT_EQ(SendStatusText(2, 183, transfer, true),
            "PLUDAT yazıldı (2 PLU, 183 bayt) · gonder.bat başarıyla bitti · günlüğe yazılamadı");
  // With no journal failure, the longer overload must add nothing, not even a separator.
  EXPECT_EQ(SendStatusText(2, 183, transfer, false), SendStatusText(2, 183, transfer));
  const std::vector<std::string> errors = {"Cannot write the send journal \"/x/L\xDDSTE\". No"};
  // The transfer ended well and wrote nothing, so the error stands alone with no newline before
  // it.
  EXPECT_EQ(SendHintText(transfer, errors), "Cannot write the send journal \"/x/LİSTE\". No");
  transfer.Output = {"ok"};
  EXPECT_EQ(SendHintText(transfer, errors),
            "gonder.bat çıktısı:\nok\nCannot write the send journal \"/x/LİSTE\". No");
  // Without journal errors, a started transfer's tooltip is its output text alone.
  EXPECT_EQ(SendHintText(transfer, {}), TransferOutputText(transfer));
}

TEST(StatusLine, AMarkedRowsFindingsOnOneLine) {
  EXPECT_EQ(MarkedRowStatusText(3, "uyarı: price is zero"), "satır 3 · uyarı: price is zero");
  // Two newlines make three findings, the last without a newline of its own; the row number is
  // grouped like any count.
  EXPECT_EQ(MarkedRowStatusText(12345, "hata: a\nuyarı: b\nuyarı: c"),
            "satır 12.345 · hata: a · uyarı: b · uyarı: c");
}

TEST(StatusLine, AFailedSendIsToldAsOneAndItsReasonGoesIntoTheTooltip) {
  using R = TLaunchResult;
  using E = TLaunchEnd;
  // Built apart from the table because Report does not set Script, which the hint for a failed
  // start quotes.
  TLaunchReport cannotStart = Report(R::CannotStart, E::NotStarted);
  cannotStart.Script = "/srv/gonder.bat";
  // Each row checks SendFailed and SendHintText on the same report. The two can differ: exit
  // status 7 is a failure with an empty hint, because no output was kept and the status line
  // already gives the number.
  const struct {
    const char* what;
    TLaunchReport transfer;
    bool journalFailed;
    bool failed;
    std::string hint;
  } cases[] = {
      {"running", Report(R::Started, E::Running), false, false, ""},
      {"succeeded", Report(R::Started, E::Exited, 0), false, false, ""},
      {"succeeded, journal not written", Report(R::Started, E::Exited, 0), true, true, "e"},
      {"running, journal not written", Report(R::Started, E::Running), true, true, "e"},
      {"failed", Report(R::Started, E::Exited, 7), false, true, ""},
      {"a signal", Report(R::Started, E::Killed, 9), false, true, ""},
      {"end unknown", Report(R::Started, E::Lost), false, false, ""},
      {"not found", Report(R::NotFound, E::NotStarted), false, true,
       "gonder.bat ne programın klasöründe, ne geçerli klasörde, ne de PATH'te var"},
      {"not started", cannotStart, false, true, "gonder.bat başlatılamadı: /srv/gonder.bat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendFailed(c.transfer, c.journalFailed), c.failed) << c.what;
    // The single error "e" stands in the list exactly when the row says the journal failed, so the
    // flag and the tooltip agree.
    const std::vector<std::string> errors =
        c.journalFailed ? std::vector<std::string>{"e"} : std::vector<std::string>{};
    EXPECT_EQ(SendHintText(c.transfer, errors), c.hint) << c.what;
  }
  EXPECT_EQ(SendErrorsQuestionText(3), "Listede 3 hata var. Yine de gönderilsin mi?");
}
