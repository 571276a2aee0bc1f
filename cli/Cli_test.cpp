// Runs the built kelvaro-cli as a user would. Each test copies it into a directory of its own,
// so that its settings file and its program directory (searched first for gonder.bat) are
// the test's own.
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/launch/LaunchLock.h"
#include "platform/sysutils/Console.h"
#include "platform/sysutils/Sha256.h"
#include "platform/sysutils/TestSystem.h"
#include "plu/PluSend.h"
#include "plu/SendJournal.h"
#include "plu/Texts.h"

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
  // directory, for cmd.exe), in English (LC_ALL=C, as a script that reads its text sets it,
  // whatever the locale the suite runs under) and env's assignments after that ("LC_ALL=
  // LANG=tr_TR.UTF-8") added; its
  // standard input comes through a pipe from the file input of work/ ("PLU.CSV"), else it is
  // empty; its standard output goes to output when given.
  TRun Run(const std::vector<std::string>& args, const std::string& env = "",
           const std::string& input = "", const std::string& output = "") const {
    const std::string assignments = "LC_ALL=C " + env;
    std::string command;
    if (kWindows) {
      command = "cd /d " + Quoted(work.string()) + " && set " +
                Quoted("PATH=" + (dir / "path").string() + ";C:\\windows\\system32");
      for (std::size_t at = 0; at < assignments.size();) {
        const std::size_t end = std::min(assignments.find(' ', at), assignments.size());
        if (end > at) command += " && set " + Quoted(assignments.substr(at, end - at));
        at = end + 1;
      }
      command += " && " + (input.empty() ? "" : "type " + Quoted(input) + " | ") +
                 Quoted(Program().string());
    } else {
      command = "cd " + Quoted(work.string()) + " && " +
                (input.empty() ? "" : "cat " + Quoted(input) + " | ") +
                "PATH=" + Quoted((dir / "path").string()) + " " + assignments + " " +
                Quoted(Program().string());
    }
    for (const auto& arg : args) command += " " + Quoted(arg);
    if (input.empty()) command += kWindows ? " <NUL" : " </dev/null";
    command += " >" + (output.empty() ? Quoted((dir / "out").string()) : output) + " 2>" +
               Quoted((dir / "err").string());
    // cmd.exe /c drops the first and the last quote of a line that starts with one.
    if (kWindows) command = '"' + command + '"';
    fs::remove(dir / "out");
    errno = 0;
    const int status = std::system(command.c_str());
    // A shell that could not be started at all says why, in place of the program's stderr.
    const std::string notStarted =
        status == -1 ? std::string("the shell did not start: ") + std::strerror(errno) : "";
#ifdef _WIN32
    const int exitCode = status;
#else
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return {exitCode, fs::exists(dir / "out") ? ReadFileBytes((dir / "out").string()) : "",
            notStarted.empty() && fs::exists(dir / "err") ? ReadFileBytes((dir / "err").string())
                                                          : notStarted};
  }
  // The line a detached script writes, once it is there (generous: a loaded machine is slow).
  static std::string WaitForLine(const fs::path& path) {
    std::string text;
    for (int i = 0; i < 1200; ++i) {
      if (fs::exists(path) && !(text = ReadFileBytes(path.string())).empty() && text.back() == '\n')
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }
  // text as a regular expression that matches it alone (a Windows path has backslashes).
  static std::string RegexQuoted(const std::string& text) {
    std::string quoted;
    for (const char c : text) {
      if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) quoted += '\\';
      quoted += c;
    }
    return quoted;
  }
  // Output of a batch file, its line ends as on Linux (cmd.exe's echo ends lines with CR LF).
  static std::string WithoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  std::string Pludat() const { return ReadFileBytes((work / "PLUDAT").string()); }
  // The send journal beside the settings file, which lies beside the program here.
  TSendJournal Journal() const { return TSendJournal((dir / "bin").string()); }
  void WriteGonderBat(const std::string& body) const {
    WriteFileBytes((work / "gonder.bat").string(), body);
  }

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

// Whichever command reads it, a list that cannot be read gives one line and status 4, and
// nothing is written; a device or an oversized file is refused before it is read.
TEST_F(CliTest, AListThatCannotBeReadFailsWithItsReasonAndKeepsTheOldPludat) {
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
      {"a directory",
       [](const fs::path& w) { fs::create_directory(w / "list.d"); },
       {"show", "list.d"},
       "Cannot open file \"" + (work / "list.d").string() + "\". " +
           FaultText(TFault::IsADirectory)},
      {"a device that never ends",
       [](const fs::path&) {},
       {"check", "/dev/zero"},
       "\"/dev/zero\" is a device, not a list file"},
      // Sparse: it takes no room on the disk.
      {"larger than the limit",
       [](const fs::path& w) {
         WriteFileBytes((w / "big.csv").string(), "");
         fs::resize_file(w / "big.csv", (std::uintmax_t{512} << 20) + 1);
       },
       {"export", "--check", "big.csv"},
       "\"" + (work / "big.csv").string() + "\" is larger than 512 MiB: no PLU list is that large"},
      // Last, as it takes the list away.
      {"no configured list",
       [](const fs::path& w) { fs::remove(w / "PLU.CSV"); },
       {"export"},
       "Dosya bulunamadi... (the configured list \"PLU.CSV\"; see kelvaro-cli config)"},
  };
  for (const auto& c : cases) {
    if (kWindows && c.args.back() == "/dev/zero") continue;  // Windows has no such device
    WriteFileBytes((work / "PLUDAT").string(), "old");
    c.setUp(work);
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, 4) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, ErrorStreamText("kelvaro-cli: " + c.err + "\n")) << c.what;
    EXPECT_EQ(Pludat(), "old") << c.what;
  }
}

TEST_F(CliTest, UnwritablePludatFails) {
  fs::create_directory(work / "PLUDAT");
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err,
            ErrorStreamText("kelvaro-cli: Cannot create file \"" + (work / "PLUDAT").string() +
                            "\". " + FaultText(TFault::IsADirectory) + "\n"));
  EXPECT_TRUE(fs::is_directory(work / "PLUDAT"));
}

