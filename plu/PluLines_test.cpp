#include <gtest/gtest.h>

#include <string>

#include "plu/PluExport.h"

namespace {

// The items of a line written with "→" for each TAB, as the DIGI documents show them.
std::string Tabs(std::string s) {
  for (std::size_t at; (at = s.find("→")) != std::string::npos;) s.replace(at, 3, "\t");
  return s + "\r\n";
}

struct PriceCase {
  const char* code;
  const char* price;
  const char* flag;
  const char* line;
};

TEST(PluLinesTest, PriceLine) {
  const PriceCase cases[] = {
      {"1001", "1250", "1", "WHFA1001→B1250→C17→E5→F110010000001→G0997→H0→K0→Q7400→"},
      // Codes 0 to 32 are trimmed at both ends of every value.
      {" 1001\t", "\r1250  ",
       "\x01"
       "1\n",
       "WHFA1001→B1250→C17→E5→F110010000001→G0997→H0→K0→Q7400→"},
      {"", "1250", "1", "WHFA→B1250→C17→E5→F10000001→G0997→H0→K0→Q7400→"},
      {"1001", "", "1", "WHFA1001→B→C17→E5→F110010000001→G0997→H0→K0→Q7400→"},
      {"1001", "1250", "", "WHFA1001→B1250→C17→E5→F10010000001→G0997→H0→K0→Q7400→"},
      {"", "", "", "WHFA→B→C17→E5→F0000001→G0997→H0→K0→Q7400→"},
      // The stored price goes out as it is: no division, no reformatting.
      {"1001", "12.5", "1", "WHFA1001→B12.5→C17→E5→F110010000001→G0997→H0→K0→Q7400→"},
      {"1001", "12,50", "1", "WHFA1001→B12,50→C17→E5→F110010000001→G0997→H0→K0→Q7400→"},
      // An inner TAB is kept, and splits its item.
      {"10\t01", "1250", "1", "WHFA10→01→B1250→C17→E5→F110→010000001→G0997→H0→K0→Q7400→"},
  };
  for (const auto& c : cases) {
    std::string out = "kept|";
    AppendPriceLine(out, c.code, c.price, c.flag);
    EXPECT_EQ(out, "kept|" + Tabs(c.line))
        << "code: " << c.code << " price: " << c.price << " flag: " << c.flag;
  }
}

struct NameCase {
  std::string name;
  std::string item;  // the 17 bytes after "D"
};

TEST(PluLinesTest, NameLineHasAlwaysSeventeenBytesOfName) {
  const NameCase cases[] = {
      {"ELMA AMASYA", "ELMA AMASYA      "},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ"},
      {"KASAR PEYNIRI TAM YAGLI", "KASAR PEYNIRI TAM"},
      {"", std::string(17, ' ')},
      {" \t\r\n", std::string(17, ' ')},
      // Leading blanks go before the cut, so they never take a place of the 17.
      {"    KASAR PEYNIRI TAM YAGLI", "KASAR PEYNIRI TAM"},
      {"ELMA   \t", "ELMA             "},
      {"ELMA\tAMASYA", "ELMA\tAMASYA      "},
      // Windows-1254 bytes count one each: "KAŞAR PEYNİRİ TAM YAĞLI", "ÜZÜM".
      {"KA\xDE"
       "AR PEYN\xDDR\xDD TAM YA\xD0LI",
       "KA\xDE"
       "AR PEYN\xDDR\xDD TAM"},
      {"\xDCZ\xDCM", "\xDCZ\xDCM             "},
      {std::string(20, '\xFE'), std::string(17, '\xFE')},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendNameLine(out, " 1001 ", c.name);
    EXPECT_EQ(out, "WHFA1001\tB1\tC7\tD" + c.item + "\t\r\n") << "name: " << c.name;
  }
}

TEST(PluLinesTest, NameLineWithEmptyCode) {
  std::string out;
  AppendNameLine(out, "", "ELMA");
  EXPECT_EQ(out, Tabs("WHFA→B1→C7→DELMA             →"));
}

}  // namespace
