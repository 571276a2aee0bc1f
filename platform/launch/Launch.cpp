#include "platform/launch/Launch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/launch/LaunchCommon.h"

// How a start runs. The caller forks a middle process, which starts a session of its own,
// forks once more and exits at once; the caller reaps it at once, so nothing it starts is ever
// its child. For WinExec the middle process's child execs /bin/sh on the batch file, and init
// reaps it. For a watched launch that child is the keeper instead: it forks the batch file
// with its standard output and error on two pipes, passes what comes through on to its own
// standard output and error (the caller's) and keeps the last bytes; when the batch file ends
// it reaps it and writes the end report down the end pipe, whose other end the caller holds.
// The keeper then goes on passing on what the batch file's own children write until they
// close, and init reaps it. A caller that goes away closes the end pipe and nothing else:
// the keeper ignores SIGPIPE, and the batch file never writes to a pipe of the caller's.
//
// Between fork and exec (or _exit) only async-signal-safe calls are made: the caller may have
// other threads, whose locks a child could find taken.

namespace {

constexpr const char* kShell = "/bin/sh";

// The end report, as the keeper writes it: the wait status of the batch file, whether output
// was dropped, whether the kept bytes start a line, their count, then the bytes.
struct TEndHeader {
  std::int32_t WaitStatus;
  std::uint8_t Cut;
  std::uint8_t StartsLine;
  std::uint32_t Size;
};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes everything unless the descriptor refuses; async-signal-safe.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void ReportErrno(int reportFd) {
  const int err = errno;
  WriteAll(reportFd, reinterpret_cast<const char*>(&err), sizeof err);
}

void SetSignal(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// Runs in the batch file's process, between fork and exec.
[[noreturn]] void ExecShell(char* const argv[], int reportFd) {
  // Signals the caller ignores or blocks (SIGPIPE, SIGCHLD, ...) must not reach the script.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  ::execv(kShell, argv);
  ReportErrno(reportFd);
  _exit(127);
}

// Closes every descriptor from 3 up except those in keep (ascending; below 0: none).
template <std::size_t N>
void CloseAllBut(const int (&keep)[N]) {
  unsigned from = 3;
  for (const int fd : keep) {
    if (fd < 0) continue;
    const auto upTo = static_cast<unsigned>(fd);
    if (upTo > from && ::syscall(SYS_close_range, from, upTo - 1, 0) != 0)
      for (unsigned other = from; other < upTo; ++other) ::close(static_cast<int>(other));
    from = std::max(from, upTo + 1);
  }
  if (::syscall(SYS_close_range, from, ~0U, 0) != 0)
    for (unsigned other = from; other < 1024; ++other) ::close(static_cast<int>(other));
}

// The batch file's two output pipes, as the keeper reads them.
struct TOutputs {
  pollfd Fds[2];
  int Open = 2;

  // Reads what is there now from each readable pipe (all of it when force), passes it on to
  // the keeper's own descriptor 1 or 2 and into tail (when given).
  void Drain(TLaunchTail* tail, bool force) {
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      pollfd& p = Fds[i];
      if (p.fd < 0 || (!force && !(p.revents & (POLLIN | POLLHUP | POLLERR)))) continue;
      for (;;) {
        const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
          WriteAll(i + 1, buffer, static_cast<std::size_t>(n));  // nowhere to tell a failure
          if (tail) tail->Add(buffer, static_cast<std::size_t>(n));
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        ::close(p.fd);  // end of file, or an error that will not pass
        p.fd = -1;
        --Open;
        break;
      }
      p.revents = 0;
    }
  }
  void WaitForAny(int timeoutMs) {
    while (::poll(Fds, 2, timeoutMs) < 0 && errno == EINTR) {
    }
  }
};

void SendEndReport(int endFd, int waitStatus, const TLaunchTail& tail) {
  const TEndHeader header{waitStatus, tail.Cut, tail.StartsLine(),
                          static_cast<std::uint32_t>(tail.Size)};
  if (!WriteAll(endFd, reinterpret_cast<const char*>(&header), sizeof header)) return;
  const std::size_t start = tail.Start();
  const std::size_t first = std::min(tail.Size, sizeof tail.Bytes - start);
  if (WriteAll(endFd, tail.Bytes + start, first)) WriteAll(endFd, tail.Bytes, tail.Size - first);
}

// The keeper, in the process that the middle one forked; see the top of this file. holdFd,
// when not -1, is a lock (TLaunchLock) held for as long as the batch file runs.
[[noreturn]] void Keep(char* const argv[], int reportFd, int endFd, int holdFd) {
  SetSignal(SIGPIPE, SIG_IGN);  // a watcher that went away must not end the keeper
  SetSignal(SIGCHLD, SIG_DFL);  // the batch file is reaped here, by waitpid
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ReportErrno(reportFd);
    _exit(0);
  }
  const pid_t script = ::fork();
  if (script < 0) {
    ReportErrno(reportFd);
    _exit(0);
  }
  if (script == 0) {
    // Descriptors 0 and the caller's others stay as a batch file always had them.
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ExecShell(argv, reportFd);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(reportFd);
  // The keeper holds nothing of the caller's but its standard output and error.
  int keep[4] = {out[0], err[0], endFd, holdFd};
  std::sort(std::begin(keep), std::end(keep));
  CloseAllBut(keep);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);