// A report that did not reach its reader is a failure, whatever it said.
TEST_F(CliTest, AnOutputThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show", "PLU.CSV"},
                                               {"check"},
                                               {"config", "--file"},
                                               {"--version"},
                                               {"check", "--help"}}) {
    const TRun run = Run(args, "", "", "/dev/full");
    EXPECT_EQ(run.status, 5) << args[0];
    EXPECT_EQ(run.err, "kelvaro-cli: the output cannot be written: " + FaultText(TFault::NoSpace) + "\n")
        << args[0];
  }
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
  AllowEveryone(dir / "bin");  // the settings, and the send journal, stay beside the program
  const UnreadableFile locked(work / "gonder.bat");
  const TRun run = Run({"export", "PLU.CSV", "--send"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kelvaro-cli: gonder.bat baslatilamadi...\n");
  EXPECT_EQ(Pludat(), kWorkedExample);
}

// Every command refuses what it does not know, with status 6 and nothing read or written: an
// option is never taken for a file's name.
TEST_F(CliTest, UsageErrorsWriteNothing) {
  WriteFileBytes((dir / "bin" / "gonder.bat").string(), "echo ran > ran\n");
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"export", "PLU.CSV", "other.csv"}, "export takes one CSV file"},
      {{"export", "--sned", "PLU.CSV"}, "unknown option '--sned'"},
      {{"export", "--send", "--limit", "3", "PLU.CSV"},
       "--errors-only and --limit go with --check"},
      {{"export", "--errors-only", "--send"}, "--errors-only and --limit go with --check"},
      {{"show", "--bogus"}, "unknown option '--bogus'"},
      {{"show", "--limit", "3", "PLU.CSV"}, "unknown option '--limit'"},
      {{"show", "-", "PLU.CSV"}, "show takes one CSV file"},
      {{"check", "-x", "PLU.CSV"}, "unknown option '-x'"},
      {{"check", "a.csv", "b.csv"}, "check takes one CSV file"},
      {{"check", "--limit"}, "--limit takes a number"},
      {{"check", "--limit", "many"}, "--limit takes a whole number, not 'many'"},
      {{"check", "--limit=-1"}, "--limit takes a whole number, not '-1'"},
      {{"check", "--limit=99999999999"}, "--limit takes a whole number, not '99999999999'"},
      {{"config", "set"}, "config set takes one PATH"},
      {{"config", "set", "--force", "x.csv"}, "unknown option '--force'"},
      {{"config", "get"}, "unknown config command 'get'"},
      {{"config", "--file", "x"}, "config --file takes nothing more"},
      {{"help", "frobnicate"},
       "help takes one command: export, show, check, diff, history or config"},
      {{"export", "--wait", "PLU.CSV"}, "--wait goes with --send"},
      {{"diff", "a.csv", "b.csv"}, "diff takes one CSV file"},
      {{"diff", "--limit", "3"}, "unknown option '--limit'"},
      {{"history", "PLU.CSV"}, "history takes no file: -n N at most"},
      {{"history", "-n"}, "-n takes a number"},
      {{"history", "-n", "ten"}, "-n takes a whole number, not 'ten'"},
      {{"history", "-n-1"}, "-n takes a whole number, not '-1'"},
      {{"history", "--tsv"}, "unknown option '--tsv'"},
      {{"--version", "now"}, "--version takes nothing more"},
      {{"export", "--encoding"}, "--encoding takes a NAME"},
      {{"export", "--encoding", "utf-8"}, "--encoding takes bytes or windows-1254, not 'utf-8'"},
      {{"check", "--encoding=cp1254"}, "--encoding takes bytes or windows-1254, not 'cp1254'"},
      {{"show", "--encoding", "bytes"}, "unknown option '--encoding'"},
      {{"config", "encoding", "utf-8"}, "config encoding takes bytes or windows-1254, not 'utf-8'"},
      {{"config", "encoding", "bytes", "x"}, "config encoding takes bytes or windows-1254"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, 6) << c.problem;
    EXPECT_EQ(run.out, "") << c.problem;
    EXPECT_EQ(run.err, "kelvaro-cli: " + c.problem + "\nTry 'kelvaro-cli --help'.\n");
  }
  EXPECT_FALSE(fs::exists(work / "PLUDAT"));
  EXPECT_FALSE(fs::exists(dir / "bin" / "Ayarlar.ini"));
  EXPECT_FALSE(fs::exists(dir / "bin" / "Gonderim.log"));
  EXPECT_FALSE(fs::exists(work / "ran"));
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  const struct {
    std::vector<std::string> args;
    std::string firstLine;
  } cases[] = {
      {{"--help"}, "Usage: kelvaro-cli export [CSV] [--check] [--send [--wait]] [--encoding NAME]"},
      {{"-h"}, "Usage: kelvaro-cli export [CSV] [--check] [--send [--wait]] [--encoding NAME]"},
      {{"help"}, "Usage: kelvaro-cli export [CSV] [--check] [--send [--wait]] [--encoding NAME]"},
      {{"export", "PLU.CSV", "--help"},
       "Usage: kelvaro-cli export [CSV] [--check] [--send [--wait]] [--encoding NAME]"},
      {{"diff", "--help"}, "Usage: kelvaro-cli diff [CSV] [--tsv] [--encoding NAME]"},
      {{"help", "history"}, "Usage: kelvaro-cli history [-n N]"},
      {{"show", "-h"}, "Usage: kelvaro-cli show [CSV]"},
      {{"check", "--help"},
       "Usage: kelvaro-cli check [CSV] [--errors-only] [--limit N] [--encoding NAME]"},
      {{"help", "check"},
       "Usage: kelvaro-cli check [CSV] [--errors-only] [--limit N] [--encoding NAME]"},
      {{"config", "set", "x.csv", "--help"},
       "Usage: kelvaro-cli config [set PATH | encoding [NAME] | --file]"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, 0) << c.firstLine;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.firstLine);
    // Every help gives the table of exit statuses.
    EXPECT_NE(run.out.find("  6  usage error"), std::string::npos) << c.firstLine;
    EXPECT_NE(run.out.find("  7  export --send --wait"), std::string::npos) << c.firstLine;
    EXPECT_EQ(run.err, "") << c.firstLine;
  }
  EXPECT_FALSE(fs::exists(work / "PLUDAT"));
  EXPECT_FALSE(fs::exists(dir / "bin" / "Ayarlar.ini"));
  for (const char* option : {"--version", "-V"}) {
    const TRun run = Run({option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out, std::string("kelvaro-cli ") + KELVARO_VERSION + "\n") << option;
  }
}

