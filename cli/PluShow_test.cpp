/*
 * Compares the whole printed table with the expected text, so that padding, heading and line ends
 * all count. Each test gives CSV bytes to Shown, which sets up the list, opens it from a temporary
 * file and returns what ShowPluList wrote.
 */
#include "cli/PluShow.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/classes/TestFiles.h"

namespace {

std::string Shown(const TempDir& dir, const std::string& csv, const std::string& separator) {
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(dir.Write("list.csv", csv));
  list.Open();
  std::ostringstream out;
  ShowPluList(list, fields, separator, out);
  return out.str();
}

}  // namespace

// Columns padded by characters, not bytes: "ÇİLEK" is 5 characters in 7 UTF-8 bytes or in
// 5 Windows-1254 bytes, and both line up with the 5 bytes of "ELMA,".
TEST(PluShow, GridColumnsAlignedByCharactersWithTheDecimalSeparator) {
  // Flag follows the eighth value, which the third line does not reach, so its cell is blank but
  // still padded. The price 5 becomes 0,05, while "abc", no number, is shown as it stands.
  TempDir dir;
  EXPECT_EQ(Shown(dir,
                  "1,\"ELMA,\",KG,1001,,1250,1,1\r\n"
                  "2,\xC3\x87\xC4\xB0LEK,KG,1002,,5,1,0\r\n"
                  "3,\xC7\xDDLEK,KG,1003,,abc,1\r\n"
                  "10,\"A\tB\",KG,7,,-100,1,1\r\n",
                  ","),
            "Sıra No  Adı    Flag  UrunKodu  Fiyatı\n"
            "1        ELMA,  1     1001      12,50\n"
            "2        ÇİLEK  0     1002      0,05\n"
            "3        ÇİLEK        1003      abc\n"
            "10       A\\tB   1     7         -1,00\n");
}

TEST(PluShow, EmptyListShowsTheHeadingAndEmptyLastColumnsLeaveNoBlanks) {
  TempDir dir;
  EXPECT_EQ(Shown(dir, "", "."), "Sıra No  Adı  Flag  UrunKodu  Fiyatı\n");
  EXPECT_EQ(Shown(dir, "7\r\n", "."), "Sıra No  Adı  Flag  UrunKodu  Fiyatı\n7\n");
}
