#include "platform/widgets/CellText.h"

#include <gtest/gtest.h>

#include "platform/widgets/QStringPrinter.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(CellText, Utf8WhenValidElseWindows1254) {
  struct Case {
    std::string bytes;
    QString shown;
  } cases[] = {
      {"", U("")},
      {"ELMA AMASYA", U("ELMA AMASYA")},
      {"MANDAL\xC4\xB0NA \xC5\x9E"
       "EKER",
       U("MANDALİNA ŞEKER")},  // UTF-8
      {"MANDAL\xDDNA \xDE"
       "EKER",
       U("MANDALİNA ŞEKER")},                                         // Windows-1254
      {"\xD0\xF0\xFD\xFE\xDC\xFC\xC7\xE7\xD6\xF6", U("ĞğışÜüÇçÖö")},  // 1254 letters
      {"PEYN\xDD", U("PEYNİ")},              // a lone lead byte at the end is 1254
      {"\xC3\x87ORBA \xC4", U("ÇORBA ")},    // UTF-8 cut inside its last letter
      {"\x80\x8A\x9F\x81", U("€ŠŸ\uFFFD")},  // the 0x80 block, with an undefined code
      {"\xC0\x80", U("À€")},                 // overlong NUL: no UTF-8
      {"\xED\xA0\x80", U("í\u00A0€")},       // a UTF-16 surrogate: no UTF-8
      {"\xF4\x90\x80\x80", U("ô\uFFFD€€")},  // above U+10FFFF: no UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCellText(c.bytes), c.shown) << "bytes: " << c.bytes;
}
