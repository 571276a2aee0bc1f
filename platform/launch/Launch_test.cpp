#include "platform/launch/Launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/classes/TestFiles.h"
#include "platform/launch/LaunchTestDir.h"
#include "platform/sysutils/Environment.h"
#include "platform/sysutils/FileUtils.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a directory of its own, made current, with PATH holding dir/path first.
class LaunchTest : public testing::Test {
 protected:
  static void WriteScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << body;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits for a file that a detached script writes (generous: a loaded machine is slow).
  static bool AppearsSoon(const fs::path& path) {
    for (int i = 0; i < 1200 && !fs::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(path);
  }

  const LaunchTestDir work{"kelvaro_launch_"};
  const fs::path dir = work.Path();
};

}  // namespace

TEST_F(LaunchTest, RunsDetachedInTheCurrentDirectoryAndLeavesNoChildProcess) {
  // The script cannot finish before the test creates "go": a launch that waited would return
  // only after the script's own time-out, with "ran" already written.
  // cmd.exe has no sleep here (Wine's lacks timeout.exe): its loop counts instead.
  WriteScript(dir / "gonder.bat",
              ScriptFor("n=0\n"
                        "while [ ! -e go ] && [ $n -lt 200 ]; do sleep 0.1; n=$((n+1)); done\n"
                        "pwd > ran.tmp && mv ran.tmp ran\n",
                        "@echo off\r\n"
                        "set n=0\r\n"
                        ":wait\r\n"
                        "set /a n+=1\r\n"
                        "if not exist go if %n% lss 200000 goto wait\r\n"
                        "cd > ran.tmp\r\n"
                        "move ran.tmp ran > nul\r\n"));
  ASSERT_EQ(WinExec("gonder.bat"), TLaunchResult::Started);
  EXPECT_FALSE(fs::exists(dir / "ran")) << "the launch waited for the script";

#ifndef _WIN32
  // Neither the middle process nor the script is a child of ours: nothing to reap, ever.
  // (Windows keeps no children to reap: the launch closes the process's handles at once.)
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
#endif

  std::ofstream(dir / "go").close();
  ASSERT_TRUE(AppearsSoon(dir / "ran"));
  EXPECT_EQ(ReadText(dir / "ran"), dir.string() + (kWindows ? "\r\n" : "\n"));
}

TEST_F(LaunchTest, FindsTheBatchFileInTheCurrentDirectoryBeforePath) {
  WriteScript(dir / "path" / "gonder.bat", "true\n");
  EXPECT_EQ(FindBatchFile("gonder.bat"), (dir / "path" / "gonder.bat").string());

  WriteScript(dir / "gonder.bat", "true\n");
  EXPECT_EQ(FindBatchFile("gonder.bat"), (dir / "gonder.bat").string());
}

TEST_F(LaunchTest, SkipsDirectoriesAndEmptyPathEntriesMeanTheCurrentDirectory) {
  fs::create_directory(dir / "path" / "gonder.bat");
  EXPECT_EQ(FindBatchFile("gonder.bat"), "");

  fs::create_directory(dir / "sub");
  WriteScript(dir / "sub" / "gonder.bat", "true\n");
  fs::current_path(dir / "sub");
  SetEnv("PATH", (dir / "path").string() + (kWindows ? ";;C:\\nonexistent" : "::/nonexistent"));
  EXPECT_EQ(FindBatchFile("gonder.bat"), (dir / "sub" / "gonder.bat").string());
}

TEST_F(LaunchTest, NameWithADirectoryIsTakenAsItStands) {
  fs::create_directory(dir / "sub");
  WriteScript(dir / "sub" / "send.sh", "true\n");
  EXPECT_EQ(FindBatchFile("sub/send.sh"), (dir / "sub" / "send.sh").string());
  WriteScript(dir / "path" / "other.sh", "true\n");
  EXPECT_EQ(FindBatchFile("sub/other.sh"), "");
}

TEST_F(LaunchTest, MissingBatchFileIsNotFound) {
  EXPECT_EQ(WinExec("gonder.bat"), TLaunchResult::NotFound);
  EXPECT_EQ(WinExec(""), TLaunchResult::NotFound);
}

TEST_F(LaunchTest, UnreadableBatchFileCannotStart) {
  WriteScript(dir / "gonder.bat", "true\n");
  const UnreadableFile locked(dir / "gonder.bat");
  EXPECT_EQ(WinExec("gonder.bat"), TLaunchResult::CannotStart);
}