// A list saved as UTF-8 reaches the scales in Windows-1254 when asked, by the option or by the
// setting, which export, check and diff all follow; without either PLUDAT keeps the list's
// bytes. A setting that names no known encoding is an error, never the bytes.
TEST_F(CliTest, Windows1254IsAskedForByTheOptionOrBySettingKodlama) {
  WriteFileBytes((work / "PLU.CSV").string(),
                 "1,KA\xC5\x9E"
                 "AR PEYN\xC4\xB0R\xC4\xB0 TAM,KG,1001,,1250,1,1\r\n");
  const std::string bytesLine =
      "WHFA1001\tB1\tC7\tDKA\xC5\x9E"
      "AR PEYN\xC4\xB0R\xC4\xB0 \t\r\n";
  const std::string windows1254Line =
      "WHFA1001\tB1\tC7\tDKA\xDE"
      "AR PEYN\xDDR\xDD TAM\t\r\n";
  const auto nameLine = [&] {
    const std::string pludat = Pludat();
    return pludat.substr(pludat.find("\r\n") + 2);
  };
  ASSERT_EQ(Run({"export"}).status, 0);
  EXPECT_EQ(nameLine(), bytesLine);
  TRun check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("kelvaro-cli config encoding windows-1254"), std::string::npos)
      << check.out;

  ASSERT_EQ(Run({"export", "--encoding", "windows-1254"}).status, 0);
  EXPECT_EQ(nameLine(), windows1254Line);
  EXPECT_EQ(Run({"check", "--encoding=windows-1254"}).status, 0);  // 17 bytes, single-byte
  EXPECT_FALSE(fs::exists(dir / "bin" / "Ayarlar.ini"));           // the option stores nothing

  EXPECT_EQ(Run({"config", "encoding"}).out, "bytes\n");
  ASSERT_EQ(Run({"config", "encoding", "windows-1254"}).status, 0);
  EXPECT_EQ(Run({"config", "encoding"}).out, "windows-1254\n");
  EXPECT_EQ(Run({"config"}).out, "PLU.CSV\n");
  ASSERT_EQ(Run({"export"}).status, 0);
  EXPECT_EQ(nameLine(), windows1254Line);
  EXPECT_EQ(Run({"check"}).status, 0);
  ASSERT_EQ(Run({"export", "--encoding", "bytes"}).status, 0);  // the option wins
  EXPECT_EQ(nameLine(), bytesLine);
  // diff makes the list's PLUDAT as export would: against nothing, the converted name.
  const TRun diff = Run({"diff", "--tsv"});
  EXPECT_EQ(diff.out,
            "added\t1001\t\tKA\xDE"
            "AR PEYN\xDDR\xDD TAM\n");
  EXPECT_EQ(Run({"diff", "--tsv", "--encoding", "bytes"}).out,
            "added\t1001\t\tKA\xC5\x9E"
            "AR PEYN\xC4\xB0R\xC4\xB0\n");

  WriteFileBytes((dir / "bin" / "Ayarlar.ini").string(), "[Settings]\r\nKodlama=utf-8\r\n");
  const std::string old = Pludat();
  for (const char* command : {"export", "check", "diff"}) {
    const TRun run = Run({command});
    EXPECT_EQ(run.status, 4) << command;
    EXPECT_NE(run.err.find("Unknown Kodlama \"utf-8\" in "), std::string::npos) << run.err;
  }
  EXPECT_EQ(Pludat(), old);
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
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, ErrorStreamText("kelvaro-cli: Unable to write to " +
                                     (dir / "bin" / "Ayarlar.ini").string() + ": " +
                                     FaultText(TFault::IsADirectory) + "\n"));
}

// Settings that are there but cannot be read must not quietly give the default list: the
// command says which file and why, and exports nothing. A missing file still gives "PLU.CSV".
TEST_F(CliTest, SettingsThatCannotBeReadAreAnErrorNotTheDefault) {
  const fs::path ini = dir / "bin" / "Ayarlar.ini";
  ASSERT_EQ(Run({"config", "set", "shop/REAL.CSV"}).status, 0);
  const std::string named = "kelvaro-cli: Cannot open file \"" + ini.string() + "\". ";
  const auto expectRefused = [&](const std::string& what, const std::string& reason) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export"}, {"config"}, {"check"}}) {
      const TRun run = Run(args);
      EXPECT_EQ(run.status, 4) << what << ", " << args[0];
      EXPECT_EQ(run.err, ErrorStreamText(named + reason + "\n")) << what << ", " << args[0];
      EXPECT_EQ(run.out, "") << what << ", " << args[0];
    }
    EXPECT_FALSE(fs::exists(work / "PLUDAT")) << what;
  };

  // Unreadable for the account that runs: as root the runs are made as nobody.
  {
#ifdef _WIN32
    const UnreadableFile locked(ini);  // held without sharing: Windows's way to shut readers out
    expectRefused("a file held without sharing", SysErrorMessage(ERROR_SHARING_VIOLATION));
#else
    fs::permissions(ini, fs::perms::none);
    fs::remove(dir / "err");  // the run's error file, made anew by the account that runs
    AllowEveryone(dir);
    AllowEveryone(work);
    AllowEveryone(dir / "bin");
    const WithoutRootRights nobody;
    expectRefused("a file the account may not read", FaultText(TFault::AccessDenied));
#endif
  }
  fs::remove(ini);
  fs::create_directory(ini);
  expectRefused("a folder", FaultText(TFault::IsADirectory));
  fs::remove(ini);
#ifndef _WIN32
  // Neither waits for ever nor reads without end.
  ASSERT_EQ(::mkfifo(ini.string().c_str(), 0600), 0);
  expectRefused("a named pipe", "Not a regular file");
  fs::remove(ini);
  fs::create_symlink("/dev/zero", ini);
  expectRefused("a link to /dev/zero", "Not a regular file");
  fs::remove(ini);
#endif
  EXPECT_EQ(Run({"config"}).out, "PLU.CSV\n");  // missing again: the default
}

// Only regular files are read or replaced: a named pipe never holds a command, a device is not
// read without end, and neither is replaced by a file (as root, a link to /dev/null would be).
TEST_F(CliTest, OnlyRegularFilesAreReadOrReplaced) {
  SKIP_ON_WINDOWS("a test cannot make a named pipe or a link to a device there");
#ifndef _WIN32
  WriteGonderBat("exit 0\n");
  ASSERT_EQ(Run({"export", "--send", "--wait", "PLU.CSV"}).status, 0);
  const fs::path journal = dir / "bin" / "Gonderim.log";
  const fs::path copy = dir / "bin" / "Gonderilen" / Journal().RecentSends(1).at(0).Send.Copy;
  const fs::path pipe = work / "pipe";
  ASSERT_EQ(::mkfifo(pipe.string().c_str(), 0600), 0);
  const std::string notRegular = "\". Not a regular file\n";
  const struct {
    const char* what;
    fs::path path;
    fs::path linkTo;  // empty: a named pipe in its place
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"the journal as a named pipe", journal, {}, {"history"}, 4,
       "kelvaro-cli: Cannot open file \"" + journal.string() + notRegular},
      {"the journal as a link to /dev/zero", journal, "/dev/zero", {"diff", "PLU.CSV"}, 4,
       "kelvaro-cli: Cannot open file \"" + journal.string() + notRegular},
      {"the kept copy as a named pipe", copy, {}, {"diff", "PLU.CSV"}, 4,
       "kelvaro-cli: Cannot open file \"" + copy.string() + notRegular},
      {"the kept copy as a link to /dev/zero", copy, "/dev/zero", {"diff", "PLU.CSV"}, 4,
       "kelvaro-cli: Cannot open file \"" + copy.string() + notRegular},
      {"the list as a named pipe", work / "list.csv", {}, {"check", "list.csv"}, 4,
       "kelvaro-cli: \"" + (work / "list.csv").string() +
           "\" is a named pipe, not a regular file (give \"-\" and the list on standard input)\n"},
      {"PLUDAT as a named pipe", work / "PLUDAT", {}, {"export", "PLU.CSV"}, 5,
       "kelvaro-cli: Cannot create file \"" + (work / "PLUDAT").string() + notRegular},
      {"PLUDAT as a link to a named pipe", work / "PLUDAT", pipe, {"export", "PLU.CSV"}, 5,
       "kelvaro-cli: Cannot create file \"" + pipe.string() + notRegular},
      {"Ayarlar.ini as a link to a named pipe", dir / "bin" / "Ayarlar.ini", pipe,
       {"config", "set", "x.csv"}, 5,
       "kelvaro-cli: Unable to write to " + (dir / "bin" / "Ayarlar.ini").string() +
           ": Not a regular file\n"},
  };
  for (const auto& c : cases) {
    const fs::path aside = c.path.string() + ".aside";
    if (fs::exists(c.path)) fs::rename(c.path, aside);
    if (c.linkTo.empty())
      ASSERT_EQ(::mkfifo(c.path.string().c_str(), 0600), 0) << c.what;
    else
      fs::create_symlink(c.linkTo, c.path);
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    // Never replaced: the pipe, or the link and the pipe it leads to, stay as they were.
    EXPECT_TRUE(c.linkTo.empty() ? fs::is_fifo(fs::symlink_status(c.path))
                                 : fs::is_symlink(fs::symlink_status(c.path)))
        << c.what;
    EXPECT_TRUE(fs::is_fifo(pipe)) << c.what;
    fs::remove(c.path);
    if (fs::exists(aside)) fs::rename(aside, c.path);
  }
