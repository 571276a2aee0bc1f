// Runs the built kelvaro-cli as a user would. Each test copies it into a directory of its own,
// so that its settings file and its program directory (searched first for gonder.bat) are
// the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/classes/FileStream.h"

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
    dir =
        fs::temp_directory_path() / ("kelvaro_cli_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    for (const char* sub : {"bin", "work", "path"}) fs::create_directories(dir / sub);
    dir = fs::canonical(dir);
    work = dir / "work";
    fs::copy_file(KELVARO_CLI, dir / "bin" / "kelvaro-cli");
    WriteFileBytes((work / "PLU.CSV").string(), "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

  // Runs kelvaro-cli in work/, with PATH holding only path/.
  TRun Run(const std::vector<std::string>& args) const {
    std::string command = "cd " + Quoted(work.string()) +
                          " && PATH=" + Quoted((dir / "path").string()) + " " +
                          Quoted((dir / "bin" / "kelvaro-cli").string());
    for (const auto& arg : args) command += " " + Quoted(arg);
    command += " >" + Quoted((dir / "out").string()) + " 2>" + Quoted((dir / "err").string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes((dir / "out").string()),
            ReadFileBytes((dir / "err").string())};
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

  fs::path dir, work;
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
       "Cannot open file \"" + (work / "nope.csv").string() + "\". No such file or directory"},
      {"unreadable list",
       [](const fs::path& w) { fs::create_directory(w / "list.d"); },
       {"export", "list.d"},
       "Cannot open file \"" + (work / "list.d").string() + "\". Is a directory"},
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
  EXPECT_EQ(run.err, "kelvaro-cli: Cannot create file \"" + (work / "PLUDAT").string() +
                         "\". Is a directory\n");
  EXPECT_TRUE(fs::is_directory(work / "PLUDAT"));
}

TEST_F(CliTest, SendStartsTheProgramDirectorysBatchFileInTheCurrentDirectory) {
  WriteFileBytes((dir / "bin" / "gonder.bat").string(), "echo \"bin $(pwd)\" > ran\n");
  WriteFileBytes((work / "gonder.bat").string(), "echo work > ran\n");
  const TRun run = Run({"export", "--send", "PLU.CSV"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Pludat(), kWorkedExample);
  EXPECT_EQ(WaitForLine(work / "ran"), "bin " + work.string() + "\n");
}

TEST_F(CliTest, SendWithoutBatchFileKeepsPludatAndSaysSo) {
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kelvaro-cli: gonder.bat bulunamadi...\n");
  EXPECT_EQ(Pludat(), kWorkedExample);
}

TEST_F(CliTest, SendWithUnreadableBatchFileSaysItCouldNotStart) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteFileBytes((work / "gonder.bat").string(), "true\n");
  fs::permissions(work / "gonder.bat", fs::perms::none);
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kelvaro-cli: gonder.bat baslatilamadi...\n");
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
  EXPECT_NE(run.out.find("kelvaro-cli export [CSV] [--send]"), std::string::npos);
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

TEST_F(CliTest, ShowPrintsTheListAsTheWindowShowsIt) {
  WriteFileBytes((work / "list.csv").string(),
                 "1,\"ELMA, STARKING\",KG,1001,,1250,1,1\r\n"
                 "2,MUZ,KG,1002,,abc,1,0\r\n"
                 "3,\xC7\xDDLEK,KG,1003,,5,1\r\n");
  const TRun run = Run({"show", "list.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "1\tELMA, STARKING\t1\t1001\t12.50\n"
            "2\tMUZ\t0\t1002\tabc\n"
            "3\t\xC7\xDDLEK\t\t1003\t0.05\n");
}

TEST_F(CliTest, CheckReportsWhatTheScalesWouldGetWrong) {
  WriteFileBytes((work / "list.csv").string(),
                 "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n"
                 "2,KASAR PEYNIRI TAM YAGLI,KG,1002,,18990,1,1\r\n"
                 "3,MUZ,KG,,,12.5,1,1\r\n"
                 "4,ARMUT,KG,1001,,,1,1\r\n");
  const TRun run = Run({"check", "list.csv"});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out,
            "record 2: name \"KASAR PEYNIRI TAM YAGLI\" is cut to \"KASAR PEYNIRI TAM\"\n"
            "record 3: no product code\n"
            "record 3: price \"12.5\" is not a whole number of kurus\n"
            "record 4: product code 1001 is also in record 1\n"
            "record 4: no price\n"
            "4 records, 5 findings\n");

  const TRun clean = Run({"check"});  // the configured list: PLU.CSV here
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "1 records, 0 findings\n");
}

TEST_F(CliTest, ShowAndCheckFailOnAMissingList) {
  for (const char* command : {"show", "check"}) {
    const TRun named = Run({command, "none.csv"});
    EXPECT_EQ(named.status, 1) << command;
    EXPECT_EQ(named.err.rfind("kelvaro-cli: Cannot open file \"", 0), 0u) << named.err;
    fs::remove(work / "PLU.CSV");
    const TRun configured = Run({command});
    EXPECT_EQ(configured.status, 1) << command;
    EXPECT_EQ(configured.err, "kelvaro-cli: Dosya bulunamadi...\n");
    WriteFileBytes((work / "PLU.CSV").string(), "1,A,KG,1,,1,1,1\r\n");
  }
}

}  // namespace