namespace {

// While it lives, the process's standard output and error go to the files "stdout" and
// "stderr" of dir, so that what a batch file passes on can be read (and stays out of the log).
class OutputToFiles {
 public:
  explicit OutputToFiles(const fs::path& dir) {
    std::fflush(nullptr);
    FSaved[0] = ::dup(1);
    FSaved[1] = ::dup(2);
    Redirect(dir / "stdout", 1);
    Redirect(dir / "stderr", 2);
  }
  ~OutputToFiles() {
    std::fflush(nullptr);
    ::dup2(FSaved[0], 1);
    ::dup2(FSaved[1], 2);
    ::close(FSaved[0]);
    ::close(FSaved[1]);
  }
  OutputToFiles(const OutputToFiles&) = delete;
  OutputToFiles& operator=(const OutputToFiles&) = delete;

 private:
  // On Windows the C runtime's dup2 on 0 to 2 sets the process's standard handles too,
  // which the launch passes on.
  static void Redirect(const fs::path& file, int fd) {
#ifdef _WIN32
    const int opened = ::_wopen(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
#else
    const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
#endif
    ASSERT_GE(opened, 0);
    ::dup2(opened, fd);
    ::close(opened);
  }
  int FSaved[2];
};

using Lines = std::vector<std::string>;

class WatchedLaunchTest : public LaunchTest {
 protected:
  // Starts gonder.bat with body and waits for its end, the output going to files meanwhile.
  const TLaunchReport& RunToEnd(const std::string& body) {
    WriteScript(dir / "gonder.bat", body);
    const OutputToFiles files(dir);
    EXPECT_EQ(launch.Start("gonder.bat"), TLaunchResult::Started);
    EXPECT_TRUE(launch.Wait(60000));
    return launch.Report();
  }
  TWatchedLaunch launch;
};

}  // namespace

TEST_F(WatchedLaunchTest, ReportsWhereTheScriptWasAndHowItEnded) {
  struct Case {
    const char* body;
    const char* bat;  // nullptr: Windows cannot end a script so
    TLaunchEnd end;
    int status;
  } cases[] = {
      {"true\n", "@exit /b 0\r\n", TLaunchEnd::Exited, 0},
      {"exit 7\n", "@exit /b 7\r\n", TLaunchEnd::Exited, 7},
      {"kill -KILL $$\n", nullptr, TLaunchEnd::Killed, 9},  // SIGKILL
  };
  for (const auto& c : cases) {
    if (kWindows && !c.bat) continue;
    const TLaunchReport& report = RunToEnd(ScriptFor(c.body, c.bat));
    EXPECT_EQ(report.Start, TLaunchResult::Started) << c.body;
    EXPECT_EQ(report.Script, (dir / "gonder.bat").string()) << c.body;
    EXPECT_EQ(report.End, c.end) << c.body;
    EXPECT_EQ(report.ExitStatus, c.status) << c.body;
    EXPECT_EQ(report.Succeeded(), c.status == 0) << c.body;
    EXPECT_TRUE(launch.Poll()) << c.body;  // and from then on
  }
#ifndef _WIN32
  // Neither the keeper nor the script is a child of ours: nothing to reap, ever.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
#endif
}

TEST_F(WatchedLaunchTest, KeepsTheLastLinesOfTheOutputWithinItsBounds) {
  struct Case {
    const char* what;
    std::string body;
    Lines output;
    bool cut;
    const char* bat = nullptr;  // nullptr: cmd.exe has no plain way to write these bytes
  } cases[] = {
      {"CR LF, LF and a last line without an end",
       "printf 'a\\r\\nb\\n\\nc'\n",
       {"a", "b", "", "c"},
       false},
      {"nothing", "true\n", {}, false, "@exit /b 0\r\n"},
      {"more lines than kept", "i=1; while [ $i -le 25 ]; do echo line$i; i=$((i+1)); done\n",
       [] {
         Lines last;
         for (int i = 6; i <= 25; ++i) last.push_back("line" + std::to_string(i));
         return last;
       }(),
       true,
       "@for /L %%i in (1,1,25) do @echo line%%i\r\n"},
      // The bytes kept begin inside the long line, which is dropped rather than shown cut.
      {"more bytes than kept",
       "head -c 10000 /dev/zero | tr '\\0' x; echo; echo end\n",
       {"end"},
       true},
      {"bytes as written", "printf 'PEYN\\335R \\033[1m\\n'\n", {"PEYN\xDDR \x1B[1m"}, false},
  };
  for (const auto& c : cases) {
    if (kWindows && !c.bat) continue;
    const TLaunchReport& report = RunToEnd(kWindows ? c.bat : c.body);
    EXPECT_EQ(report.Output, c.output) << c.what;
    EXPECT_EQ(report.OutputCut, c.cut) << c.what;
  }
}

TEST_F(WatchedLaunchTest, OnceTheEndIsKnownNothingOfTheCallersOutputIsHeld) {
  // No child of the script holds its output: once the end is known, the caller's output files
  // are the caller's alone again (Windows refuses to remove a file that another holds open).
  WriteScript(dir / "gonder.bat",
              ScriptFor("echo out; echo err >&2\n", "@echo out\r\n@echo err>&2\r\n"));
  {
    const OutputToFiles files(dir);
    ASSERT_EQ(launch.Start("gonder.bat"), TLaunchResult::Started);
    ASSERT_TRUE(launch.Wait(60000));
  }
  for (const char* name : {"stdout", "stderr"}) {
    std::error_code error;
    EXPECT_TRUE(fs::remove(dir / name, error)) << name << ": " << error.message();
  }
}

TEST_F(WatchedLaunchTest, BothStreamsAreKeptAndStillGoWhereTheCallersGo) {
  WriteScript(dir / "gonder.bat", ScriptFor("echo out1; echo err1 >&2; echo out2\n",
                                            "@echo out1\r\n@echo err1>&2\r\n@echo out2\r\n"));
  {
    const OutputToFiles files(dir);
    ASSERT_EQ(launch.Start("gonder.bat"), TLaunchResult::Started);
    ASSERT_TRUE(launch.Wait(60000));
  }
  EXPECT_EQ(ReadText(dir / "stdout"), kWindows ? "out1\r\nout2\r\n" : "out1\nout2\n");
  EXPECT_EQ(ReadText(dir / "stderr"), kWindows ? "err1\r\n" : "err1\n");
  Lines output = launch.Report().Output;
  std::sort(output.begin(), output.end());  // between the streams, in the order read
  EXPECT_EQ(output, (Lines{"err1", "out1", "out2"}));
}

TEST_F(WatchedLaunchTest, PollDoesNotBlockAndTheEndFdTellsOfTheEnd) {
  // The script cannot end before the test creates "go".
  WriteScript(dir / "gonder.bat",
              ScriptFor("echo waiting\nwhile [ ! -e go ]; do sleep 0.05; done\necho done\nexit 3\n",
                        "@echo off\r\necho waiting\r\n:wait\r\nif not exist go goto wait\r\n"
                        "echo done\r\nexit /b 3\r\n"));
  const OutputToFiles files(dir);
  ASSERT_EQ(launch.Start("gonder.bat"), TLaunchResult::Started);
  // Windows has no descriptor to watch: the end is polled for there.
  if (kWindows)
    EXPECT_EQ(launch.EndFd(), -1);
  else
    ASSERT_GE(launch.EndFd(), 0);
  EXPECT_EQ(launch.Report().End, TLaunchEnd::Running);
  EXPECT_FALSE(launch.Poll());
  EXPECT_FALSE(launch.Wait(100));
  EXPECT_TRUE(launch.Report().Output.empty());

  std::ofstream(dir / "go").close();
#ifndef _WIN32
  pollfd p{launch.EndFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 60000), 1);
#endif
  // Readable may come before the whole report; Poll collects until it is all there.
  ASSERT_TRUE(launch.Wait(60000));
  EXPECT_EQ(launch.Report().End, TLaunchEnd::Exited);
  EXPECT_EQ(launch.Report().ExitStatus, 3);
  EXPECT_EQ(launch.Report().Output, (Lines{"waiting", "done"}));
  if (!kWindows) EXPECT_GE(launch.EndFd(), 0);  // open until the launch goes, for a notifier
}