#endif
}

// The private copy of standard input has no name that a killed run could leave behind.
TEST_F(CliTest, AKilledReadOfStandardInputLeavesNoCopyBehind) {
  SKIP_ON_WINDOWS("the system removes the copy with its last handle there, and no test kills");
#ifndef _WIN32
  const fs::path temp = dir / "tmp";
  fs::create_directory(temp);
  for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string program = Program().string(), tmpdir = "TMPDIR=" + temp.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[0], 0);
      ::close(fds[0]);
      ::close(fds[1]);
      if (::chdir(work.string().c_str()) != 0) ::_exit(127);
      ::putenv(const_cast<char*>(tmpdir.c_str()));
      ::execl(program.c_str(), program.c_str(), "export", "-", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[0]);
    const std::string line = "1,ELMA,KG,1001,,1250,1,1\r\n";
    ASSERT_EQ(::write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // Once the copy is open (its descriptor leads into temp/), the run is killed while it
    // still waits for the rest of its input.
    const fs::path fds_of = "/proc/" + std::to_string(pid) + "/fd";
    bool open = false;
    for (int i = 0; i < 1200 && !open; ++i) {
      std::error_code error;
      for (const auto& fd : fs::directory_iterator(fds_of, error))
        open = open || fs::read_symlink(fd.path(), error).string().rfind(temp.string(), 0) == 0;
      if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(open) << "signal " << signal << ": the copy was never opened";
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[1]);
    EXPECT_TRUE(fs::is_empty(temp)) << "signal " << signal;
    for (const auto& left : fs::directory_iterator(temp)) fs::remove(left.path());
  }
#endif
}

// A NUL byte ends the list's text: every face says so, and a checked export refuses the cut list.
TEST_F(CliTest, ANulByteThatCutsTheListIsNeverSilent) {
  const std::string rest = "3,AYVA,KG,1003,,500,1,1\r\n";
  WriteFileBytes((work / "list.csv").string(),
                 "1,ELMA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,0\r\n" + std::string(1, '\0') +
                     rest);
  const std::string finding = "line 3: error: a NUL byte ends the list here: nothing after it is "
                              "read (" + std::to_string(rest.size()) + " bytes)\n";
  const TRun check = Run({"check", "list.csv"});
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.out, finding + "2 lines read, 2 PLUs, 1 error, 0 warnings (NUL byte: 1)\n");

  WriteFileBytes((work / "PLUDAT").string(), "old");
  const TRun checked = Run({"export", "--check", "list.csv"});
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.err, finding + "2 lines read, 2 PLUs, 1 error, 0 warnings (NUL byte: 1)\n"
                         "kelvaro-cli: the list has errors: PLUDAT is not written\n");
  EXPECT_EQ(Pludat(), "old");

  // Plain export writes what was read, as ever, and says what it left out; a send records the
  // error in its counts.
  WriteGonderBat(kWindows ? "@exit 0\r\n" : "exit 0\n");
  const TRun sent = Run({"export", "--send", "--wait", "list.csv"});
  EXPECT_EQ(sent.status, 0);
  EXPECT_EQ(sent.err, "kelvaro-cli: " + finding);
  const std::string pludat = Pludat();
  EXPECT_EQ(std::count(pludat.begin(), pludat.end(), '\n'), 4);  // two PLUs, two lines each
  const TSendEntry last = Journal().RecentSends(1).at(0);
  EXPECT_EQ((std::array{last.Send.Plus, last.Send.Errors, last.Send.Warnings}),
            (std::array{2, 1, 0}));
}

// A write that fails names the file and gives the system's reason around the platform's text.
TEST_F(CliTest, AFailedWriteNamesTheFileAndTheReason) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  std::string csv;
  for (int i = 1; i <= 20000; ++i)
    csv += std::to_string(i) + ",URUN " + std::to_string(i) + ",KG," + std::to_string(1000 + i) +
           ",,1250,1,1\r\n";
  WriteFileBytes((work / "big.csv").string(), csv);
  WriteFileBytes((work / "PLUDAT").string(), "old");
  TRun run;
  {
    // Inherited by the run: its writes past 64 KiB fail as on a full disk.
    const FileSizeLimit fullDisk(65536);
    run = Run({"export", "big.csv"});
  }
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(
      run.err,
      ErrorStreamText("kelvaro-cli: PLUDAT: Stream write error: " + SysErrorMessage(EFBIG) + "\n"));
  EXPECT_EQ(Pludat(), "old");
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
      {"empty", "", 2,
       "error: the list holds no PLU: no line has a product code\n"
       "0 lines read, 0 PLUs, 1 error, 0 warnings (no PLU: 1)\n"},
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

// On a big list the errors must not drown: warnings can be left out and each kind cut
// short, while the summary still counts everything.
TEST_F(CliTest, CheckPrintsErrorsOnlyAndAtMostALimitOfEachKind) {
  std::string csv = "1,ELMA,KG,1001,,1250,1,1\r\n";
  for (int line = 2; line <= 5; ++line)
    csv += std::to_string(line) + ",KASAR PEYNIRI TAM YAGLI,KG,100" + std::to_string(line) +
           ",,1250,1," + (line % 2 ? "x" : "1") + "\r\n";
  csv += "6,ELMA,KG,1001,,990,1,1\r\n";
  WriteFileBytes((work / "list.csv").string(), csv);
  const std::string summary =
      "6 lines read, 5 PLUs, 3 errors, 4 warnings (repeated product code: 1, flag not a whole "
      "number: 2, name longer than 17 bytes: 4)\n";
  const struct {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--errors-only"},
       "line 3: error: flag \"x\" is not a whole number\n"
       "line 5: error: flag \"x\" is not a whole number\n"
       "line 6: error: product code \"1001\" repeats line 1\n" +
           summary},
      {{"--limit", "1"},
       "line 2: warning: name \"KASAR PEYNIRI TAM YAGLI\" is longer than 17 bytes: the scale "
       "gets \"KASAR PEYNIRI TAM\"\n"
       "line 3: error: flag \"x\" is not a whole number\n"
       "line 6: error: product code \"1001\" repeats line 1\n"
       "flag not a whole number: 1 more error not shown\n"
       "name longer than 17 bytes: 3 more warnings not shown\n" +
           summary},
      {{"--limit=0", "--errors-only"},
       "repeated product code: 1 more error not shown\n"
       "flag not a whole number: 2 more errors not shown\n" +
           summary},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"check", "list.csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TRun run = Run(args);
    EXPECT_EQ(run.status, 2) << c.options[0];
    EXPECT_EQ(run.out, c.out) << c.options[0];
    EXPECT_EQ(run.err, "") << c.options[0];
  }
  // The same limits for the findings of export --check, on the error stream.
  const TRun exported = Run({"export", "--check", "--errors-only", "--limit", "0", "list.csv"});
  EXPECT_EQ(exported.status, 2);
  EXPECT_EQ(exported.err,
            cases[2].out + "kelvaro-cli: the list has errors: PLUDAT is not written\n");
}

