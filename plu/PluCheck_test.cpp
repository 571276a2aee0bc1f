/*
 * Runs CheckPluList over CSV texts written to a temporary folder and compares the findings, their
 * order and wording, and the summary counts. Check opens a dataset on the text and returns copies
 * of the results, which the tests read as line and kind pairs through KindsText or as full texts
 * through Lines. The last two tests open the list themselves, because they pass a print function
 * or a receiver for PLUDAT that Check leaves out; Check's result is then their reference.
 */
#include "plu/PluCheck.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/classes/TestFiles.h"
#include "plu/PluExport.h"

namespace {

using TKinds = std::vector<std::pair<int, TFindingKind>>;
using K = TFindingKind;

// What one check gave: the findings in the order they were reported, which the comparisons rely
// on, and the summary returned at the end.
struct TChecked {
  std::vector<TFinding> findings;
  TCheckSummary summary;
  TKinds Kinds() const {
    TKinds kinds;
    for (const TFinding& f : findings) kinds.emplace_back(f.Line, f.Kind);
    return kinds;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const TFinding& f : findings) lines.push_back(FindingLine(f));
    return lines;
  }
};

// The dataset closes when this returns, so the findings are copied out as they are reported. The
// empty print and the nullptr mean that no printed lines and no PLUDAT are made.
TChecked Check(const TempDir& dir, const std::string& csv,
               TTextEncoding encoding = TTextEncoding::Bytes) {
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("list.csv", csv));
  list.Open();
  TChecked checked;
  checked.summary = CheckPluList(
      list, fields, [&](const TFinding& f) { checked.findings.push_back(f); }, {}, nullptr,
      encoding);
  return checked;
}

// Joins the pairs into one string, so a failed comparison shows both lists readably, in order. No
// findings give an empty string, which is what the clean cases expect.
std::string KindsText(const TKinds& kinds) {
  std::string text;
  for (const auto& [line, kind] : kinds)
    text += std::to_string(line) + ":" + FindingKindName(kind) + "; ";
  return text;
}

// A line that gives no finding. Cases that put it first rely on its code 1001: a second line with
// 1001 repeats it, while one with 1002 does not.
const std::string kGood = "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n";

}  // namespace

