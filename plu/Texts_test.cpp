#include "plu/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sysutils/CodePage.h"

namespace {

// Both wordings of every key are there and are UTF-8, and a text's places are the same in both
// languages, so that no value is lost or left unfilled in either.
TEST(TextsTest, EveryKeyHasBothWordingsWithTheSamePlaces) {
  const auto places = [](const std::string& text) {
    std::string found;
    for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size();
         at = text.find('%', at + 2))
      found += text[at + 1];
    std::sort(found.begin(), found.end());
    return found;
  };
  for (int k = 0; k < static_cast<int>(TText::Count); ++k) {
    const std::string english = Text(static_cast<TText>(k), TLanguage::English);
    const std::string turkish = Text(static_cast<TText>(k), TLanguage::Turkish);
    EXPECT_FALSE(english.empty()) << k;
    EXPECT_FALSE(turkish.empty()) << k;
    EXPECT_EQ(ValidUtf8Length(turkish), turkish.size()) << turkish;
    EXPECT_EQ(places(english), places(turkish)) << english << " / " << turkish;
  }
}

TEST(TextsTest, SaysFillsThePlacesInOrderAndOnlyOnce) {
  EXPECT_EQ(SaysIn(TLanguage::Turkish, TText::FoundLongName, {"\"A\"", "\"B\""}),
            "ad \"A\" 17 bayttan uzun: teraziye \"B\" gider");
  EXPECT_EQ(SaysIn(TLanguage::English, TText::FoundTitleLine, {"\"x\"", "\"y\""}),
            "looks like a title line (product code \"x\", price \"y\"): it goes out as a PLU");
  // A value that holds a place of its own is not filled again.
  EXPECT_EQ(SaysIn(TLanguage::English, TText::FindingAtLine, {"%2", "text %1"}),
            "line %2: text %1");
  // A place without its value stays as it is.
  EXPECT_EQ(SaysIn(TLanguage::English, TText::FindingAtLine, {"3"}), "line 3: %2");
}

TEST(TextsTest, TheLanguageInForceDecidesSaysAndCounted) {
  const TLanguage before = TextLanguage();
  SetTextLanguage(TLanguage::Turkish);
  EXPECT_EQ(Says(TText::FoundNoPlu), "listede PLU yok: hiçbir satırda ürün kodu yok");
  EXPECT_EQ(Counted(2, TText::SummaryLinesOne, TText::SummaryLinesMany), "2 satır");
  SetTextLanguage(TLanguage::English);
  EXPECT_EQ(Counted(1, TText::SummaryLinesOne, TText::SummaryLinesMany), "1 line");
  EXPECT_EQ(Counted(2, TText::SummaryLinesOne, TText::SummaryLinesMany), "2 lines");
  SetTextLanguage(before);
}

}  // namespace
