#include "plu/PluExport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/db/DataSource.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/PluList.h"

namespace fs = std::filesystem;

namespace {

// Each line written with "→" for each TAB, then CR LF.
std::string Tabs(std::string s) {
  for (std::size_t at; (at = s.find("→")) != std::string::npos;) s.replace(at, 3, "\t");
  return s + "\r\n";
}

class PluExportTest : public testing::Test {
 protected:
  void SetUp() override { SetUpPluList(list); }

  void OpenList(const std::string& bytes) {
    WriteFileBytes((dir / "PLU.CSV").string(), bytes);
    list.SetFileName((dir / "PLU.CSV").string());
    list.Open();
  }
  std::string Pludat() const { return ReadFileBytes((dir / "PLUDAT").string()); }
  int FilesIn() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  const TempDir temp;
  const fs::path dir = fs::path(temp.Path("")).parent_path();
  TSdfDataSet list;
};

// Counts what a view would be told, to see whether it would repaint per record.
class TCountingLink : public TDataLink {
 public:
  int changes = 0;

 protected:
  void DataSetChanged() override { ++changes; }
  void DataSetScrolled(int) override { ++changes; }
};

TEST_F(PluExportTest, WritesTwoLinesPerRecordAsTheListReadsThem) {
  OpenList(
      // A title line is a record like any other.
      "SiraNo,Adi,Birim,UrunKodu,Barkod,Fiyat,KDV,Flag\r\n"
      "1,ELMA AMASYA,KG,1001,2000000010017,1250,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
      "2,\"ELMA, STARKING\",KG,1002,2000000010024,1490,1,1\r\n"
      // A blank line is a record whose values are all empty; a short line lacks the rest.
      "\r\n"
      "3,MAYDANOZ\n"
      // Windows-1254 bytes pass through; a long name is cut to 17 bytes.
      "4,KA\xDE"
      "AR PEYN\xDDR\xDD TAM YA\xD0LI,KG,1004,,18990,1,1\r\n"
      // Values are trimmed at both ends: the blanks a quoted value keeps, a trailing TAB.
      "5,\" DOMATES \",KG, 1005,,  890 ,1,1\r\n"
      "6,LIMON\t,KG,1006,,500,1,1\r\n"
      // No flag; a price that is not whole; a last line without its line end.
      "7,MUZ,KG,1007,,12.5,1,");

  TDataSource source(&list);
  TCountingLink link;
  link.SetDataSource(&source);
  link.changes = 0;
  WritePluDat(list, (dir / "PLUDAT").string());

  EXPECT_EQ(Pludat(), Tabs("WHFAUrunKodu→BFiyat→C17→E5→FFlagUrunKodu0000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFAUrunKodu→B1→C7→DAdi              →") +
                          Tabs("WHFA1001→B1250→C17→E5→F110010000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA1001→B1→C7→DELMA AMASYA      →") +
                          Tabs("WHFA1002→B1490→C17→E5→F110020000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA1002→B1→C7→DELMA, STARKING   →") +
                          Tabs("WHFA→B→C17→E5→F0000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA→B1→C7→D                 →") +
                          Tabs("WHFA→B→C17→E5→F0000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA→B1→C7→DMAYDANOZ         →") +
                          Tabs("WHFA1004→B18990→C17→E5→F110040000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA1004→B1→C7→DKA\xDE"
                               "AR PEYN\xDDR\xDD TAM→") +
                          Tabs("WHFA1005→B890→C17→E5→F110050000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA1005→B1→C7→DDOMATES          →") +
                          Tabs("WHFA1006→B500→C17→E5→F110060000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA1006→B1→C7→DLIMON            →") +
                          Tabs("WHFA1007→B12.5→C17→E5→F10070000001→G0997→H0→K0→Q7400→") +
                          Tabs("WHFA1007→B1→C7→DMUZ              →"));

  // The walk left the dataset open on its last record, and the view was not told per record.
  EXPECT_TRUE(list.Active());
  EXPECT_EQ(list.RecNo(), 9);
  EXPECT_FALSE(list.ControlsDisabled());
  EXPECT_LE(link.changes, 1);
}

// Asked for Windows-1254, a UTF-8 value goes in the scales' code page, its name cut to 17 bytes
// after the conversion; a value in Windows-1254 already, or ASCII, is written as it stands, and
// so is every value without the conversion. On many threads each record is converted alone.
TEST_F(PluExportTest, Windows1254ConvertsEachUtf8ValueBeforeTheCut) {
  struct Row {
    std::string name, bytesName, windows1254Name;  // the names as the scale gets them, unfilled
  } rows[] = {
      // 17 letters, 20 bytes of UTF-8: cut in the list's bytes, whole in Windows-1254.
      {"KA\xC5\x9E"
       "AR PEYN\xC4\xB0R\xC4\xB0 TAM",
       "KA\xC5\x9E"
       "AR PEYN\xC4\xB0R\xC4\xB0 ",
       "KA\xDE"
       "AR PEYN\xDDR\xDD TAM"},
      {"\xC3\x87\xC4\xB0LEK \xCE\xA9", "\xC3\x87\xC4\xB0LEK \xCE\xA9", "\xC7\xDDLEK ?"},
      {"K\xDDRAZ", "K\xDDRAZ", "K\xDDRAZ"},  // Windows-1254 already
      {"ELMA", "ELMA", "ELMA"},
  };
  const auto filled = [](std::string name) { return name + std::string(17 - name.size(), ' '); };
  std::string csv, bytes, windows1254;
  constexpr int kRecords = 3000;
  for (int i = 0; i < kRecords; ++i) {
    const Row& row = rows[i % std::size(rows)];
    const std::string code = std::to_string(1000 + i);
    csv += std::to_string(i) + "," + row.name + ",KG," + code + ",,990,1,1\r\n";
    const std::string price =
        Tabs("WHFA" + code + "→B990→C17→E5→F1" + code + "0000001→G0997→H0→K0→Q7400→");
    bytes += price + Tabs("WHFA" + code + "→B1→C7→D" + filled(row.bytesName) + "→");
    windows1254 += price + Tabs("WHFA" + code + "→B1→C7→D" + filled(row.windows1254Name) + "→");
  }
  OpenList(csv);
  const std::string out = (dir / "PLUDAT").string();
  WritePluDat(list, out, {}, TTextEncoding::Bytes);
  EXPECT_TRUE(Pludat() == bytes);  // a mismatch would print a megabyte
  EXPECT_EQ(Pludat().substr(0, 400), bytes.substr(0, 400));
  for (const unsigned threads : {1u, 4u}) {
    WritePluDat(list, out, {threads, 64}, TTextEncoding::Windows1254);
    EXPECT_TRUE(Pludat() == windows1254) << threads << " threads";
    EXPECT_EQ(Pludat().substr(0, 400), windows1254.substr(0, 400)) << threads << " threads";
  }
}

TEST_F(PluExportTest, EmptyListGivesAnEmptyFileReplacingTheOldOne) {
  WriteFileBytes((dir / "PLUDAT").string(), "old");
  OpenList("");
  WritePluDat(list, (dir / "PLUDAT").string());
  EXPECT_EQ(Pludat(), "");
}

TEST_F(PluExportTest, ClosedDataSetGivesAnEmptyFile) {
  WriteFileBytes((dir / "PLUDAT").string(), "old");
  WritePluDat(list, (dir / "PLUDAT").string());
  EXPECT_EQ(Pludat(), "");

  TSdfDataSet bare;  // no fields at all: nothing is looked up
  WritePluDat(bare, (dir / "PLUDAT").string());
  EXPECT_EQ(Pludat(), "");
}

TEST_F(PluExportTest, CreateFailureNamesTheFileAndLeavesNoTrace) {
  OpenList("1,ELMA,KG,1001,,1250,1,1\r\n");
  fs::create_directory(dir / "PLUDAT");
  struct Case {
    fs::path target;
    std::string reason;
  } const cases[] = {
      {dir / "PLUDAT", FaultText(TFault::IsADirectory)},
      {dir / "missing" / "PLUDAT", FaultText(TFault::NoSuchFolder)},
  };
  for (const auto& c : cases) {
    try {
      WritePluDat(list, c.target.string());
      ADD_FAILURE() << "no error for " << c.target;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot create file \"" + c.target.string() + "\". " + c.reason);
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "PLUDAT"));
  EXPECT_EQ(FilesIn(), 2);  // PLU.CSV and the directory
}