TEST(PluCheck, EachFindingOnTheLineOfTheFile) {
  // Several rows pin down that one fault hides others: a blank, title or semicolon line gives its
  // own finding and no complaints about code, price or flag, and a TAB inside the price is not
  // also reported as a price that is not whole.
  const struct {
    const char* what;
    std::string csv;
    TKinds expected;
  } cases[] = {
      {"clean", kGood + "2,MUZ,KG,1002,,990,1,0\r\n", {}},
      {"empty file", "", {{0, K::NoPlu}}},
      {"blank lines only", "\r\n \r\n", {{1, K::BlankLine}, {2, K::BlankLine}, {0, K::NoPlu}}},
      // With no other line, no PLU either.
      {"empty product code", "1,ELMA,KG,,,1250,1,1\r\n", {{1, K::EmptyCode}, {0, K::NoPlu}}},
      {"blank product code", kGood + "2,ELMA,KG, \t ,,1250,1,1\r\n", {{2, K::EmptyCode}}},
      {"code repeats once trimmed",
       kGood + "2,ARMUT,KG,\" 1001\t\",,990,1,1\r\n",
       {{2, K::RepeatedCode}}},
      {"code not whole", "1,ELMA,KG,10A1,,1250,1,1\r\n", {{1, K::CodeNotWhole}}},
      {"price with a point", "1,ELMA,KG,1001,,12.5,1,1\r\n", {{1, K::PriceNotWhole}}},
      {"negative price", "1,ELMA,KG,1001,,-100,1,1\r\n", {{1, K::NegativePrice}}},
      {"a minus alone", "1,ELMA,KG,1001,,-,1,1\r\n", {{1, K::PriceNotWhole}}},
      {"zero price", "1,ELMA,KG,1001,,0,1,1\r\n", {{1, K::ZeroPrice}}},
      {"zeros", "1,ELMA,KG,1001,,000,1,1\r\n", {{1, K::ZeroPrice}}},
      {"a zero in a price", "1,ELMA,KG,1001,,10,1,1\r\n", {}},
      {"no price", "1,ELMA,KG,1001,,,1,1\r\n", {{1, K::PriceNotWhole}}},
      {"flag not whole", "1,ELMA,KG,1001,,1250,1,x\r\n", {{1, K::FlagNotWhole}}},
      {"TAB inside the name", "1,\"ELMA\tAMASYA\",KG,1001,,1250,1,1\r\n", {{1, K::TabInValue}}},
      {"TAB at the name's ends is trimmed", "1,\"\tELMA\t\",KG,1001,,1250,1,1\r\n", {}},
      {"TAB inside the price, once", "1,ELMA,KG,1001,,\"12\t50\",1,1\r\n", {{1, K::TabInValue}}},
      {"empty name", "1,,KG,1001,,1250,1,1\r\n", {{1, K::EmptyName}}},
      {"name of 17 bytes", "1,KASAR PEYNIRI TAM,KG,1001,,1250,1,1\r\n", {}},
      {"name of 18 bytes", "1,KASAR PEYNIRI TAMY,KG,1001,,1250,1,1\r\n", {{1, K::LongName}}},
      {"Windows-1254 name", "1,\xC7\xDDLEK,KG,1001,,1250,1,1\r\n", {}},
      {"UTF-8 name", "1,\xC3\x87\xC4\xB0LEK,KG,1001,,1250,1,1\r\n", {{1, K::Utf8Name}}},
      {"7 fields", "1,ELMA,KG,1001,,1250,1\r\n", {{1, K::FewFields}, {1, K::FlagNotWhole}}},
      {"7 fields and a comma",
       "1,ELMA,KG,1001,,1250,1,\r\n",
       {{1, K::FewFields}, {1, K::FlagNotWhole}}},
      {"semicolon-separated, each line once",
       "1;ELMA;KG;1001;;1250;1;1\r\n2;ARMUT;KG;1002;;12,50;1;1\r\n",
       {{1, K::SemicolonSeparated}, {2, K::SemicolonSeparated}, {0, K::NoPlu}}},
      {"a semicolon in a line of 8 fields is data", "1;2,ELMA,KG,1001,,1250,1,1\r\n", {}},
      {"blank line, once", kGood + " \t \r\n" + "3,MUZ,KG,1002,,990,1,0\r\n", {{2, K::BlankLine}}},
      {"title line, once",
       "Sira No,Adi,Birim,UrunKodu,,Fiyati,,Flag\r\n" + kGood,
       {{1, K::TitleLine}}},
      {"a heading below the first line is data",
       kGood + "Sira No,Adi,Birim,UrunKodu,,Fiyati,,Flag\r\n",
       {{2, K::CodeNotWhole}, {2, K::PriceNotWhole}, {2, K::FlagNotWhole}}},
      // A NUL ends the text: an error on its line, which a NUL that starts a line has alone.
      {"a NUL that starts a line",
       kGood + "2,MUZ,KG,1002,,990,1,0\r\n" + std::string(1, '\0') + "3,AYVA,KG,1003,,500,1,1\r\n",
       {{3, K::NulByte}}},
      {"a NUL inside a line",
       kGood + "2,MUZ,KG,1002,,990,1,0" + std::string(1, '\0') + "9\r\n",
       {{2, K::NulByte}}},
      {"a NUL first", std::string(1, '\0') + kGood, {{1, K::NulByte}, {0, K::NoPlu}}},
      // Lines end at CR, LF or CR LF, as the list is read.
      {"lines counted as read",
       kGood + "2,A,KG,,,1,1,1\r" + "3,B,KG,1003,,1,1,1\n" + "4,C,KG,,,1,1,1",
       {{2, K::EmptyCode}, {4, K::EmptyCode}}},
  };
  // Each case gets its own folder, and c.what names the row that failed.
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_EQ(KindsText(Check(dir, c.csv).Kinds()), KindsText(c.expected)) << c.what;
  }
}