TEST_F(WatchedLaunchTest, TheEndIsKnownWhileAChildOfTheScriptStillHoldsItsOutput) {
  // Under Wine a child of "start /b" runs but writes to no standard output of its parent, even
  // with cmd.exe alone and its output in a file, so the later text can never arrive.
  SKIP_ON_WINDOWS("Wine's start /b does not hand the script's standard output to its child");
  // The background child keeps the script's standard output open after the script's end.
  WriteScript(dir / "late.bat", "@echo off\r\n:wait\r\nif not exist go goto wait\r\necho late\r\n");
  WriteScript(dir / "gonder.bat",
              ScriptFor("(while [ ! -e go ]; do sleep 0.05; done; echo late) &\necho now\nexit 4\n",
                        "@echo off\r\nstart /b late.bat\r\necho now\r\nexit /b 4\r\n"));
  {
    const OutputToFiles files(dir);
    ASSERT_EQ(launch.Start("gonder.bat"), TLaunchResult::Started);
    ASSERT_TRUE(launch.Wait(60000));
  }
  EXPECT_EQ(launch.Report().ExitStatus, 4);
  EXPECT_EQ(launch.Report().Output, Lines{"now"});
  std::ofstream(dir / "go").close();
  // What the child writes later still reaches the caller's standard output.
  const std::string both = kWindows ? "now\r\nlate\r\n" : "now\nlate\n";
  for (int i = 0; i < 1200 && ReadText(dir / "stdout") != both; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadText(dir / "stdout"), both);
}