// "-" is standard input, a pipe as well as a file.
TEST_F(CliTest, DashReadsTheListFromStandardInput) {
  WriteFileBytes((work / "list.csv").string(),
                 "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n2,KASAR PEYNIRI TAM YAGLI,KG,1002,,0,1,1\r\n");
  const TRun fromFile = Run({"check", "list.csv"});
  const TRun fromPipe = Run({"check", "-"}, "", "list.csv");
  EXPECT_EQ(fromPipe.status, 1);
  EXPECT_EQ(fromPipe.out, fromFile.out);
  EXPECT_EQ(fromPipe.err, "");
  if (!kWindows) {  // no /dev/stdin there
    // A pipe by its name is refused ("-" takes it): without a writer it would wait for ever.
    const TRun byName = Run({"check", "/dev/stdin"}, "", "list.csv");
    EXPECT_EQ(byName.status, 4);
    EXPECT_EQ(byName.err,
              "kelvaro-cli: \"/dev/stdin\" is a named pipe, not a regular file (give \"-\" and the "
              "list on standard input)\n");
  }
  {
#ifdef _WIN32
    // The same separator in both, whatever another test sets meanwhile.
    const TRegionalDecimalSeparator regional(L".");
#endif
    EXPECT_EQ(Run({"show", "--", "-"}, "", "list.csv").out, Run({"show", "list.csv"}).out);
  }

  const TRun listExport = Run({"export", "list.csv"});
  ASSERT_EQ(listExport.status, 0) << listExport.err;
  const std::string fromList = Pludat();
  fs::remove(work / "PLUDAT");
  const TRun exported = Run({"export", "-"}, "", "list.csv");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(Pludat(), fromList);
  // Standard input leaves no copy behind.
  const TRun inTmp = Run({"check", "-"}, "TMPDIR=" + Quoted((dir / "path").string()), "list.csv");
  EXPECT_EQ(inTmp.out, fromFile.out);
  EXPECT_TRUE(fs::is_empty(dir / "path"));
}

