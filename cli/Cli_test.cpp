// Runs the built kelvaro-cli as a user would. Each test copies it into a directory of its own,
// so that its settings file and its program directory (searched first for gonder.bat) are
// the test's own.
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/TestSystem.h"

namespace fs = std::filesystem;

namespace {

const std::string kWorkedExample =
    "WHFA1001\tB1250\tC17\tE5\tF110010000001\tG0997\tH0\tK0\tQ7400\t\r\n"
    "WHFA1001\tB1\tC7\tDELMA AMASYA      \t\r\n";

struct TRun {
  int status;
  std::string out, err;
};

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"bin", "work", "path"}) fs::create_directories(dir / sub);
    fs::copy_file(KELVARO_CLI, Program());
    WriteFileBytes((work / "PLU.CSV").string(), "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n");
  }
  static std::string Quoted(const std::string& s) {
    return kWindows ? '"' + s + '"' : "'" + s + "'";
  }
  fs::path Program() const { return dir / "bin" / (kWindows ? "kelvaro-cli.exe" : "kelvaro-cli"); }

  // Runs kelvaro-cli in work/, with PATH holding only path/ (on Windows also the system's
  // directory, for cmd.exe) and env's assignments ("LC_ALL= LANG=tr_TR.UTF-8") added.
  TRun Run(const std::vector<std::string>& args, const std::string& env = "") const {
    std::string command;
    if (kWindows) {
      command = "cd /d " + Quoted(work.string()) + " && set " +
                Quoted("PATH=" + (dir / "path").string() + ";C:\\windows\\system32");
      for (std::size_t at = 0; at < env.size();) {
        const std::size_t end = std::min(env.find(' ', at), env.size());
        command += " && set " + Quoted(env.substr(at, end - at));
        at = end + 1;
      }
      command += " && " + Quoted(Program().string());
    } else {
      command = "cd " + Quoted(work.string()) + " && PATH=" + Quoted((dir / "path").string()) +
                " " + env + " " + Quoted(Program().string());
    }
    for (const auto& arg : args) command += " " + Quoted(arg);
    command += " >" + Quoted((dir / "out").string()) + " 2>" + Quoted((dir / "err").string());
    // cmd.exe /c drops the first and the last quote of a line that starts with one.
    if (kWindows) command = '"' + command + '"';
    const int status = std::system(command.c_str());
#ifdef _WIN32
    const int exitCode = status;
#else
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return {exitCode, ReadFileBytes((dir / "out").string()), ReadFileBytes((dir / "err").string())};
  }
  // The line a detached script writes, once it is there (generous: a loaded machine is slow).
  static std::string WaitForLine(const fs::path& path) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      if (fs::exists(path) && !(text = ReadFileBytes(path.string())).empty() && text.back() == '\n')
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }
  std::string Pludat() const { return ReadFileBytes((work / "PLUDAT").string()); }

  const TempDir temp;
  const fs::path dir = fs::canonical(temp.Path(""));
  const fs::path work = dir / "work";
};

TEST_F(CliTest, ExportWritesPludatInTheCurrentDirectory) {
  const TRun run = Run({"export", "PLU.CSV"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Pludat(), kWorkedExample);
}

TEST_F(CliTest, FailedExportSaysWhyInOneLineAndKeepsTheOldPludat) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& work)> setUp;
    std::vector<std::string> args;
    std::string err;
  } const cases[] = {
      {"missing list",
       [](const fs::path&) {},
       {"export", "nope.csv"},
       "Cannot open file \"" + (work / "nope.csv").string() + "\". " +
           FaultText(TFault::NoSuchFile)},
      {"unreadable list",
       [](const fs::path& w) { fs::create_directory(w / "list.d"); },
       {"export", "list.d"},
       "Cannot open file \"" + (work / "list.d").string() + "\". " +
           FaultText(TFault::IsADirectory)},
      // Last, as it takes the list away.
      {"no configured list",
       [](const fs::path& w) { fs::remove(w / "PLU.CSV"); },
       {"export"},
       "Dosya bulunamadi..."},
  };
  for (const auto& c : cases) {
    WriteFileBytes((work / "PLUDAT").string(), "old");
    c.setUp(work);
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, "kelvaro-cli: " + c.err + "\n") << c.what;
    EXPECT_EQ(Pludat(), "old") << c.what;
  }
}

TEST_F(CliTest, UnwritablePludatFails) {
  fs::create_directory(work / "PLUDAT");
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvaro-cli: Cannot create file \"" + (work / "PLUDAT").string() + "\". " +
                         FaultText(TFault::IsADirectory) + "\n");
  EXPECT_TRUE(fs::is_directory(work / "PLUDAT"));
}