TEST_F(WatchedLaunchTest, AScriptThatOutlivesItsWatcherRunsOnToItsEnd) {
  // After the watcher has gone, the script writes more than a pipe holds: had it written into
  // a pipe of the watcher's, it would block there or die of SIGPIPE before "ran" is written.
  WriteScript(dir / "gonder.bat",
              ScriptFor("while [ ! -e go ]; do sleep 0.05; done\n"
                        "head -c 300000 /dev/zero\n"
                        "echo ran > ran.tmp && mv ran.tmp ran\n",
                        ("@echo off\r\n:wait\r\nif not exist go goto wait\r\n"
                         "for /L %%i in (1,1,3000) do echo " +
                         std::string(98, 'x') +
                         "\r\n"
                         "echo ran> ran.tmp\r\nmove ran.tmp ran > nul\r\n")
                            .c_str()));
  const OutputToFiles files(dir);
  {
    TWatchedLaunch gone;
    ASSERT_EQ(gone.Start("gonder.bat"), TLaunchResult::Started);
  }
  std::ofstream(dir / "go").close();
  ASSERT_TRUE(AppearsSoon(dir / "ran"));
  EXPECT_EQ(ReadText(dir / "ran"), kWindows ? "ran\r\n" : "ran\n");
}

TEST_F(WatchedLaunchTest, AnotherStartGivesUpTheFirstWatchButNotItsScript) {
  const std::string first = kWindows ? "first.bat" : "first.sh";
  WriteScript(dir / first,
              ScriptFor("while [ ! -e go ]; do sleep 0.05; done\necho > first.ran\n",
                        "@echo off\r\n:wait\r\nif not exist go goto wait\r\necho.> first.ran\r\n"));
  WriteScript(dir / "gonder.bat", ScriptFor("exit 5\n", "@exit /b 5\r\n"));
  const OutputToFiles files(dir);
  ASSERT_EQ(launch.Start(InDirectory(".", first)), TLaunchResult::Started);
  ASSERT_EQ(launch.Start("gonder.bat"), TLaunchResult::Started);
  ASSERT_TRUE(launch.Wait(60000));
  EXPECT_EQ(launch.Report().Script, (dir / "gonder.bat").string());
  EXPECT_EQ(launch.Report().ExitStatus, 5);
  std::ofstream(dir / "go").close();
  EXPECT_TRUE(AppearsSoon(dir / "first.ran"));
}

TEST_F(WatchedLaunchTest, AStartThatFailsIsNotWatched) {
  EXPECT_EQ(launch.Start("gonder.bat"), TLaunchResult::NotFound);
  EXPECT_EQ(launch.Report().Script, "");
  EXPECT_EQ(launch.Report().End, TLaunchEnd::NotStarted);
  EXPECT_EQ(launch.EndFd(), -1);
  EXPECT_FALSE(launch.Poll());
  EXPECT_FALSE(launch.Wait(0));

  WriteScript(dir / "gonder.bat", "true\n");
  const UnreadableFile locked(dir / "gonder.bat");
  EXPECT_EQ(launch.Start("gonder.bat"), TLaunchResult::CannotStart);
  EXPECT_EQ(launch.Report().Script, (dir / "gonder.bat").string());
  EXPECT_EQ(launch.Report().End, TLaunchEnd::NotStarted);
  EXPECT_EQ(launch.EndFd(), -1);
}