// The list is cut, never silently: the finding says how much was not read.
TEST(PluCheck, ANulByteSaysWhereTheListEndsAndHowMuchIsNotRead) {
  const TempDir dir;
  // These are 25 + 24 = 49 bytes. The message must give just that number, so the NUL itself is not
  // counted among the bytes not read.
  const std::string rest = "3,AYVA,KG,1003,,500,1,1\r\n4,MUZ,KG,1004,,990,1,0\r\n";
  const TChecked checked =
      Check(dir, kGood + "2,ARMUT,KG,1002,,990,1,0\r\n" + std::string(1, '\0') + rest);
  EXPECT_EQ(checked.Lines(),
            std::vector<std::string>{"line 3: error: a NUL byte ends the list here: nothing after "
                                     "it is read (" +
                                     std::to_string(rest.size()) + " bytes)"});
  EXPECT_EQ(checked.summary.Lines, 2);
  EXPECT_EQ(checked.summary.Plus, 2);
  EXPECT_EQ(checked.summary.Errors(), 1);
  EXPECT_EQ(SummaryLine(checked.summary),
            "2 lines read, 2 PLUs, 1 error, 0 warnings (NUL byte: 1)");
}

TEST(PluCheck, FindingsShowWhatTheScaleGets) {
  TempDir dir;
  const TChecked checked = Check(dir,
                                 "1,KASAR PEYNIRI TAM YAGLI,KG,1001,,18990,1,1\r\n"
                                 "2,\"MUZ\tEKVADOR\",KG,1001,,990,1,1\r\n"
                                 "3,\xC3\x87\xC4\xB0LEK,KG,1003,,12.5,1,1\r\n");
  EXPECT_EQ(checked.Lines(),
            (std::vector<std::string>{
                "line 1: warning: name \"KASAR PEYNIRI TAM YAGLI\" is longer than 17 "
                "bytes: the scale gets \"KASAR PEYNIRI TAM\"",
                "line 2: error: product code \"1001\" repeats line 1",
                "line 2: error: TAB inside the name \"MUZ\\tEKVADOR\" splits its item",
                "line 3: error: price \"12.5\" is not a whole number",
                "line 3: warning: name \"ÇİLEK\" is UTF-8: the scales take single-byte "
                "text and show it garbled; Kodlama=windows-1254 in Ayarlar.ini (kelvaro-cli "
                "config encoding windows-1254) sends it in their code page",
            }));
  EXPECT_EQ(SummaryLine(checked.summary),
            "3 lines read, 2 PLUs, 3 errors, 2 warnings (repeated product code: 1, price not a "
            "whole number: 1, TAB inside a value: 1, name longer than 17 bytes: 1, UTF-8 name: 1)");
}

// With the text going in Windows-1254 the name rules see the name as the scale gets it: its
// length is that of the converted bytes (a UTF-8 name of 17 letters fits), it is no UTF-8
// any more, and what the code page cannot carry is a warning of its own. A name in
// Windows-1254 already is the same either way.
TEST(PluCheck, WithWindows1254TheNameRulesSeeTheConvertedName) {
  // The literals are split after some escapes because a \x escape takes in every hex digit that
  // follows: "\x9E" directly before "AR" would swallow the A.
  const std::string list =
      "1,KA\xC5\x9E"
      "AR PEYN\xC4\xB0R\xC4\xB0 TAM,KG,1001,,18990,1,1\r\n"       // 17 letters, 20 bytes
      "2,\xC3\x87\xC4\xB0LEK \xCE\xA9 KUTU,KG,1002,,990,1,1\r\n"  // Ω has no form
      "3,\xC3\x87"
      "AY R\xC4\xB0ZE TOMURCUK YAPRAK,KG,1003,,990,1,1\r\n"  // long after conversion
      "4,K\xDDRAZ \xDE\xDE\xDE\xDE\xDE\xDE\xDE\xDE\xDE\xDE\xDE\xDE,KG,1004,,990,1,1\r\n";  // 1254
                                                                                           // already
  TempDir dir;
  const TChecked bytes = Check(dir, list, TTextEncoding::Bytes);
  EXPECT_EQ(KindsText(bytes.Kinds()), KindsText({{1, K::LongName},
                                                 {1, K::Utf8Name},
                                                 {2, K::Utf8Name},
                                                 {3, K::LongName},
                                                 {3, K::Utf8Name},
                                                 {4, K::LongName}}));
  const TChecked converted = Check(dir, list, TTextEncoding::Windows1254);
  EXPECT_EQ(converted.Lines(),
            (std::vector<std::string>{
                "line 2: warning: name \"ÇİLEK Ω KUTU\" has 1 character with no Windows-1254 "
                "form: the scale gets \"ÇİLEK ? KUTU\"",
                "line 3: warning: name \"ÇAY RİZE TOMURCUK YAPRAK\" is longer than 17 bytes: "
                "the scale gets \"ÇAY RİZE TOMURCUK\"",
                "line 4: warning: name \"KİRAZ ŞŞŞŞŞŞŞŞŞŞŞŞ\" is longer than 17 bytes: the "
                "scale gets \"KİRAZ ŞŞŞŞŞŞŞŞŞŞŞ\"",
            }));
  EXPECT_EQ(SummaryLine(converted.summary),
            "4 lines read, 4 PLUs, 0 errors, 3 warnings (name longer than 17 bytes: 2, "
            "character with no Windows-1254 form: 1)");
}

