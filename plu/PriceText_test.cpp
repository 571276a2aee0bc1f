/*
 * Runs PriceDisplayText over tables of stored texts, giving the separator explicitly, so the
 * results don't depend on the machine's locale. Two tables check the exact text returned, the
 * third the exception and its message.
 */
#include "plu/PriceText.h"

#include <gtest/gtest.h>

#include "platform/sysutils/Exception.h"

TEST(PriceText, KurusShowAsLiraWithTheLocalesSeparator) {
  struct Case {
    const char* stored;
    const char* point;  // with "." as the decimal separator
    const char* comma;  // with ","
  } cases[] = {
      {"1250", "12.50", "12,50"},
      {"5", "0.05", "0,05"},
      {"0", "0.00", "0,00"},
      {"-100", "-1.00", "-1,00"},
      {"1234567", "12345.67", "12345,67"},  // no thousands separators
      {"+250", "2.50", "2,50"},
      {" 7 ", "0.07", "0,07"},
      {"007", "0.07", "0,07"},
      {"1E3", "10.00", "10,00"},
      {"25e-1", "0.03", "0,03"},
      {"99999999999999999999", "999999999999999999.99", "999999999999999999,99"},
  };
  // No stored text here holds a separator, so both calls parse the same digits. An exponent only
  // moves the point: "25e-1" has it after the 2, and the 5 behind it rounds 2 up to 3, giving
  // 0.03.
  for (const auto& c : cases) {
    EXPECT_EQ(PriceDisplayText(c.stored, "."), c.point) << "stored: " << c.stored;
    EXPECT_EQ(PriceDisplayText(c.stored, ","), c.comma) << "stored: " << c.stored;
  }
}

// For ",5" no digit stands before the point, so rounding up turns an empty text into "1", padded
// to "001".
TEST(PriceText, FractionsUseOnlyTheLocalesSeparatorAndRoundHalvesAwayFromZero) {
  struct Case {
    const char* stored;
    const char* separator;
    const char* shown;
  } cases[] = {
      {"12,5", ",", "0,13"},  // 0.125: a half, away from zero
      {"12.5", ".", "0.13"},  {"-12,5", ",", "-0,13"},
      {"149,5", ",", "1,50"},  // 1.495 exactly, which binary doubles would miss
      {"1,4", ",", "0,01"},   {"0,4", ",", "0,00"},
      {"-0,4", ",", "0,00"},  // rounds to zero: no minus sign
      {",5", ",", "0,01"},    {"5,", ",", "0,05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PriceDisplayText(c.stored, c.separator), c.shown) << "stored: " << c.stored;
}

// Parsing stops at the first character that doesn't fit, and anything left over raises: "12.5"
// under a comma stops at the dot.
TEST(PriceText, NoNumberRaisesThePlatformsConversionError) {
  struct Case {
    const char* stored;
    const char* separator;
  } cases[] = {
      {"", "."},      {" ", "."},     {"abc", "."},    {"12.5", ","}, {"12,5", "."},
      {"1,000", "."}, {"1.2.3", "."}, {"-", "."},      {"1E", "."},   {"1E+", "."},
      {"12 5", "."},  {"0x10", "."},  {"1E5000", "."},  // beyond the platform's range
  };
  for (const auto& c : cases) {
    try {
      PriceDisplayText(c.stored, c.separator);
      // Without this, a text wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "no error for: " << c.stored;
    } catch (const EConvertError& e) {
      // The message quotes the text untrimmed, so " " keeps its blank.
      EXPECT_EQ(std::string(e.what()),
                "'" + std::string(c.stored) + "' is not a valid floating point value");
    }
  }
}
