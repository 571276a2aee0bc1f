/*
 * Tests the gathering in two ways: through a real check of a small CSV in a temporary directory,
 * and through findings added by hand, which gives control over their order. Tests that compare
 * severity words switch the language to Turkish first and keep that object alive until they end,
 * since the row text is made in the language in force.
 */
#include "plu/PluFindings.h"

#include <gtest/gtest.h>

#include "platform/classes/TestFiles.h"
#include "plu/TestLanguage.h"

// The window's tooltips: every word Turkish when the catalog speaks Turkish, as in the window.
TEST(PluFindings, GathersEachLinesFindingsAndItsWorstLevel) {
  const TLanguageForTest turkish(TLanguage::Turkish);
  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("PLU.CSV",
                             "1,ELMA,KG,1001,,1250,1,1\r\n"
                             "2,KASAR PEYNIRI TAM YAGLI,KG,1001,,990,1,1\r\n"  // error + warning
                             "3,KASAR PEYNIRI TAM YAGLI,KG,1003,,990,1,1\r\n"  // warning only
                             "4,MUZ,KG,1004,,990,1,1\r\n"));
  list.Open();
  TLineFindings findings;
  findings.Add({9, TFindingKind::EmptyName, "stale"});  // emptied by the check
  const TCheckSummary summary = CheckPluListByLine(list, fields, findings);
  EXPECT_EQ(summary.Errors(), 1);
  EXPECT_EQ(summary.Warnings(), 2);
  EXPECT_EQ(findings.Size(), 2u);
  EXPECT_EQ(findings.Find(1), nullptr);
  EXPECT_EQ(findings.Find(4), nullptr);
  EXPECT_EQ(findings.Find(9), nullptr);

  const TLineFindings::TLine* both = findings.Find(2);
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both->Error);
  EXPECT_EQ(both->Text,
            "hata: ürün kodu \"1001\", 1. satırdakini tekrarlıyor\n"
            "uyarı: ad \"KASAR PEYNIRI TAM YAGLI\" 17 bayttan uzun: teraziye "
            "\"KASAR PEYNIRI TAM\" gider");
  const TLineFindings::TLine* warning = findings.Find(3);
  ASSERT_NE(warning, nullptr);
  EXPECT_FALSE(warning->Error);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(warning->Text.rfind("uyarı: ", 0), 0u);
}

TEST(PluFindings, FindingsOutOfLineOrderStillFindTheirLine) {
  const TLanguageForTest turkish(TLanguage::Turkish);
  TLineFindings findings;
  // The entries go from 5 to 2, 5; the second 5 joins its existing entry, and 3 is then inserted
  // between the two.
  findings.Add({5, TFindingKind::EmptyName, "a"});
  findings.Add({2, TFindingKind::EmptyCode, "b"});
  findings.Add({5, TFindingKind::FewFields, "c"});
  findings.Add({3, TFindingKind::LongName, "d"});
  ASSERT_EQ(findings.Size(), 3u);
  // Texts keep the order of arrival, not of severity: the warning stays first although the later
  // error raises the line's level.
  EXPECT_EQ(findings.Find(5)->Text, "uyarı: a\nhata: c");
  EXPECT_TRUE(findings.Find(5)->Error);
  EXPECT_EQ(findings.Find(2)->Text, "hata: b");
  EXPECT_EQ(findings.Find(3)->Text, "uyarı: d");
  EXPECT_EQ(findings.Find(4), nullptr);
}

TEST(PluFindings, AFindingAboutTheWholeListMarksNoRow) {
  const TempDir dir;
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("PLU.CSV", ""));
  list.Open();
  TLineFindings findings;
  const TCheckSummary summary = CheckPluListByLine(list, fields, findings);
  // The finding still counts in the summary, which comes from the check itself, though the
  // collection drops it for having no row.
  EXPECT_EQ(summary.Errors(), 1);  // no PLU
  EXPECT_EQ(findings.Size(), 0u);
  EXPECT_EQ(findings.Find(0), nullptr);
}

TEST(PluFindings, NextAndPriorMarkedLinesWrapRound) {
  TLineFindings findings;
  EXPECT_EQ(findings.NextAfter(1), nullptr);
  EXPECT_EQ(findings.PriorBefore(1), nullptr);
  for (const int line : {3, 7, 12}) findings.Add({line, TFindingKind::LongName, "x"});
  // Covers numbers outside the held range (0, 99), between entries (4, 11) and on an entry, which
  // is itself skipped: 7 gives 12 and 3.
  const struct {
    int line;
    int next, prior;
  } cases[] = {
      {0, 3, 12}, {1, 3, 12}, {3, 7, 12}, {4, 7, 3}, {7, 12, 3}, {11, 12, 7}, {12, 3, 7}, {99, 3, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findings.NextAfter(c.line)->Line, c.next) << c.line;
    EXPECT_EQ(findings.PriorBefore(c.line)->Line, c.prior) << c.line;
  }
}