  TLaunchTail tail;
  TOutputs outputs{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
  int status = 0;
  for (;;) {
    pid_t ended;
    if (outputs.Open > 0) {
      // The pipes may stay open after the batch file's end (a child of its own holds them),
      // so the end is looked for between reads.
      outputs.WaitForAny(100);
      outputs.Drain(&tail, false);
      ended = ::waitpid(script, &status, WNOHANG);
    } else {
      ended = ::waitpid(script, &status, 0);
    }
    if (ended == script) break;
    if (ended < 0 && errno != EINTR) _exit(0);  // cannot learn the end: the caller sees Lost
  }
  // The lock goes before the report, so that a watcher that learns of the end finds it free.
  if (holdFd >= 0) ::close(holdFd);
  outputs.Drain(&tail, true);  // everything the batch file wrote before it ended
  SendEndReport(endFd, status, tail);
  ::close(endFd);
  // What the batch file's own children write later still goes where the caller's output goes.
  while (outputs.Open > 0) {
    outputs.WaitForAny(-1);
    outputs.Drain(nullptr, false);
  }
  _exit(0);
}

// Starts the found script: detached (endFd < 0) or under a keeper that reports to endFd and
// holds holdFd (when not -1) until the script ends.
TLaunchResult Spawn(std::string script, int endFd, int holdFd = -1) {
  if (::access(script.c_str(), R_OK) != 0) return TLaunchResult::CannotStart;

  // Everything the children need is made before fork.
  std::string shell = kShell;
  char* const argv[] = {shell.data(), script.data(), nullptr};

  // The batch file's process writes its exec error into the pipe; a successful exec closes
  // the pipe (O_CLOEXEC), so reading end-of-file means the shell is running.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return TLaunchResult::CannotStart;

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return TLaunchResult::CannotStart;
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      if (endFd < 0) ExecShell(argv, report[1]);
      Keep(argv, report[1], endFd, holdFd);
    }
    if (grandchild < 0) ReportErrno(report[1]);
    _exit(0);
  }

  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return n == 0 ? TLaunchResult::Started : TLaunchResult::CannotStart;
}

}  // namespace

TLaunchResult WinExec(const std::string& commandLine) {
  std::string script = FindBatchFile(commandLine);
  if (script.empty()) return TLaunchResult::NotFound;
  return Spawn(std::move(script), -1);
}

// --- TWatchedLaunch --------------------------------------------------------------------------

TWatchedLaunch::~TWatchedLaunch() { Release(); }

void TWatchedLaunch::Release() {
  CloseFd(FEndFd);
  FReceived.clear();
}

TLaunchResult TWatchedLaunch::Start(const std::string& commandLine, TLaunchLock* hold) {
  Release();
  FReport = {};
  FReport.Script = FindBatchFile(commandLine);
  if (FReport.Script.empty()) return FReport.Start = TLaunchResult::NotFound;

  int end[2];
  if (::pipe2(end, O_CLOEXEC) != 0) return FReport.Start = TLaunchResult::CannotStart;
  const int holdFd = hold && hold->Taken() ? static_cast<int>(hold->Handle()) : -1;
  FReport.Start = Spawn(FReport.Script, end[1], holdFd);
  ::close(end[1]);
  if (FReport.Start != TLaunchResult::Started) {
    ::close(end[0]);
    return FReport.Start;
  }
  if (hold) hold->Release();  // the keeper has its own share now
  FEndFd = end[0];
  ::fcntl(FEndFd, F_SETFL, O_NONBLOCK);
  FReport.End = TLaunchEnd::Running;
  return FReport.Start;
}

bool TWatchedLaunch::Poll() {
  if (FReport.End != TLaunchEnd::Running) return FReport.Ended();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(FEndFd, buffer, sizeof buffer);
    if (n > 0) {
      // A report is never longer than this; anything more is not the keeper's.
      if (FReceived.size() < sizeof(TEndHeader) + kLaunchOutputBytes)
        FReceived.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return false;
    break;  // end of file: the keeper has said all it will
  }
  Finish();
  return true;
}

void TWatchedLaunch::Finish() {
  FReport.End = TLaunchEnd::Lost;
  TEndHeader header{};
  if (FReceived.size() < sizeof header) return;
  std::memcpy(&header, FReceived.data(), sizeof header);
  const std::string_view bytes = std::string_view(FReceived).substr(sizeof header);
  if (bytes.size() != header.Size) return;
  if (WIFEXITED(header.WaitStatus)) {
    FReport.End = TLaunchEnd::Exited;
    FReport.ExitStatus = WEXITSTATUS(header.WaitStatus);
  } else if (WIFSIGNALED(header.WaitStatus)) {
    FReport.End = TLaunchEnd::Killed;
    FReport.ExitStatus = WTERMSIG(header.WaitStatus);
  } else {
    return;
  }
  SetLaunchOutput(FReport, bytes, header.StartsLine != 0, header.Cut != 0);
  FReceived.clear();
}

bool TWatchedLaunch::Wait(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  while (!Poll()) {
    if (FReport.End != TLaunchEnd::Running) return false;
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd p{FEndFd, POLLIN, 0};
    ::poll(&p, 1, wait);
  }
  return true;
}
