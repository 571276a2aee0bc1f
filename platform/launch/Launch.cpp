#include "platform/launch/Launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/sysutils/FileUtils.h"

namespace {

constexpr const char* kShell = "/bin/sh";

std::string InDirectory(std::string_view dir, const std::string& name) {
  std::string path(dir.empty() ? std::string_view(".") : dir);  // "": the current directory
  if (path.back() != '/') path += '/';
  return path + name;
}

// Runs in the grandchild, between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecShell(char* const argv[], int reportFd) {
  // Signals the caller ignores or blocks (SIGPIPE, SIGCHLD, ...) must not reach the script.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  ::execv(kShell, argv);
  const int err = errno;
  [[maybe_unused]] ssize_t n = ::write(reportFd, &err, sizeof err);
  _exit(127);
}

}  // namespace

std::string FindBatchFile(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return FileExists(name) ? ExpandFileName(name) : "";

  std::vector<std::string> dirs{ExtractFilePath(ProgramFileName()), "."};
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    for (;;) {
      const auto colon = rest.find(':');
      dirs.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const auto& dir : dirs) {
    const std::string candidate = InDirectory(dir, name);
    if (FileExists(candidate)) return ExpandFileName(candidate);
  }
  return {};
}

TLaunchResult WinExec(const std::string& commandLine) {
  std::string script = FindBatchFile(commandLine);
  if (script.empty()) return TLaunchResult::NotFound;
  if (::access(script.c_str(), R_OK) != 0) return TLaunchResult::CannotStart;

  // Everything the children need is made before fork: after it, in a process that may have
  // other threads, only async-signal-safe calls are allowed.
  std::string shell = kShell;
  char* const argv[] = {shell.data(), script.data(), nullptr};

  // The grandchild writes its exec error into the pipe; a successful exec closes the pipe
  // (O_CLOEXEC), so reading end-of-file means the shell is running.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return TLaunchResult::CannotStart;

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return TLaunchResult::CannotStart;
  }
  if (child == 0) {
    // The middle process only forks and exits, so the script is handed to init, which reaps
    // it: the caller has nothing to wait for later.
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) ExecShell(argv, report[1]);
    if (grandchild < 0) {
      const int err = errno;
      [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
    }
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
