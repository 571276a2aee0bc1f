/*
 * Runs a program in a child process and reports its time, peak memory and exit status. RunMeasured
 * starts this same executable as a helper, whose RunMeasuredChild forks, runs the program, waits
 * for it and prints one line, which comes back through a pipe. InitMeasure must come first, since
 * the helper is started from the path it stores. UseCores narrows the cores in the forked child,
 * so the helper keeps its own.
 */
#include "bench/Measure.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace {

std::string& SelfPath() {
  static std::string path;
  return path;
}

}  // namespace

// Takes a copy, so sorting leaves the caller's order alone. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5,
// and {3, 1, 2} gives 2.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void InitMeasure() { SelfPath() = std::filesystem::read_symlink("/proc/self/exe").string(); }

bool UseCores(int cores) {
  // Read once, at the first call, before anything is narrowed here. Later calls choose from this
  // full set, so UseCores(0) after UseCores(2) gives all the cores back.
  static const cpu_set_t all = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(0, sizeof set, &set);
    return set;
  }();
  cpu_set_t set = all;
  if (cores > 0) {
    CPU_ZERO(&set);
    // With CPUs 2, 3 and 6 allowed, cores = 2 takes 2 and 3. Asking for more than there are takes
    // them all.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
      if (!CPU_ISSET(cpu, &all)) continue;
      CPU_SET(cpu, &set);
      ++taken;
    }
  }
  return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

TProcessResult RunMeasured(const std::vector<std::string>& argv, const std::string& dir,
                           const TRunOptions& options) {
  // RunMeasuredChild reads these by position, with the program starting at argv[6]; change both
  // sides together.
  std::vector<std::string> args = {SelfPath(),
                                   "--measure-child",
                                   dir,
                                   options.Stdout.empty() ? "-" : options.Stdout,
                                   std::to_string(options.Cores),
                                   "--"};
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<char*> cargs;
  // The pointers lead into args, which must not grow or change from here until the spawn.
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps both ends out of the helper; the copy that dup2 makes as its standard
  // output does stay open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, SelfPath().c_str(), &actions, nullptr, cargs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    throw std::runtime_error("cannot start the measuring helper: " +
                             std::string(std::strerror(rc)));
  }
  std::string report;
  char chunk[256];
  // read returns 0 once all write ends are closed, which is why this process closes its own before
  // the loop.
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Reaps the helper so that no zombie stays; its status is not used, as the report carries the
  // program's.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  TProcessResult result;
  unsigned long long peak = 0;
  if (std::sscanf(report.c_str(), "%lf %llu %d", &result.Seconds, &peak, &result.Status) != 3)
    throw std::runtime_error("the measuring helper reported nothing for " + argv[0]);
  result.PeakBytes = peak;
  return result;
}

bool RunMeasuredChild(int argc, char** argv) {
  if (argc < 7 || std::strcmp(argv[1], "--measure-child") != 0 || std::strcmp(argv[5], "--") != 0)
    return false;
  const char* dir = argv[2];
  const std::string out = argv[3];
  const int cores = std::atoi(argv[4]);
  char** program = argv + 6;
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  TProcessResult result;
  result.Seconds = SecondsOf([&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The change of directory comes before out is opened, so a relative out lands in dir. _exit
      // leaves alone the stdio buffers copied from the helper.
      if (::chdir(dir) != 0 || !UseCores(cores)) ::_exit(126);
      const int outFd = out == "-"
                            ? devNull
                            : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (outFd < 0) ::_exit(126);
      ::dup2(outFd, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      ::execvp(program[0], program);
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (pid > 0 && ::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Linux gives ru_maxrss in KiB: 2048 becomes 2,097,152 bytes.
    result.PeakBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    result.Status = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  });
  std::printf("%.9f %llu %d\n", result.Seconds, static_cast<unsigned long long>(result.PeakBytes),
              result.Status);
  return true;
}