TEST_F(CliTest, SendStartsTheProgramDirectorysBatchFileInTheCurrentDirectory) {
  WriteFileBytes((dir / "bin" / "gonder.bat").string(),
                 ScriptFor("echo \"bin $(pwd)\" > ran\n", "@echo bin %CD%> ran\r\n"));
  WriteFileBytes((work / "gonder.bat").string(), "echo work > ran\n");
  const TRun run = Run({"export", "--send", "PLU.CSV"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Pludat(), kWorkedExample);
  EXPECT_EQ(WaitForLine(work / "ran"), "bin " + work.string() + (kWindows ? "\r\n" : "\n"));
}

TEST_F(CliTest, SendWithoutBatchFileKeepsPludatAndSaysSo) {
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kelvaro-cli: gonder.bat bulunamadi...\n");
  EXPECT_EQ(Pludat(), kWorkedExample);
}

TEST_F(CliTest, SendWithUnreadableBatchFileSaysItCouldNotStart) {
  WriteFileBytes((work / "gonder.bat").string(), "true\n");
  AllowEveryone(dir);
  AllowEveryone(work);
  const UnreadableFile locked(work / "gonder.bat");
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kelvaro-cli: gonder.bat baslatilamadi...\n");
  EXPECT_EQ(Pludat(), kWorkedExample);
}

TEST_F(CliTest, UsageErrorsWriteNothing) {
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"export", "PLU.CSV", "other.csv"}, "export takes one CSV file"},
      {{"export", "--sned", "PLU.CSV"}, "unknown option '--sned'"},
      {{"config", "set"}, "config set takes one PATH"},
      {{"config", "get"}, "unknown config command 'get'"},
      {{"config", "--file", "x"}, "config --file takes nothing more"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.err, "kelvaro-cli: " + c.problem + "\nTry 'kelvaro-cli --help'.\n");
  }
  EXPECT_FALSE(fs::exists(work / "PLUDAT"));
  EXPECT_FALSE(fs::exists(dir / "bin" / "Ayarlar.ini"));
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
  const TRun run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("kelvaro-cli export [CSV] [--check] [--send]"), std::string::npos);
  EXPECT_NE(run.out.find("Exit status of check: 0 clean; 1 warnings only; 2 errors"),
            std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, ConfiguredListIsFoundFromTheCurrentDirectory) {
  EXPECT_EQ(Run({"config"}).out, "PLU.CSV\n");  // no settings file yet: the default

  fs::create_directory(work / "lists");
  fs::rename(work / "PLU.CSV", work / "lists" / "plu.csv");
  EXPECT_EQ(Run({"config", "set", "lists/plu.csv"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / "bin" / "Ayarlar.ini"));
  EXPECT_EQ(Run({"config"}).out, "lists/plu.csv\n");

  const TRun run = Run({"export"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Pludat(), kWorkedExample);
}

TEST_F(CliTest, UnwritableSettingsFileFails) {
  fs::create_directory(dir / "bin" / "Ayarlar.ini");
  const TRun run = Run({"config", "set", "x.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("kelvaro-cli: Unable to write to", 0), 0u) << run.err;
}

TEST_F(CliTest, ShowPrintsTheGridsColumnsWithTheUsersDecimalSeparator) {
  WriteFileBytes((work / "list.csv").string(),
                 "1,\"ELMA, STARKING\",KG,1001,,1250,1,1\r\n"
                 "2,\xC7\xDDLEK,KG,1002,,abc,1,0\r\n");
#ifdef _WIN32
  // Windows keeps the separator in the user's regional settings.
  std::optional<TRegionalDecimalSeparator> regional(std::in_place, L",");
#endif
  const TRun run = Run({"show", "list.csv"}, "LC_ALL= LC_NUMERIC= LANG=tr_TR.UTF-8");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Sıra No  Adı             Flag  UrunKodu  Fiyatı\n"
            "1        ELMA, STARKING  1     1001      12,50\n"
            "2        ÇİLEK           0     1002      abc\n");
#ifdef _WIN32
  regional.emplace(L".");
#endif
  EXPECT_NE(Run({"show"}, "LC_ALL=C").out.find("1001      12.50\n"), std::string::npos);
}

// The findings themselves are PluCheck_test's; here what a caller sees of them.
TEST_F(CliTest, CheckReportsOnStandardOutputAndSaysHowBadInItsStatus) {
  const struct {
    const char* what;
    std::string csv;
    int status;
    std::string out;
  } cases[] = {
      {"clean", "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n", 0,
       "1 line read, 1 PLU, 0 errors, 0 warnings\n"},
      {"warnings only", "1,KASAR PEYNIRI TAM YAGLI,KG,1001,,1250,1,1\r\n", 1,
       "line 1: warning: name \"KASAR PEYNIRI TAM YAGLI\" is longer than 17 bytes: the scale "
       "gets \"KASAR PEYNIRI TAM\"\n"
       "1 line read, 1 PLU, 0 errors, 1 warning (name longer than 17 bytes: 1)\n"},
      {"errors", "1,ELMA,KG,1001,,1250,1,1\r\n\r\n", 2,
       "line 2: error: blank line: it goes out as an empty PLU\n"
       "2 lines read, 1 PLU, 1 error, 0 warnings (blank line: 1)\n"},
  };
  for (const auto& c : cases) {
    WriteFileBytes((work / "list.csv").string(), c.csv);
    const TRun run = Run({"check", "list.csv"});
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
  EXPECT_EQ(Run({"check"}).status, 0);  // the configured list: PLU.CSV here
}

TEST_F(CliTest, ShowAndCheckFailOnAMissingList) {
  const struct {
    const char* command;
    int status;
  } cases[] = {{"show", 1}, {"check", 2}};
  for (const auto& c : cases) {
    const TRun named = Run({c.command, "none.csv"});
    EXPECT_EQ(named.status, c.status) << c.command;
    EXPECT_EQ(named.out, "") << c.command;
    EXPECT_EQ(named.err.rfind("kelvaro-cli: Cannot open file \"", 0), 0u) << named.err;
    fs::rename(work / "PLU.CSV", work / "away.csv");
    const TRun configured = Run({c.command});
    EXPECT_EQ(configured.status, c.status) << c.command;
    EXPECT_EQ(configured.err, "kelvaro-cli: Dosya bulunamadi...\n");
    fs::rename(work / "away.csv", work / "PLU.CSV");
  }
  EXPECT_EQ(Run({"check", "a.csv", "b.csv"}).status, 2);
}

TEST_F(CliTest, ExportCheckRefusesAListWithErrorsAndKeepsTheOldPludat) {
  WriteFileBytes((dir / "bin" / "gonder.bat").string(), "echo ran > ran\n");
  WriteFileBytes((work / "bad.csv").string(),
                 "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n"
                 "2,ARMUT,KG,1001,,990,1,1\r\n");
  WriteFileBytes((work / "PLUDAT").string(), "old\r\n");
  for (const std::string csv : {"bad.csv", ""}) {
    if (csv.empty()) {
      EXPECT_EQ(Run({"config", "set", "bad.csv"}).status, 0);
    }
    std::vector<std::string> args = {"export", "--check", "--send"};
    if (!csv.empty()) args.push_back(csv);
    const TRun run = Run(args);
    EXPECT_EQ(run.status, 1) << csv;
    EXPECT_EQ(run.out, "") << csv;
    EXPECT_EQ(run.err,
              "line 2: error: product code \"1001\" repeats line 1\n"
              "2 lines read, 1 PLU, 1 error, 0 warnings (repeated product code: 1)\n"
              "kelvaro-cli: the list has errors: PLUDAT is not written\n")
        << csv;
    EXPECT_EQ(Pludat(), "old\r\n") << csv;
  }
  EXPECT_FALSE(fs::exists(work / "ran"));
}

TEST_F(CliTest, ExportCheckWritesWhatExportWritesWhenThereAreNoErrors) {
  const struct {
    const char* what;
    std::string csv;
    std::string err;
  } cases[] = {
      {"clean", "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n2,MUZ,KG,1002,,990,1,0\r\n", ""},
      {"warnings only", "1,,KG,1001,,1250,1,1\r\n",
       "line 1: warning: no name: the scale gets 17 blanks\n"
       "1 line read, 1 PLU, 0 errors, 1 warning (empty name: 1)\n"},
  };
  for (const auto& c : cases) {
    WriteFileBytes((work / "list.csv").string(), c.csv);
    ASSERT_EQ(Run({"export", "list.csv"}).status, 0) << c.what;
    const std::string plain = Pludat();
    fs::remove(work / "PLUDAT");
    const TRun run = Run({"export", "--check", "list.csv"});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(Pludat(), plain) << c.what;
  }
}

}  // namespace

TEST_F(CliTest, SettingsLieBesideTheProgramUnlessItsFolderMayNotBeWritten) {
  SKIP_ON_WINDOWS("a folder's read-only mark does not stop writes, and there is no root to drop");
  // As root the folder's mode stops nothing: the runs are made as nobody then, in folders
  // open to nobody.
  AllowEveryone(dir);
  AllowEveryone(work);
  AllowEveryone(dir / "bin");
  const std::string userEnv = "XDG_CONFIG_HOME=" + Quoted((dir / "config").string());
  {
    WithoutRootRights nobody;
    const TRun beside = Run({"config", "--file"}, userEnv);
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, (dir / "bin" / "Ayarlar.ini").string() + "\n");
  }

  const auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(dir / "bin", writeBits, fs::perm_options::remove);
  {
    WithoutRootRights nobody;
    const fs::path user = dir / "config" / "kelvaro" / "Ayarlar.ini";
    EXPECT_EQ(Run({"config", "--file"}, userEnv).out, user.string() + "\n");
    EXPECT_EQ(Run({"config"}, userEnv).out, "PLU.CSV\n");
    EXPECT_FALSE(fs::exists(dir / "config"));  // nothing is made before the first save
    const TRun set = Run({"config", "set", "shop.csv"}, userEnv);
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(fs::exists(user));
    EXPECT_EQ(Run({"config"}, userEnv).out, "shop.csv\n");
  }
  fs::permissions(dir / "bin", writeBits, fs::perm_options::add);
}