// A scheduled export --check --send never sends a broken or empty list: nothing is written,
// nothing is started. A plain export sends what the list holds, nothing included.
TEST_F(CliTest, ExportCheckRefusesAListWithErrorsAndKeepsTheOldPludat) {
  WriteFileBytes((dir / "bin" / "gonder.bat").string(),
                 ScriptFor("echo ran > ran\n", "@echo ran> ran\r\n"));
  const struct {
    const char* what;
    std::string csv;
    std::string findings;
  } cases[] = {
      {"repeated code", "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1001,,990,1,1\r\n",
       "line 2: error: product code \"1001\" repeats line 1\n"
       "2 lines read, 1 PLU, 1 error, 0 warnings (repeated product code: 1)\n"},
      {"empty", "",
       "error: the list holds no PLU: no line has a product code\n"
       "0 lines read, 0 PLUs, 1 error, 0 warnings (no PLU: 1)\n"},
      {"blank lines only", "\r\n \r\n",
       "line 1: error: blank line: it goes out as an empty PLU\n"
       "line 2: error: blank line: it goes out as an empty PLU\n"
       "error: the list holds no PLU: no line has a product code\n"
       "2 lines read, 0 PLUs, 3 errors, 0 warnings (blank line: 2, no PLU: 1)\n"},
  };
  for (const auto& c : cases) {
    WriteFileBytes((work / "bad.csv").string(), c.csv);
    WriteFileBytes((work / "PLUDAT").string(), "old\r\n");
    for (const bool configured : {false, true}) {
      std::vector<std::string> args = {"export", "--check", "--send"};
      if (configured)
        EXPECT_EQ(Run({"config", "set", "bad.csv"}).status, 0);
      else
        args.push_back("bad.csv");
      const TRun run = Run(args);
      EXPECT_EQ(run.status, 2) << c.what;
      EXPECT_EQ(run.out, "") << c.what;
      EXPECT_EQ(run.err, c.findings + "kelvaro-cli: the list has errors: PLUDAT is not written\n")
          << c.what;
      EXPECT_EQ(Pludat(), "old\r\n") << c.what;
    }
  }
  EXPECT_FALSE(fs::exists(work / "ran"));
  // The list is read once for the check and PLUDAT: what was written of it went unrecorded.
  EXPECT_TRUE(Journal().Sends().empty());
  for (const fs::directory_entry& entry : fs::directory_iterator(work))
    EXPECT_NE(entry.path().filename().string().rfind(".PLUDAT", 0), 0u) << entry.path();

  WriteFileBytes((work / "empty.csv").string(), "");
  const TRun plain = Run({"export", "--send", "empty.csv"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Pludat(), "");
  EXPECT_EQ(WithoutCr(WaitForLine(work / "ran")), "ran\n");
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

// --- The send journal: export --send [--wait], history, diff ---------------------------------

namespace {

// Four PLUs, the last name longer than the scale takes (a warning).
const std::string kSentList =
    "1,ELMA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,0\r\n3,AYVA,KG,1003,,500,1,1\r\n"
    "4,MUZ ITHAL CAVENDISH,KG,1004,,3490,1,0\r\n";
// The same list a week on: a name, a price and a flag changed, 1005 added, 1003 gone.
const std::string kNextList =
    "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,1090,1,0\r\n"
    "4,MUZ ITHAL CAVENDISH,KG,1004,,3490,1,1\r\n5,INCIR,KG,1005,,700,1,0\r\n";

}  // namespace

// The ending is what --wait waits for: a scheduled job learns from the status whether the
// transfer worked, and the journal keeps it.
TEST_F(CliTest, ExportSendWaitSaysHowGonderBatEndedAndTheJournalKeepsIt) {
  WriteFileBytes((work / "list.csv").string(), kSentList);
  const struct {
    const char* what;
    std::string gonder;
    int status;
    std::string out, err;
    int journalStatus;
    std::string journalOutput;
    std::string result;
    const char* bat = nullptr;  // nullptr: Windows cannot end a batch file so
  } cases[] = {
      {"success", "echo copied PLUDAT\n", 0, "copied PLUDAT\ngonder.bat ended: exit status 0\n", "",
       0, "copied PLUDAT", "ok", "@echo copied PLUDAT\r\n"},
      {"failure", "echo no scale\nexit 7\n", 7, "no scale\n",
       "kelvaro-cli: gonder.bat failed (exit status 7)\n", 7, "no scale", "failed (exit status 7)",
       "@echo no scale\r\n@exit 7\r\n"},
      {"a signal", "kill -TERM $$\n", 7, "", "kelvaro-cli: gonder.bat failed (exit status 143)\n",
       143, "", "failed (exit status 143)"},
  };
  std::size_t sends = 0;
  for (const auto& c : cases) {
    if (kWindows && !c.bat) continue;
    ++sends;
    WriteGonderBat(kWindows ? c.bat : c.gonder);
    const TRun run = Run({"export", "--send", "--wait", "list.csv"});
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(WithoutCr(run.out), c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;

    const TSendEntry sent = Journal().RecentSends(1).at(0);
    EXPECT_EQ(sent.Send.ListPath, (work / "list.csv").string()) << c.what;
    EXPECT_EQ(sent.Send.ListSha256, Sha256Hex(kSentList)) << c.what;
    // The check's counts, though --check was not asked for.
    EXPECT_EQ((std::array{sent.Send.Plus, sent.Send.Errors, sent.Send.Warnings}),
              (std::array{4, 0, 1}))
        << c.what;
    EXPECT_EQ(sent.Send.PluDatSha256, Sha256Hex(Pludat())) << c.what;
    EXPECT_EQ(sent.Send.BatchFile, (work / "gonder.bat").string()) << c.what;
    ASSERT_TRUE(sent.Ending) << c.what;
    EXPECT_EQ(sent.Ending->ExitStatus, c.journalStatus) << c.what;
    EXPECT_EQ(sent.Ending->Output, c.journalOutput) << c.what;
    EXPECT_EQ(SendResultText(sent), c.result) << c.what;
  }

  // Not found, waited for or not: the send is recorded, and known not to have gone out.
  fs::remove(work / "gonder.bat");
  const TRun notFound = Run({"export", "--send", "--wait", "list.csv"});
  EXPECT_EQ(notFound.status, 3);
  EXPECT_EQ(notFound.err, "kelvaro-cli: gonder.bat bulunamadi...\n");
  EXPECT_EQ(SendResultText(Journal().RecentSends(1).at(0)), "gonder.bat not found");

  // Without --wait the command does not wait, and the ending stays unrecorded.
  WriteGonderBat(kWindows ? "@echo ran> ran\r\n" : "echo ran > ran\n");
  const TRun detached = Run({"export", "--send", "-"}, "", "list.csv");
  EXPECT_EQ(detached.status, 0) << detached.err;
  EXPECT_EQ(detached.out, "");
  EXPECT_EQ(WaitForLine(work / "ran"), kWindows ? "ran\r\n" : "ran\n");
  const TSendEntry last = Journal().RecentSends(1).at(0);
  EXPECT_EQ(last.Send.ListPath, "-");  // standard input, its digest taken from its copy
  EXPECT_EQ(last.Send.ListSha256, Sha256Hex(kSentList));
  EXPECT_EQ(SendResultText(last), "no ending recorded");
  EXPECT_EQ(Journal().Sends().size(), sends + 2);  // and the not-found and detached ones
}

// The journal is the record, not the send: a folder that cannot be written is said on stderr,
// and PLUDAT goes out as ever, with the status it would have had.
TEST_F(CliTest, AJournalThatCannotBeWrittenStopsNoSend) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  // Ayarlar.ini beside the program keeps the settings, and the journal, there.
  WriteFileBytes((dir / "bin" / "Ayarlar.ini").string(), "[Settings]\r\nDY=PLU.CSV\r\n");
  WriteGonderBat("echo sent > sent\n");
  // As root the run is made as nobody, who may write the working directory and dir/ (where
  // the test keeps the run's output) but not the program's folder.
  AllowEveryone(dir);
  AllowEveryone(work);
  TRun run;
  {
    const ReadOnlyDirectory readOnly(dir / "bin");
    run = Run({"export", "--send", "--wait"});
  }
  const std::string error = "kelvaro-cli: Cannot write the send journal \"" +
                            (dir / "bin" / "Gonderim.log").string() + "\". " +
                            FaultText(TFault::AccessDenied);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "gonder.bat ended: exit status 0\n");
  // The send's record (and so its copy), then its ending.
  EXPECT_EQ(run.err, ErrorStreamText(error + " No copy of PLUDAT was kept.\n" + error + "\n"));
  EXPECT_EQ(Pludat(), kWorkedExample);
  EXPECT_EQ(ReadFileBytes((work / "sent").string()), "sent\n");
  EXPECT_FALSE(fs::exists(dir / "bin" / "Gonderim.log"));
}

// One send at a time per folder. A gonder.bat that waits for "go", then keeps what "PLUDAT"
// holds then (as a script that opens it late, scale after scale, would carry it).
class CliSendLockTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // PATH holds only path/: the commands by their full names.
    WriteGonderBat(ScriptFor("while [ ! -e go ]; do /bin/sleep 0.02; done\n/bin/cp PLUDAT sent\n",
                             "@echo off\r\n:wait\r\nif not exist go (ping -n 1 127.0.0.1 >nul\r\n"
                             "goto wait)\r\ncopy /b PLUDAT sent >nul\r\n"));
    WriteFileBytes((work / "A.CSV").string(), "1,ELMA,KG,1001,,1250,1,1\r\n");
    WriteFileBytes((work / "B.CSV").string(),
                   "1,ARMUT,KG,2002,,990,1,1\r\n2,KIRAZ,KG,2003,,3000,1,1\r\n");
    for (const char* list : {"A.CSV", "B.CSV"}) {
      Run({"export", list});
      pluDat[list] = Pludat();
    }
  }
  // Lets the running gonder.bat end and waits until it has (and its watcher let go).
  void FinishTransfer() {
    WriteFileBytes((work / "go").string(), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    TLaunchLock lock;
    while (lock.Take(SendLockPath((work / "PLUDAT").string())) != TLockResult::Taken) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gonder.bat did not end";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::remove(work / "go");
  }
  std::map<std::string, std::string> pluDat;
};

// Fault: two sends started together mixed their records (the copy and the digest read back by
// name after the other had replaced PLUDAT). Now one goes on, the other exits 8 untouched.
TEST_F(CliSendLockTest, OfTwoSendsStartedTogetherOneGoesOnAndTheRecordIsItsOwn) {
  SKIP_ON_WINDOWS(
      "two commands at once through one shell are POSIX's here; "
      "PluSendTest covers the race on every system");
  const std::string program = Quoted(Program().string());
  const std::string path = "PATH=" + Quoted((dir / "path").string()) + " LC_ALL=C";
  std::string both = "cd " + Quoted(work.string()) + " || exit 9;";
  for (const char* list : {"A", "B"})
    both += std::string(" { ") + path + " " + program + " export --send " + list + ".CSV >out" +
            list + " 2>err" + list + " </dev/null; echo $? >status" + list + "; } &";
  both += " wait\n";
  const std::string script = (dir / "both.sh").string();
  WriteFileBytes(script, both);
  for (int round = 0; round < 10; ++round) {
    fs::remove(work / "sent");
    ASSERT_EQ(std::system(("sh " + Quoted(script)).c_str()), 0);
    std::map<std::string, std::string> status, err;
    for (const char* list : {"A", "B"}) {
      status[list] = ReadFileBytes((work / (std::string("status") + list)).string());
      err[list] = ReadFileBytes((work / (std::string("err") + list)).string());
    }
    ASSERT_EQ(std::set<std::string>({status["A"], status["B"]}),
              (std::set<std::string>{"0\n", "8\n"}))
        << "round " << round << ": " << err["A"] << err["B"];
    const std::string winner = status["A"] == "0\n" ? "A" : "B";
    const std::string loser = winner == "A" ? "B" : "A";
    const std::string running = SaysIn(TLanguage::English, TText::SendRefused);
    EXPECT_EQ(err[loser].rfind("kelvaro-cli: " + running.substr(0, running.find(';')), 0), 0u)
        << err[loser];
    const std::string& sent = pluDat[winner + ".CSV"];
    EXPECT_EQ(Pludat(), sent) << "round " << round;
    const TSendRecord record = Journal().RecentSends(1).at(0).Send;
    EXPECT_EQ(record.ListPath, (work / (winner + ".CSV")).string());
    EXPECT_EQ(record.ListSha256, Sha256Hex(ReadFileBytes((work / (winner + ".CSV")).string())));
    EXPECT_EQ(record.PluDatSha256, Sha256Hex(sent)) << "round " << round;
    EXPECT_EQ(ReadFileBytes(Journal().CopiesFolder() + record.Copy), sent) << "round " << round;
    FinishTransfer();
    EXPECT_EQ(ReadFileBytes((work / "sent").string()), sent) << "round " << round;
  }
  EXPECT_EQ(Journal().Sends().size(), 10u);
}

