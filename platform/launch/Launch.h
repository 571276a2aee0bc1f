// The program launch: starts a batch file the way the platform's WinExec does.
//
// A batch file is a /bin/sh script on Linux and a cmd.exe one on Windows. It is looked for in
// the program's own directory, then in the current directory, then in each directory of PATH
// (split at ':', on Windows at ';'), and runs with the caller's current directory as its
// working directory, detached from the caller: on Linux in a session of its own, so that it
// outlives the caller and the signals of the caller's terminal do not reach it; on Windows in
// a process group of its own. The caller never waits for it to start running beyond the start
// of the shell, and no zombie process is ever left behind.
//
// WinExec starts it and forgets it: its output goes where the caller's goes. TWatchedLaunch
// starts it the same way and keeps a watch on it: its end (the exit status) and the last lines
// of its output can be collected later without blocking, while the output still goes where the
// caller's goes too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/launch/LaunchLock.h"

enum class TLaunchResult {
  Started,      // /bin/sh (cmd.exe) is running the batch file
  NotFound,     // no such file along the search path
  CannotStart,  // found, but unreadable, or the process could not be created or executed
};

// The full path of the batch file name, or "" when there is none. A name with a '/' (on
// Windows also '\' or ':') is taken as it stands (relative to the current directory) and not
// searched for. Directories do not count as files.
std::string FindBatchFile(const std::string& name);

// Starts the batch file named by commandLine (a file name, without arguments) and returns at
// once, as soon as it is known whether /bin/sh (cmd.exe) could be executed.
TLaunchResult WinExec(const std::string& commandLine);

// How a watched batch file stands.
enum class TLaunchEnd {
  NotStarted,  // not found, or it could not start (TLaunchReport::Start says which)
  Running,     // started; its end is not known yet
  Exited,      // it ended with the exit status ExitStatus (0 to 255; on Windows the
               // process's whole exit code, which may be any 32-bit value)
  Killed,      // a signal ended it: ExitStatus holds the signal's number (never on Windows)
  Lost,        // it ended, but how is not known (the process that watched it was killed)
};

// The output that a watched launch keeps: the last kLaunchOutputLines lines of what the batch
// file wrote to its standard output and standard error, taken from at most the last
// kLaunchOutputBytes bytes. The two streams come through pipes of their own, so that each
// still goes where the caller's goes; each keeps its order, and between them the bytes come
// in the order they were read, which for writes close together may not be the order written.
inline constexpr std::size_t kLaunchOutputLines = 20;
inline constexpr std::size_t kLaunchOutputBytes = 8192;

// What a watched launch knows of its batch file.
struct TLaunchReport {
  TLaunchResult Start = TLaunchResult::NotFound;
  std::string Script;  // the full path where it was found; "" when it was not
  TLaunchEnd End = TLaunchEnd::NotStarted;
  int ExitStatus = -1;  // Exited: the exit status; Killed: the signal's number; else -1
  // Once it has ended (Exited, Killed): the last lines of its output, oldest first, each as
  // written (bytes unchanged), without the line end (LF, or CR LF). A last line without a
  // line end counts as a line. Empty while running.
  std::vector<std::string> Output;
  bool OutputCut = false;  // earlier output was dropped to keep within the bounds above

  bool Ended() const {
    return End == TLaunchEnd::Exited || End == TLaunchEnd::Killed || End == TLaunchEnd::Lost;
  }
  // Ended with exit status 0.
  bool Succeeded() const { return End == TLaunchEnd::Exited && ExitStatus == 0; }
};

// A batch file started and watched. Everything runs on the caller's thread; nothing is
// collected behind its back: Poll and Wait collect.
//
// Destroying the object (or starting another with it) stops the watch, never the batch file:
// a batch file that outlives its watcher runs on to its end, its output still going where
// the caller's goes.
//
//   TWatchedLaunch launch;
//   if (launch.Start("gonder.bat") == TLaunchResult::Started) {
//     // in an event loop: call launch.Poll() from a timer (the window does, every 100 ms), or
//     // watch launch.EndFd() for reading; once Poll() returns true, launch.Report() holds the
//     // end and the output. Without one: launch.Wait().
//   }
class TWatchedLaunch {
 public:
  TWatchedLaunch() = default;
  ~TWatchedLaunch();
  TWatchedLaunch(const TWatchedLaunch&) = delete;
  TWatchedLaunch& operator=(const TWatchedLaunch&) = delete;

  // Starts the batch file named by commandLine as WinExec does (same search, same result) and
  // returns as soon as it is known whether /bin/sh could be executed. Report() then holds the
  // result and where the file was found; its End is Running when started, else NotStarted.
  // A watch of an earlier start is given up first.
  //
  // hold, when given and taken, is handed to the batch file's watcher once it has started:
  // the lock is then held until the batch file ends or dies, whether or not this object or
  // its process still exist, and let go before the end can be learnt here (so that a Poll or
  // Wait that returns true finds it free); hold itself lets go of its own share (Taken() is
  // false afterwards). When the start fails, hold keeps the lock.
  TLaunchResult Start(const std::string& commandLine, TLaunchLock* hold = nullptr);

  // Collects what has arrived without blocking; true once the end is known (Report().End is
  // Exited, Killed or Lost), and from then on. False when nothing was started.
  bool Poll();
  // Blocks until the end is known or timeoutMs milliseconds have passed (below 0: no limit);
  // returns Poll()'s answer then.
  bool Wait(int timeoutMs = -1);

  // A file descriptor that becomes readable when Poll has something to collect (a POSIX
  // pipe, for a notifier; a timer calling Poll needs none); -1 when no start is watched, and
  // always on Windows, which has no such descriptor: poll there. It stays
  // open, and readable, until this object is destroyed or starts again, so that a notifier on it
  // can be removed safely once Poll has returned true.
  int EndFd() const { return FEndFd; }

  const TLaunchReport& Report() const { return FReport; }

 private:
  void Release();
  void Finish();

  TLaunchReport FReport;
  int FEndFd = -1;
  std::string FReceived;  // the keeper's end report, as far as it has arrived
  // Windows: what the thread that reads the output and waits for the end shares with us. The
  // thread holds it too, so that it reads on after a watch given up.
  std::shared_ptr<struct TLaunchKeeper> FKeeper;
};
