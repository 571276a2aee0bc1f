#include "platform/sysutils/CodePage.h"

#include <gtest/gtest.h>

// The rule's cases in full are the grid's (platform/widgets/CellText_test.cpp); these show that
// the UTF-8 made here carries them.
TEST(CodePage, DisplayUtf8KeepsValidUtf8AndReadsTheRestAsWindows1254) {
  struct Case {
    std::string bytes, shown;
  } cases[] = {
      {"", ""},
      {"MANDAL\xC4\xB0NA", "MANDAL\xC4\xB0NA"},      // UTF-8 as it stands
      {"\xC3\x87ORBA \xC4", "\xC3\x87ORBA "},        // cut inside its last letter
      {"\xDD\xDE\xF0", "\xC4\xB0\xC5\x9E\xC4\x9F"},  // 1254: İ Ş ğ
      {"\x80\x81", "\xE2\x82\xAC\xEF\xBF\xBD"},      // € and an undefined code
      {"PEYN\xDD", "PEYN\xC4\xB0"},                  // a lone lead byte at the end
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayUtf8(c.bytes), c.shown) << "bytes: " << c.bytes;
}

// A UTF-8 message that names a file in an 8-bit code page: the message's letters stay, the
// name's bytes become their characters, so the whole line is UTF-8.
TEST(CodePage, Utf8WithSingleBytesKeepsUtf8AndConvertsTheOtherBytes) {
  const struct {
    std::string bytes, utf8;
  } cases[] = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {"yaz\xC4\xB1lam\xC4\xB1yor", "yaz\xC4\xB1lam\xC4\xB1yor"},  // UTF-8 only: unchanged
      {"\xDE\x45KER.CSV",
       "\xC5\x9E"
       "EKER.CSV"},  // Windows-1254 only
      // Both in one line: "ı" in UTF-8 before a name whose "Ş" and "ç" are single bytes.
      {"yaz\xC4\xB1lam\xC4\xB1yor: \xDE\x65ker \xE7ilek",
       "yaz\xC4\xB1lam\xC4\xB1yor: \xC5\x9E"
       "eker \xC3\xA7ilek"},
      {"son \xC4", "son \xC3\x84"},  // a UTF-8 lead at the end, cut off: a single byte
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is no UTF-8: three bytes
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8WithSingleBytes(c.bytes, Windows1254ToUnicode), c.utf8) << c.bytes;
}
