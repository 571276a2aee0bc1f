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

// Both ways over the whole code page: every defined byte comes back from its character, and
// nothing else has a form (the seven undefined codes, the Latin-1 letters that Turkish ones
// replace, the C1 controls, other scripts).
TEST(CodePage, Windows1254EncodesEveryCharacterItDecodesAndNothingElse) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const char16_t c = Windows1254ToUnicode(static_cast<unsigned char>(byte));
    if (c == 0xFFFD) continue;
    EXPECT_EQ(UnicodeToWindows1254(c), std::optional<unsigned char>(byte)) << "byte " << byte;
  }
  int mapped = 0;
  for (int c = 0; c < 0x10000; ++c) {
    const std::optional<unsigned char> byte = UnicodeToWindows1254(static_cast<char16_t>(c));
    if (!byte) continue;
    ++mapped;
    EXPECT_EQ(Windows1254ToUnicode(*byte), c) << "character " << c;
  }
  EXPECT_EQ(mapped, 256 - 7);  // 0x81 0x8D 0x8E 0x8F 0x90 0x9D 0x9E
  for (const char16_t none :
       {u'\u00D0', u'\u00DD', u'\u00FE', u'\u0081', u'\u03A9', u'\u0410', u'\uFFFD'})
    EXPECT_FALSE(UnicodeToWindows1254(none)) << "character " << int(none);
}

TEST(CodePage, EncodedTextConvertsOnlyNonAsciiUtf8ToWindows1254) {
  struct Case {
    std::string value, bytes, windows1254;
    std::size_t unmapped;
  } cases[] = {
      {"", "", "", 0},
      {"ELMA AMASYA", "ELMA AMASYA", "ELMA AMASYA", 0},  // ASCII stays
      {"KA\xC5\x9E"
       "AR \xC4\xB0"
       "\xC3\x87"
       "\xC4\x9E"
       "\xC4\xB1"
       "\xC3\xB6"
       "\xC3\xBC",
       "KA\xC5\x9E"
       "AR \xC4\xB0"
       "\xC3\x87"
       "\xC4\x9E"
       "\xC4\xB1"
       "\xC3\xB6"
       "\xC3\xBC",
       "KA\xDE"
       "AR \xDD\xC7\xD0\xFD\xF6\xFC",
       0},                                                   // Turkish letters
      {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5", "\x80 5", 0},     // € is in the code page
      {"\xCE\xA9 \xD0\x96", "\xCE\xA9 \xD0\x96", "? ?", 2},  // Ω Ж are not
      {"\xF0\x9F\x8D\x8E"
       "A",
       "\xF0\x9F\x8D\x8E"
       "A",
       "?A", 1},  // nor what lies above U+FFFF
      {"KA\xDE"
       "AR",
       "KA\xDE"
       "AR",
       "KA\xDE"
       "AR",
       0},  // Windows-1254 already: stays
      {"\xC3\x87ORBA \xC4", "\xC3\x87ORBA \xC4", "\xC3\x87ORBA \xC4", 0},  // not whole UTF-8
  };
  for (const auto& c : cases) {
    std::string out;
    std::size_t unmapped = 99;
    EXPECT_EQ(EncodedText(TTextEncoding::Bytes, c.value, out, &unmapped), c.bytes)
        << "value: " << c.value;
    EXPECT_EQ(unmapped, 0u) << "value: " << c.value;
    EXPECT_EQ(EncodedText(TTextEncoding::Windows1254, c.value, out, &unmapped), c.windows1254)
        << "value: " << c.value;
    EXPECT_EQ(unmapped, c.unmapped) << "value: " << c.value;
    // Decoded again, a conversion gives the value back, but for the characters it could not
    // carry.
    if (c.unmapped == 0 && c.windows1254 != c.value) {
      EXPECT_EQ(Windows1254ToUtf8(c.windows1254), c.value) << "value: " << c.value;
    }
  }
}

TEST(CodePage, EncodingsAreKnownByTheirNames) {
  EXPECT_EQ(TextEncodingByName("bytes"), TTextEncoding::Bytes);
  EXPECT_EQ(TextEncodingByName("windows-1254"), TTextEncoding::Windows1254);
  EXPECT_EQ(TextEncodingByName("Windows-1254"), TTextEncoding::Windows1254);
  for (const char* unknown : {"", "utf-8", "windows-1252", "windows-12540", "cp1254"})
    EXPECT_FALSE(TextEncodingByName(unknown)) << unknown;
  for (const TTextEncoding e : {TTextEncoding::Bytes, TTextEncoding::Windows1254})
    EXPECT_EQ(TextEncodingByName(TextEncodingName(e)), e);
}
