#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sysutils/TestSystem.h"
#include "platform/classes/FileStream.h"
#include "platform/classes/IniFile.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kelvaro_settings_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ini = (dir / "Ayarlar.ini").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string ini;
};

}  // namespace

TEST_F(SettingsTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(ReadCsvPath(ini), "PLU.CSV");
  for (const char* file : {"", "[Other]\r\nDY=x.csv\r\n", "[Settings]\r\nDX=x.csv\r\n"}) {
    WriteFileBytes(ini, file);
    EXPECT_EQ(ReadCsvPath(ini), "PLU.CSV") << "file: " << file;
  }
}

TEST_F(SettingsTest, FirstSaveCreatesTheSectionAndTheKey) {
  WriteCsvPath(ini, "C:\\PLU\\LISTE.CSV");
  EXPECT_EQ(ReadFileBytes(ini), "[Settings]\r\nDY=C:\\PLU\\LISTE.CSV\r\n");
  EXPECT_EQ(ReadCsvPath(ini), "C:\\PLU\\LISTE.CSV");
}

TEST_F(SettingsTest, SavedPathsReadBackAsTheReaderGivesThem) {
  struct Case {
    std::string saved, read;
  } cases[] = {
      {"", ""},  // an empty path stays empty, it does not fall back to "PLU.CSV"
      {"  /data/plu.csv  ", "/data/plu.csv"},
      {"no/such/file.csv", "no/such/file.csv"},
  };
  for (const auto& c : cases) {
    WriteCsvPath(ini, c.saved);
    EXPECT_EQ(ReadCsvPath(ini), c.read) << "saved: " << c.saved;
  }
}

TEST_F(SettingsTest, TwoSavesLeaveOneKeyWithTheSecondValue) {
  WriteFileBytes(ini, "; shop\r\n[Settings]\r\nDY=old.csv\r\n");
  WriteCsvPath(ini, "first.csv");
  WriteCsvPath(ini, "second.csv");
  EXPECT_EQ(ReadFileBytes(ini), "; shop\r\n[Settings]\r\nDY=second.csv\r\n");
}

TEST_F(SettingsTest, FailedSaveRaisesWithTheFullPath) {
  const std::string target = (dir / "gone" / "Ayarlar.ini").string();
  try {
    WriteCsvPath(target, "x.csv");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + target);
  }
}

TEST_F(SettingsTest, FileLiesBesideTheExecutableWhateverTheCurrentDirectory) {
  const fs::path exeDir = ThisProgramsDirectory();
  const fs::path oldCwd = fs::current_path();
  for (const fs::path& cwd : {dir, fs::path("/")}) {
    fs::current_path(cwd);
    EXPECT_EQ(SettingsFilePath(), (exeDir / "Ayarlar.ini").string()) << "cwd: " << cwd;
  }
  fs::current_path(oldCwd);
}