TEST(PluCheck, FindingsSayWhatIsWrongOnceAndTheWholeListLast) {
  TempDir dir;
  const TChecked checked = Check(dir,
                                 "1;ELMA;KG;1001;;1250;1;1\r\n"
                                 "2;ARMUT;KG;1002;;990;1;1\r\n"
                                 "ELMA\r\n"
                                 "4,MUZ,KG,,,-990,1,1\r\n"
                                 "5,MUZ,KG,,,0,1,1\r\n");
  EXPECT_EQ(checked.Lines(),
            (std::vector<std::string>{
                "line 1: error: fields separated by \";\", not \",\": the list looks "
                "semicolon-separated; save it as CSV with commas",
                "line 2: error: fields separated by \";\", not \",\"",
                "line 3: error: only 1 field: the flag and what follows are missing",
                "line 3: error: no product code",
                "line 3: error: no price",
                "line 3: error: no flag",
                "line 3: warning: no name: the scale gets 17 blanks",
                "line 4: error: no product code",
                "line 4: error: price \"-990\" is negative: the scale takes no sign",
                "line 5: error: no product code",
                "line 5: warning: price \"0\" is zero: the scale would sell it for nothing",
                "error: the list holds no PLU: no line has a product code",
            }));
  EXPECT_EQ(checked.summary.Errors(), 10);
  EXPECT_EQ(checked.summary.Warnings(), 2);
}

// The blank line counts as read but is no PLU, and the second 1001 adds none, so four lines give
// the two PLUs 1001 and 1002.
TEST(PluCheck, SummaryCountsLinesPlusAndKinds) {
  TempDir dir;
  const TChecked checked = Check(dir, kGood + "\r\n" + kGood + "4,MUZ,KG,1002,,990,1,0\r\n");
  EXPECT_EQ(checked.summary.Lines, 4);
  EXPECT_EQ(checked.summary.Plus, 2);
  EXPECT_EQ(checked.summary.Errors(), 2);
  EXPECT_EQ(checked.summary.Warnings(), 0);
  EXPECT_EQ(SummaryLine(checked.summary),
            "4 lines read, 2 PLUs, 2 errors, 0 warnings (blank line: 1, repeated product code: 1)");
  // One line and one PLU take the singular, zero takes the plural, and with no findings the
  // brackets are left out.
  EXPECT_EQ(SummaryLine(Check(dir, kGood).summary), "1 line read, 1 PLU, 0 errors, 0 warnings");
}

