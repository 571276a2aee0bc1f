/*
 * Checks the settings file from both sides: what is read from and written to a given path, and
 * which folder is chosen to hold it. The reading and writing tests work on a file in a temporary
 * directory. The folder tests call ChooseSettingsFolder with given inputs, or change the
 * environment and the current directory and ask UserSettingsFolder or SettingsFilePath. Both of
 * these belong to the whole process, so a test puts back what it changed before the next one runs.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/classes/FileStream.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/Environment.h"
#include "platform/sysutils/TestSystem.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/sysutils/TestSystem.h"

namespace fs = std::filesystem;

namespace {

// Names a settings file in a temporary directory without creating it, so a test that writes
// nothing first sees a missing file. The member files comes first because dir and ini are
// initialised from it.
class SettingsTest : public testing::Test {
 protected:
  const TempDir files;
  const fs::path dir = files.Dir();
  const std::string ini = files.Path("Ayarlar.ini");
};

}  // namespace

TEST_F(SettingsTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(ReadCsvPath(ini), "PLU.CSV");
  // In turn: an empty file, a file without the section, and one whose section lacks the key (DX is
  // not DY).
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
  // The cases share one file, so each save after the first also replaces a value that is already
  // there.
  for (const auto& c : cases) {
    WriteCsvPath(ini, c.saved);
    EXPECT_EQ(ReadCsvPath(ini), c.read) << "saved: " << c.saved;
  }
}

TEST_F(SettingsTest, TwoSavesLeaveOneKeyWithTheSecondValue) {
  WriteFileBytes(ini, "; shop\r\n[Settings]\r\nDY=old.csv\r\n");
  WriteCsvPath(ini, "first.csv");
  WriteCsvPath(ini, "second.csv");
  // The comment line and the section stay where they were; only the value of DY changes.
  EXPECT_EQ(ReadFileBytes(ini), "; shop\r\n[Settings]\r\nDY=second.csv\r\n");
}

// Kodlama: missing or empty is the list's bytes; a value it does not know is an error that
// names the file, never the bytes in its place; saving it keeps DY.
TEST_F(SettingsTest, TheEncodingIsBytesUnlessKodlamaNamesWindows1254) {
  // No file has been written yet: this is the missing file.
  EXPECT_EQ(ReadEncoding(ini), TTextEncoding::Bytes);
  struct Case {
    std::string file;
    std::optional<TTextEncoding> read;  // none: an error
  } cases[] = {
      {"[Settings]\r\nDY=x.csv\r\n", TTextEncoding::Bytes},
      {"[Settings]\r\nKodlama=\r\n", TTextEncoding::Bytes},
      {"[Settings]\r\nKodlama=bytes\r\n", TTextEncoding::Bytes},
      {"[Settings]\r\nkodlama = Windows-1254\r\n", TTextEncoding::Windows1254},
      {"[Other]\r\nKodlama=windows-1254\r\n", TTextEncoding::Bytes},
      {"[Settings]\r\nKodlama=utf-8\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    WriteFileBytes(ini, c.file);
    if (c.read) {
      EXPECT_EQ(ReadEncoding(ini), *c.read) << "file: " << c.file;
      continue;
    }
    try {
      ReadEncoding(ini);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for file: " << c.file;
    } catch (const ESettingsValueError& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown Kodlama \"utf-8\" in " + ExpandFileName(ini) +
                                           ": it takes bytes or windows-1254");
    }
  }
  WriteFileBytes(ini, "[Settings]\r\nDY=C:\\PLU\\LISTE.CSV\r\n");
  WriteEncoding(ini, TTextEncoding::Windows1254);
  // The new key joins the section that is there, after DY, instead of opening a second one.
  EXPECT_EQ(ReadFileBytes(ini), "[Settings]\r\nDY=C:\\PLU\\LISTE.CSV\r\nKodlama=windows-1254\r\n");
  EXPECT_EQ(ReadEncoding(ini), TTextEncoding::Windows1254);
  WriteEncoding(ini, TTextEncoding::Bytes);
  EXPECT_EQ(ReadEncoding(ini), TTextEncoding::Bytes);
  EXPECT_EQ(ReadCsvPath(ini), "C:\\PLU\\LISTE.CSV");
}

TEST_F(SettingsTest, FailedSaveRaisesWithTheFullPath) {
  // The folder "gone" does not exist, and WriteKey makes a missing folder only when it is the
  // user's settings folder, so the write itself must fail.
  const std::string target = (dir / "gone" / "Ayarlar.ini").string();
  try {
    WriteCsvPath(target, "x.csv");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to write to " + target + ": " + FaultText(TFault::NoSuchFolder));
  }
}

// Holds while the test program's own folder has no install mark and can be written or already
// holds a settings file; otherwise ChooseSettingsFolder would answer with the user's folder.
TEST_F(SettingsTest, FileLiesBesideTheExecutableWhateverTheCurrentDirectory) {
  const fs::path exeDir = ThisProgramsDirectory();
  const fs::path oldCwd = fs::current_path();
  for (const fs::path& cwd : {dir, fs::path("/")}) {
    fs::current_path(cwd);
    EXPECT_EQ(SettingsFilePath(), (exeDir / "Ayarlar.ini").string()) << "cwd: " << cwd;
  }
  // The current directory is shared by the tests of this process, and the loop left it at "/".
  fs::current_path(oldCwd);
}

namespace {

// Sets (or, for nullopt, removes) an environment variable while it lives.
class TEnvironmentValue {
 public:
  TEnvironmentValue(const char* name, const std::optional<std::string>& value) : FName(name) {
    // Copies the old value before Set runs, since changing the environment may invalidate the
    // pointer from getenv. A variable that was not set leaves FOld empty, so the destructor
    // removes it again instead of setting it to "".
    if (const char* old = std::getenv(name)) FOld = old;
    Set(value);
  }
  ~TEnvironmentValue() { Set(FOld); }
  // A copy would restore the variable a second time, possibly over a newer value.
  TEnvironmentValue(const TEnvironmentValue&) = delete;
  TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

 private:
  void Set(const std::optional<std::string>& value) const {
    value ? SetEnv(FName, *value) : UnsetEnv(FName);
  }
  // Holds the pointer, not the text: the name must outlive the object, as literals and constants
  // do.
  const char* const FName;
  std::optional<std::string> FOld;
};

// The variable that names the user's configuration folder, and the settings folder's name in it.
const char* const kConfigVariable = kWindows ? "APPDATA" : "XDG_CONFIG_HOME";
const char* const kSettingsFolderName = kWindows ? "Kelvaro" : "kelvaro";

// Fixed answers for mayWrite, so the cases below need no real folder rights.
bool Writable(const std::string&) { return true; }
bool ReadOnly(const std::string&) { return false; }

}  // namespace

TEST_F(SettingsTest, TheProgramFolderKeepsTheSettingsWhenTheFileIsThereOrItMayBeWritten) {
  // Needs its closing slash, because ChooseSettingsFolder appends the file names directly.
  const std::string program = dir.string() + "/";
  const std::string user = "/home/operator/.config/kelvaro/";
  const std::string mark = files.Path(kInstallMarkFileName);
  struct Case {
    bool installed;  // the setup's mark lies beside the program
    bool fileThere;
    // A plain function pointer, because the failure message compares it with Writable, which a
    // std::function does not allow.
    bool (*mayWrite)(const std::string&);
    std::string chosen;
  } const cases[] = {
      {false, false, Writable, program},  // a program unpacked into a folder of its own
      {false, true, Writable, program},
      {false, true, ReadOnly, program},  // put there for every user: read, though not writable
      {false, false, ReadOnly, user},    // an installed program
      // Installed by the setup: the user's folder however the program was started, and even
      // where a portable copy's settings were left beside it.
      {true, false, ReadOnly, user},
      {true, false, Writable, user},
      {true, true, Writable, user},
      {true, true, ReadOnly, user},
  };
  for (const auto& c : cases) {
    // Clears what the case before left; removing a file that is not there is no error.
    std::filesystem::remove(ini);
    std::filesystem::remove(mark);
    if (c.fileThere) WriteFileBytes(ini, "[Settings]\r\nDY=shop.csv\r\n");
    if (c.installed) WriteFileBytes(mark, "");
    EXPECT_EQ(ChooseSettingsFolder(program, user, c.mayWrite), c.chosen)
        << "installed: " << c.installed << ", file there: " << c.fileThere
        << ", may write: " << (c.mayWrite == Writable);
  }
  // With the mark still here, the check below would pass for the wrong reason: an empty folder
  // name plus the mark's name would find it in the current directory, and the user's folder would
  // be chosen because of it.
  std::filesystem::remove(mark);
  // No program folder known: a settings file in the current directory does not count.
  const fs::path oldCwd = fs::current_path();
  fs::current_path(dir);
  WriteFileBytes(ini, "[Settings]\r\nDY=shop.csv\r\n");
  EXPECT_EQ(ChooseSettingsFolder("", user, Writable), user);
  fs::current_path(oldCwd);
}

TEST_F(SettingsTest, AFolderThatMayNotBeWrittenSendsTheSettingsToTheUsersFolder) {
  SKIP_ON_WINDOWS("a folder's read-only mark does not stop writes, and there is no root to drop");
  // As root the permission bits stop nothing: the check runs as nobody then.
  const std::string program = dir.string() + "/";
  const std::string user = "/home/operator/.config/kelvaro/";
  // Lets the unprivileged user of the blocks below into the folder, so that the first check finds
  // it writable.
  AllowEveryone(dir);
  {
    // Lives only for its block: the rights of the folder are changed between the blocks with the
    // test's own rights again.
    WithoutRootRights nobody;
    EXPECT_EQ(ChooseSettingsFolder(program, user, DirectoryIsWritable), program);
  }
  fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    WithoutRootRights nobody;
    // No settings file lies in the folder, so the answer rests on DirectoryIsWritable alone.
    EXPECT_EQ(ChooseSettingsFolder(program, user, DirectoryIsWritable), user);
  }
  // Files cannot be removed from a folder without write permission, so the owner gets it back
  // before the fixture ends.
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(SettingsTest, TheUsersFolderFollowsXdgConfigHome) {
  if (kWindows) GTEST_SKIP() << "Windows keeps it in %APPDATA% (the next test)";
  struct Case {
    // A case may leave xdg unset but must give home, which the failure message dereferences.
    std::optional<std::string> xdg, home;
    std::string folder;
  } const cases[] = {
      {"/srv/cfg", "/home/op", "/srv/cfg/kelvaro/"},
      {"/srv/cfg//", "/home/op", "/srv/cfg/kelvaro/"},
      {std::nullopt, "/home/op", "/home/op/.config/kelvaro/"},
      {"", "/home/op/", "/home/op/.config/kelvaro/"},
      {"relative/cfg", "/home/op", "/home/op/.config/kelvaro/"},  // ignored, as it must be
  };
  for (const auto& c : cases) {
    // Both variables get their old values back at the end of each round, before the next case sets
    // them.
    TEnvironmentValue xdg("XDG_CONFIG_HOME", c.xdg);
    TEnvironmentValue home("HOME", c.home);
    EXPECT_EQ(UserSettingsFolder(), c.folder)
        << "XDG_CONFIG_HOME: " << c.xdg.value_or("(unset)") << ", HOME: " << *c.home;
  }
}

TEST_F(SettingsTest, OnWindowsTheUsersFolderIsKelvaroInAppData) {
  if (!kWindows) GTEST_SKIP() << "POSIX systems follow XDG_CONFIG_HOME (the test before)";
  struct Case {
    std::optional<std::string> appData;
    std::string folder;  // "" for the one that the system names
  } const cases[] = {
      {"C:\\users\\op\\AppData\\Roaming", "C:\\users\\op\\AppData\\Roaming\\Kelvaro\\"},
      {"D:\\cfg\\", "D:\\cfg\\Kelvaro\\"},
      {"\\\\server\\cfg", "\\\\server\\cfg\\Kelvaro\\"},
      {"relative\\cfg", ""},  // ignored, as on POSIX systems
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    TEnvironmentValue appData("APPDATA", c.appData);
    const std::string folder = UserSettingsFolder();
    // Where the system names the folder, the path depends on the account that runs the test, so
    // only its form is checked: absolute, ending in the program's folder, and without the relative
    // value that was to be ignored.
    if (!c.folder.empty()) {
      EXPECT_EQ(folder, c.folder) << c.appData.value_or("(unset)");
    } else {
      EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
      EXPECT_TRUE(folder.ends_with("\\Kelvaro\\")) << folder;
      EXPECT_EQ(folder.find("relative"), std::string::npos) << folder;
    }
  }
}

TEST_F(SettingsTest, FirstSaveInTheUsersFolderCreatesItForTheUserAlone) {
  TEnvironmentValue config(kConfigVariable, (dir / "home" / ".config").string());
  const std::string target = UserSettingsFolder() + "Ayarlar.ini";
  // An assertion that ends the test: if the variable had no effect, the save below would write
  // into the real settings of whoever runs it.
  ASSERT_EQ(target, (dir / "home" / ".config" / kSettingsFolderName / "Ayarlar.ini").string());
  EXPECT_EQ(ReadCsvPath(target), "PLU.CSV");  // reading creates nothing
  EXPECT_FALSE(fs::exists(dir / "home"));

  // WriteKey compares the file's folder with UserSettingsFolder() at the time of the call, so the
  // variable must still be set here for the missing folders to be made.
  WriteCsvPath(target, "/srv/shop/PLU.CSV");
  EXPECT_EQ(ReadCsvPath(target), "/srv/shop/PLU.CSV");
  if (!kWindows) {  // whose folders take their rights from their parent
    struct stat st {};
    ASSERT_EQ(::stat(UserSettingsFolder().c_str(), &st), 0);
    // The mask keeps the rights of group and others: 0700 gives 0, while 0755 would give 0055 and
    // fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << std::oct << st.st_mode;
  }
}

TEST_F(SettingsTest, AUsersFolderThatCannotBeMadeFailsTheSave) {
  // A plain file takes the place of the configuration folder, so no folder can be made below it.
  WriteFileBytes((dir / "config").string(), "a file, not a folder");
  TEnvironmentValue config(kConfigVariable, (dir / "config").string());
  const std::string target = UserSettingsFolder() + "Ayarlar.ini";
  try {
    // The failure to make the folder does not surface by itself; the write after it raises the
    // error, which therefore names the settings file.
    WriteCsvPath(target, "x.csv");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    // The system's reason follows (a file stands where a folder should be).
    EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + target + ": ", 0), 0u)
        << e.what();
  }
}