// Fault: a second send (or a plain export) replaced PLUDAT while the first gonder.bat still
// carried it. The first command has not waited and is gone; its gonder.bat's watcher keeps
// the folder until it ends.
TEST_F(CliSendLockTest, NothingReplacesPluDatWhileAnEarlierSendsGonderBatRuns) {
  const TRun first = Run({"export", "--send", "A.CSV"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string time = Journal().RecentSends(1).at(0).Send.Time;
  const std::string refusal =
      "kelvaro-cli: " + SaysIn(TLanguage::English, TText::SendRefusedSince, {time}) + "\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "--send", "B.CSV"},
        std::vector<std::string>{"export", "--send", "--wait", "--check", "B.CSV"},
        std::vector<std::string>{"export", "B.CSV"}}) {
    const TRun refused = Run(args);
    EXPECT_EQ(refused.status, 8) << args.back();
    EXPECT_EQ(refused.err, refusal);
    EXPECT_EQ(Pludat(), pluDat["A.CSV"]);
  }
  // A list with errors is refused for them, whether or not a send runs.
  WriteFileBytes((work / "C.CSV").string(), "1,ELMA,KG,3003,,1250,1,1\r\n2,ARMUT,KG,3003,,990,1,1\r\n");
  const TRun bad = Run({"export", "--check", "--send", "C.CSV"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err,
            "line 2: error: product code \"3003\" repeats line 1\n"
            "2 lines read, 1 PLU, 1 error, 0 warnings (repeated product code: 1)\n"
            "kelvaro-cli: the list has errors: PLUDAT is not written\n");
  EXPECT_EQ(Pludat(), pluDat["A.CSV"]);
  EXPECT_EQ(Journal().Sends().size(), 1u);  // refused sends are no sends
  FinishTransfer();
  EXPECT_EQ(ReadFileBytes((work / "sent").string()), pluDat["A.CSV"]);
  const TRun after = Run({"export", "B.CSV"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(Pludat(), pluDat["B.CSV"]);
}

TEST_F(CliTest, HistoryGivesTheRecentSendsNewestFirst) {
  EXPECT_EQ(Run({"history"}).out, "");  // no journal yet
  WriteFileBytes((work / "list.csv").string(), kSentList);
  for (const char* gonder : {"exit 0\n", "exit 7\n", "exit 0\n"}) {
    WriteGonderBat(gonder);
    Run({"export", "--send", "--wait", "list.csv"});
  }
  fs::remove(work / "gonder.bat");
  Run({"export", "--send", "PLU.CSV"});
  const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)";
  const std::string list = "  " + RegexQuoted((work / "list.csv").string()) + "  4 PLUs  ";
  const std::vector<std::string> lines = {
      time + "  " + RegexQuoted((work / "PLU.CSV").string()) + "  1 PLU  gonder.bat not found",
      time + list + "ok",
      time + list + "failed \\(exit status 7\\)",
      time + list + "ok",
  };
  const struct {
    std::vector<std::string> args;
    std::size_t lines;
  } cases[] = {{{"history"}, 4},
               {{"history", "-n", "2"}, 2},
               {{"history", "-n1"}, 1},
               {{"history", "-n", "0"}, 4}};
  for (const auto& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.status, 0) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
    std::string expected;
    for (std::size_t i = 0; i < c.lines; ++i) expected += lines[i] + "\n";
    EXPECT_TRUE(std::regex_match(run.out, std::regex(expected))) << run.out;
  }
  // Without -n, the last ten.
  for (int i = 0; i < 8; ++i) Run({"export", "--send", "PLU.CSV"});
  const std::string recent = Run({"history"}).out;
  EXPECT_EQ(std::count(recent.begin(), recent.end(), '\n'), 10);

  // A journal that cannot be read is no empty one.
  fs::remove(dir / "bin" / "Gonderim.log");
  fs::create_directory(dir / "bin" / "Gonderim.log");
  const TRun unreadable = Run({"history"});
  EXPECT_EQ(unreadable.status, 4);
  EXPECT_EQ(unreadable.out, "");
  EXPECT_EQ(unreadable.err, ErrorStreamText("kelvaro-cli: Cannot open file \"" +
                                            (dir / "bin" / "Gonderim.log").string() + "\". " +
                                            FaultText(TFault::IsADirectory) + "\n"));
}

TEST_F(CliTest, DiffSaysWhatTheListWouldChangeAgainstTheLastSend) {
  WriteFileBytes((work / "list.csv").string(), kSentList);
  // Before any send, everything is new.
  TRun run = Run({"diff", "list.csv", "--tsv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "added\t1001\t\tELMA\nadded\t1002\t\tARMUT\nadded\t1003\t\tAYVA\n"
            "added\t1004\t\tMUZ ITHAL CAVENDI\n");
  EXPECT_EQ(Run({"diff", "list.csv"}).out.substr(0, 62),
            "compared with no send: none in the journal reached the scales\n");

  WriteGonderBat("exit 0\n");
  ASSERT_EQ(Run({"export", "--send", "--wait", "list.csv"}).status, 0);
  run = Run({"diff", "list.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(run.out, std::regex("compared with the last send: .*  " +
                                                   RegexQuoted((work / "list.csv").string()) +
                                                   "  4 PLUs  ok\nno changes\n")))
      << run.out;

  // A send that failed did not reach the scales: the comparison stays with the good one.
  WriteFileBytes((work / "next.csv").string(), kNextList);
  WriteGonderBat("exit 7\n");
  ASSERT_EQ(Run({"export", "--send", "--wait", "next.csv"}).status, 7);
  run = Run({"diff", "next.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(run.out.find('\n') + 1),
            "1001  name  \"ELMA\" -> \"ELMA AMASYA\"\n"
            "1002  price  990 -> 1090\n"
            "1004  flag  0 -> 1\n"
            "1005  added  \"INCIR\"\n"
            "1003  removed  \"AYVA\"\n"
            "5 changes: 1 added, 1 removed, 1 price, 1 name, 1 flag\n");
  EXPECT_EQ(run.err, "");
  run = Run({"diff", "--tsv", "-"}, "", "next.csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "name\t1001\tELMA\tELMA AMASYA\nprice\t1002\t990\t1090\nflag\t1004\t0\t1\n"
            "added\t1005\t\tINCIR\nremoved\t1003\tAYVA\t\n");

  // The configured list is compared when none is named.
  EXPECT_EQ(Run({"config", "set", "list.csv"}).status, 0);
  EXPECT_EQ(Run({"diff"}).status, 0);

  // A kept copy that no longer matches its digest is never compared with.
  const TSendEntry good = Journal().Sends().at(0);
  const std::string copy = Journal().CopiesFolder() + good.Send.Copy;
  WriteFileBytes(copy, "WHFA9\t\r\n");
  run = Run({"diff", "list.csv"});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaro-cli: The PLUDAT of the last send (" + good.Send.Time +
                         ") is damaged: " + copy + "\n");
  // And a list that cannot be read is the list's failure, as for every command.
  fs::remove(copy);
  EXPECT_EQ(Run({"diff", "nope.csv"}).status, 4);
}

// The human text follows the user's language; what a script reads does not. The Turkish
// comes out byte for byte as on Linux, also on Windows with its output redirected to a file.
TEST_F(CliTest, SpeaksTurkishUnderATurkishLocaleAndScriptsReadTheSameInBoth) {
  WriteFileBytes((work / "list.csv").string(),
                 "1,ELMA,KG,1001,,1250,1,1\r\n"
                 "2,KAŞAR PEYNİRİ TAM YAĞLI,KG,1001,,990,1,1\r\n");
  const std::string turkish = "LC_ALL= LC_MESSAGES= LANG=tr_TR.UTF-8";
  const std::string turkishMessages = "LC_ALL= LC_MESSAGES=tr_TR.UTF-8 LANG=C";
  const std::string english = "LC_ALL=C LANG=tr_TR.UTF-8";  // LC_ALL comes first
  const std::string turkishCheck =
      "satır 2: hata: ürün kodu \"1001\", 1. satırdakini tekrarlıyor\n"
      "satır 2: uyarı: ad \"KAŞAR PEYNİRİ TAM YAĞLI\" 17 bayttan uzun: teraziye "
      "\"KAŞAR PEYNİRİ \" gider\n"  // 17 bytes: Ş and İ are two each
      "satır 2: uyarı: ad \"KAŞAR PEYNİRİ TAM YAĞLI\" UTF-8: teraziler tek baytlık metin alır "
      "ve onu bozuk gösterir; Ayarlar.ini'deki Kodlama=windows-1254 (kelvaro-cli config "
      "encoding windows-1254) onu onların kod sayfasında gönderir\n"
      "2 satır okundu, 1 PLU, 1 hata, 2 uyarı (tekrarlanan ürün kodu: 1, 17 bayttan uzun ad: 1, "
      "UTF-8 ad: 1)\n";
  const std::string englishCheck =
      "line 2: error: product code \"1001\" repeats line 1\n"
      "line 2: warning: name \"KAŞAR PEYNİRİ TAM YAĞLI\" is longer than 17 bytes: the scale "
      "gets \"KAŞAR PEYNİRİ \"\n"
      "line 2: warning: name \"KAŞAR PEYNİRİ TAM YAĞLI\" is UTF-8: the scales take single-byte "
      "text and show it garbled; Kodlama=windows-1254 in Ayarlar.ini (kelvaro-cli config "
      "encoding windows-1254) sends it in their code page\n"
      "2 lines read, 1 PLU, 1 error, 2 warnings (repeated product code: 1, name longer than 17 "
      "bytes: 1, UTF-8 name: 1)\n";
  for (const auto& [env, expected] :
       {std::pair{turkish, turkishCheck}, std::pair{turkishMessages, turkishCheck},
        std::pair{english, englishCheck}}) {
    const TRun check = Run({"check", "list.csv"}, env);
    EXPECT_EQ(check.status, 2) << env;
    EXPECT_EQ(check.out, expected) << env;
  }
  // An error on the error stream, in UTF-8 too.
  const TRun refused = Run({"export", "--check", "list.csv"}, turkish);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, turkishCheck + "kelvaro-cli: listede hata var: PLUDAT yazılmadı\n");

  // A send in each language: the same statuses, the same records (but for their id, time and
  // copy), the same --tsv.
  WriteFileBytes((work / "list.csv").string(), kSentList);
  WriteGonderBat(kWindows ? "@exit 0\r\n" : "exit 0\n");
  std::vector<std::string> records[2], tsv[2];
  for (int i = 0; i < 2; ++i) {
    const std::string& env = i == 0 ? turkish : english;
    const TRun sent = Run({"export", "--send", "--wait", "list.csv"}, env);
    EXPECT_EQ(sent.status, 0) << env << sent.err;
    EXPECT_EQ(sent.out,
              i == 0 ? "gonder.bat bitti: çıkış durumu 0\n" : "gonder.bat ended: exit status 0\n");
    const std::string journal = ReadFileBytes(Journal().JournalPath());
    std::istringstream lines(journal);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
      all.push_back(std::regex_replace(line, std::regex("(id|time|copy|check)=[^\t]*"), "$1=?"));
    ASSERT_GE(all.size(), 2u);
    records[i].assign(all.end() - 2, all.end());  // the send and its end
    WriteFileBytes((work / "list.csv").string(), "1,ELMA,KG,1001,,1300,1,1\r\n");
    const TRun diff = Run({"diff", "--tsv", "list.csv"}, env);
    EXPECT_EQ(diff.status, 1) << env;
    tsv[i] = {diff.out};
    WriteFileBytes((work / "list.csv").string(), kSentList);
  }
  EXPECT_EQ(records[0], records[1]);
  EXPECT_EQ(records[0].at(0).rfind("send\t", 0), 0u) << records[0].at(0);
  EXPECT_EQ(tsv[0], tsv[1]);
  EXPECT_EQ(tsv[0].at(0).rfind("price\t1001\t1250\t1300\n", 0), 0u) << tsv[0].at(0);
  // The history for people, in each language.
  EXPECT_TRUE(Run({"history", "-n", "1"}, turkish).out.ends_with("  4 PLU  tamam\n"));
  EXPECT_TRUE(Run({"history", "-n", "1"}, english).out.ends_with("  4 PLUs  ok\n"));
}

// Fault: on Windows the error stream mixed UTF-8 (the catalog's Turkish) with the ANSI code
// page's bytes (a file name, the system's reason), so no console and no editor showed both
// right. Now it is UTF-8 throughout there, as on Linux, where a file name's bytes stay as
// they are. "\xE7" is "ç" in Windows-1254 and in Windows-1252 alike.
TEST_F(CliTest, AnErrorNamingATurkishFileIsUtf8ThroughoutOnWindows) {
  ASSERT_EQ(Run({"config", "set", "\xE7ilek.csv"}).status, 0);
  const TRun run = Run({"export"}, "LC_ALL= LC_MESSAGES= LANG=tr_TR.UTF-8");
  EXPECT_EQ(run.status, 4);
  const std::string name = kWindows ? "\xC3\xA7ilek.csv" : "\xE7ilek.csv";
  EXPECT_EQ(run.err, "kelvaro-cli: Dosya bulunamadi... (ayarlı liste \"" + name +
                         "\"; bkz. kelvaro-cli config)\n");
}