TEST(PluCheck, PrintedLinesMadeOnTheReadingThreadsAreTheFindingsLines) {
  // Enough records for several chunks on several threads, with findings of both severities
  // and repeated codes (whose finding the checker makes itself) among them.
  std::string csv = "No,Name,Unit,Code,,Price,Tax,Flag\r\n";
  // Where i % 7 is 3 the code is that of the row three before: i = 10 gets 1007, the code of i =
  // 7. With the title first, row i is on line i + 2.
  for (int i = 0; i < 20000; ++i) {
    const int code = i % 7 == 3 ? 1000 + i - 3 : 1000 + i;
    csv += std::to_string(i) + (i % 5 == 0 ? ",KASAR PEYNIRI TAM YAGLI" : ",ELMA") + ",KG," +
           std::to_string(code) + ",," + (i % 11 == 0 ? "-5" : "1250") + ",1,1\r\n";
  }
  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("list.csv", csv));
  list.Open();
  // The same text checked without a print function gives the findings and summary that both rounds
  // below must match.
  const TChecked plain = Check(dir, csv);
  // The second round has print return nothing for warnings; they must still be reported and
  // counted, just without printed text.
  for (const bool errorsOnly : {false, true}) {
    std::vector<TFinding> findings;
    const TCheckSummary summary = CheckPluList(
        list, fields, [&](const TFinding& f) { findings.push_back(f); },
        [errorsOnly](const TFinding& f) {
          // The condition groups as (!errorsOnly || IsError(f.Kind)) ? line : empty, so the first
          // round prints all findings and the second the errors.
          return !errorsOnly || IsError(f.Kind) ? FindingLine(f) + "\n" : std::string();
        });
    EXPECT_EQ(SummaryLine(summary), SummaryLine(plain.summary));
    ASSERT_EQ(findings.size(), plain.findings.size());
    std::size_t printed = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
      const TFinding& f = findings[i];
      EXPECT_EQ(FindingLine(f), FindingLine(plain.findings[i])) << i;
      // An empty Printed means that print gave no text for this finding, as for the warnings in
      // the second round.
      if (f.Printed.empty()) continue;
      ++printed;
      EXPECT_EQ(f.Printed, FindingLine(f) + "\n") << i;
      EXPECT_TRUE(!errorsOnly || IsError(f.Kind)) << f.Printed;
    }
    // Without this bound the loop would also pass if nothing had been printed at all. The repeated
    // codes alone, about 20000 / 7 or some 2857 errors, exceed it in both rounds.
    EXPECT_GT(printed, 1000u) << "errors only: " << errorsOnly;
  }
}

TEST(PluCheck, TheSameReadingMakesPluDatAsTheExportMakesIt) {
  // Every shape of line the rules tell apart, and a list of many chunks read on threads: the
  // check is what it is alone, and PLUDAT is byte for byte the export's, in order.
  std::string many;
  // Codes run from 1000 to 4999 and then start again, so rows 4000 to 4999 repeat those of rows 0
  // to 999, far away in the list. Row 0 also has a zero price.
  for (int i = 0; i < 5000; ++i)
    many += std::to_string(i) + ",URUN " + std::to_string(i % 97) + " UZUN ADLI BIR URUN,KG," +
            std::to_string(1000 + i % 4000) + ",," + std::to_string(i) + ",1," +
            std::to_string(i % 2) + "\r\n";
  // The NUL case gives its length, 24 bytes for the MUZ line and 6 for the start of the next,
  // because a string built from the bare literal would end at the NUL.
  const struct {
    const char* what;
    std::string csv;
  } cases[] = {
      {"empty", ""},
      {"title, blank, short and semicolon lines",
       "No,Ad,Birim,Kod,,Fiyat,Adet,Bayrak\r\n\r\n" + kGood + "  \r\n2,KISA\r\n3;MUZ;KG;1003\r\n"},
      {"spaces and a repeated code", " 1 , ELMA ,KG, 1001 ,, 1250 ,1, 1 \r\n" + kGood},
      {"a NUL cuts the list",
       kGood + std::string("2,MUZ,KG,1002,,990,1,0\r\n3,\0,KG", 30) + "1003\r\n"},
      {"many chunks", many},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    // Checked without a receiver for PLUDAT, to show that making it changes neither the findings
    // nor the summary.
    const TChecked alone = Check(dir, c.csv);
    TSdfDataSet list;
    const TPluListFields fields = SetUpPluList(list);
    list.SetFileName(dir.Write("list.csv", c.csv));
    list.Open();
    std::string exported;
    MakePluDat(list, [&](std::string_view piece) { exported += piece; });
    std::string made;
    std::vector<TFinding> findings;
    // The same open list is walked a second time, after the export. The pieces are joined in the
    // order they arrive, so one handed over out of turn would show as a difference in the bytes.
    const TCheckSummary summary = CheckPluList(
        list, fields, [&](const TFinding& f) { findings.push_back(f); }, {},
        [&](std::string_view piece) { made += piece; });
    EXPECT_EQ(made, exported) << c.what;
    EXPECT_EQ(SummaryLine(summary), SummaryLine(alone.summary)) << c.what;
    // Filled in the order of the members, findings then summary, to reuse Lines for the
    // comparison.
    TChecked both{findings, summary};
    EXPECT_EQ(both.Lines(), alone.Lines()) << c.what;
  }
}