TEST_F(PluExportTest, WriteFailureMidWalkKeepsTheOldFileExactly) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  // Enough records that the export writes while it walks, not only at its end.
  std::string csv;
  for (int i = 1; i <= 20000; ++i)
    csv += std::to_string(i) + ",URUN " + std::to_string(i) + ",KG," + std::to_string(1000 + i) +
           ",,1250,1,1\r\n";
  OpenList(csv);
  WriteFileBytes((dir / "PLUDAT").string(), "old PLUDAT");

  try {
    const FileSizeLimit fullDisk(4096);
    WritePluDat(list, (dir / "PLUDAT").string());
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.what(), (dir / "PLUDAT").string() + ": Stream write error: " + SysErrorMessage(EFBIG));
  }
  EXPECT_EQ(Pludat(), "old PLUDAT");
  EXPECT_EQ(FilesIn(), 2);
  EXPECT_FALSE(list.ControlsDisabled());
}

TEST_F(PluExportTest, MissingFieldFailsBeforeWritingAnything) {
  TSdfDataSet other;
  TStringList schema;
  schema.Add("Field1");
  schema.Add("Field2");
  other.SetSchema(schema);
  WriteFileBytes((dir / "PLU.CSV").string(), "1,ELMA\r\n");
  other.SetFileName((dir / "PLU.CSV").string());
  other.Open();
  WriteFileBytes((dir / "PLUDAT").string(), "old PLUDAT");
  try {
    WritePluDat(other, (dir / "PLUDAT").string());
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("Field4"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Pludat(), "old PLUDAT");
  EXPECT_EQ(FilesIn(), 2);
}

}  // namespace
