// For tests: small files in a temporary directory of their own, a full disk, a file that this
// process may not read, and work run in a child process. Windows has no file-size limit, no
// root to drop and no fork: tests of those faults skip there (SKIP_ON_WINDOWS) before they
// would make one of these.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/Environment.h"
#include "platform/sysutils/TestSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

class TempDir {
 public:
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id too: the same test may run at once in another build on this machine.
    std::string name = std::string("kelvaro_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(::getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    FPath = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TempDir() { RemoveTestFolder(FPath); }

  // Writes bytes to a file in the directory and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Read(const std::string& name) const { return ReadFileBytes(Path(name)); }
  // The full path of name ("lists/d.csv"), written with the system's separator. Joined as
  // bytes: on Windows std::filesystem::path would take an 8-bit name for another code page's.
  std::string Path(const std::string& name) const {
    std::string path = FPath.string() + '/' + name;
    if (kWindows) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  const std::filesystem::path& Dir() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// Which file a name leads to: the same number for the same file, across its names; a file
// replaced under its name has another.
inline std::uint64_t FileIdOf(const std::filesystem::path& path) {
#ifdef _WIN32
  const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  EXPECT_TRUE(::GetFileInformationByHandle(file, &info)) << path;
  ::CloseHandle(file);
  return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
#else
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
#endif
}

// While it lives, temporary files go to dir ($TMPDIR; on Windows %TMP% and %TEMP%, which
// GetTempPath reads), so that a test sees what is left there.
class TemporaryFilesIn {
 public:
  explicit TemporaryFilesIn(const std::filesystem::path& dir) {
    for (const char* name : Names()) {
      const char* old = std::getenv(name);
      FOld.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      SetEnv(name, dir.string());
    }
  }
  ~TemporaryFilesIn() {
    for (std::size_t i = 0; i < FOld.size(); ++i)
      if (FOld[i])
        SetEnv(Names()[i], *FOld[i]);
      else
        UnsetEnv(Names()[i]);
  }
  TemporaryFilesIn(const TemporaryFilesIn&) = delete;
  TemporaryFilesIn& operator=(const TemporaryFilesIn&) = delete;

 private:
  static std::vector<const char*> Names() {
    return kWindows ? std::vector<const char*>{"TMP", "TEMP"} : std::vector<const char*>{"TMPDIR"};
  }
  std::vector<std::optional<std::string>> FOld;
};

// Whether a child's peak memory is the program's own. ThreadSanitizer counts its shadow memory,
// several times the program's, in it, so bounds on the peak do not hold there.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif

#ifdef _WIN32

// What a piece of work run in a child process of its own came to.
struct TChildRun {
  int Status = -1;
  std::size_t PeakBytes = 0;
};

// The Windows stand-ins of the POSIX helpers below: a test that reaches one has forgotten its
// SKIP_ON_WINDOWS, and fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t) { ADD_FAILURE() << "Windows has no file-size limit"; }
};
class WithoutRootRights {
 public:
  WithoutRootRights() { ADD_FAILURE() << "Windows has no root to drop"; }
};
inline void AllowEveryone(const std::filesystem::path&) {}
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const std::filesystem::path&) {
    ADD_FAILURE() << "Windows has no directory that a test can make read-only";
  }
};
inline TChildRun RunInChild(const std::function<int()>&) {
  ADD_FAILURE() << "Windows has no fork";
  return {};
}

// While it lives, no other open of path succeeds, reading included: Windows's counterpart of
// a file whose permission bits shut the user out.
class UnreadableFile {
 public:
  explicit UnreadableFile(const std::filesystem::path& path)
      : FHandle(::CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(FHandle, INVALID_HANDLE_VALUE) << path;
  }
  ~UnreadableFile() {
    if (FHandle != INVALID_HANDLE_VALUE) ::CloseHandle(FHandle);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

 private:
  HANDLE FHandle;
};

#else

// While it lives, no file of the process may grow beyond maxBytes: a write past it is cut
// short, as on a full disk, and reports the error (the signal it would raise is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t maxBytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit small = FOld;
    small.rlim_cur = maxBytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

// While it lives, a process that runs as root runs as the user "nobody" (65534), so that
// permission bits really stop it: root reads and writes every file whatever its mode, and CI
// runs as root. The saved user id stays root, which lets the destructor return to it. Files
// the test makes meanwhile must lie where nobody may write (see AllowEveryone). Does nothing
// for an ordinary user, whom the bits stop already.
class WithoutRootRights {
 public:
  WithoutRootRights() : FWasRoot(::geteuid() == 0) {
    if (!FWasRoot) return;
    const gid_t nobody = 65534;
    EXPECT_EQ(::setgroups(0, nullptr), 0);
    EXPECT_EQ(::setresgid(nobody, nobody, 0), 0);
    EXPECT_EQ(::setresuid(nobody, nobody, 0), 0);
  }
  ~WithoutRootRights() {
    if (!FWasRoot) return;
    EXPECT_EQ(::setresuid(0, 0, 0), 0);
    EXPECT_EQ(::setresgid(0, 0, 0), 0);
    EXPECT_EQ(::setgroups(0, nullptr), 0);
  }
  WithoutRootRights(const WithoutRootRights&) = delete;
  WithoutRootRights& operator=(const WithoutRootRights&) = delete;

 private:
  bool FWasRoot;
};

// Opens a directory (or a file) to every user, for what a test running WithoutRootRights
// makes or writes.
inline void AllowEveryone(const std::filesystem::path& dir) {
  std::filesystem::permissions(dir, std::filesystem::perms::all,
                               std::filesystem::perm_options::add);
}

// While it lives, the running account may not create or remove files in dir, whoever it is:
// the directory loses its write bits, and a process that runs as root runs as nobody, whom
// the bits stop (WithoutRootRights). A file in it that the test wants written must be open to
// every user (AllowEveryone); one that it wants refused must be read-only to all.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const std::filesystem::path& dir)
      : FDir(dir), FOld(std::filesystem::status(dir).permissions()) {
    namespace fs = std::filesystem;
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    FAsNobody.emplace();
  }
  ~ReadOnlyDirectory() {
    FAsNobody.reset();
    std::filesystem::permissions(FDir, FOld);
  }
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

 private:
  const std::filesystem::path FDir;
  const std::filesystem::perms FOld;
  std::optional<WithoutRootRights> FAsNobody;
};

// What a piece of work run in a child process of its own came to: its exit status (-1 when a
// signal ended it, as a sanitizer's or the system's out-of-memory end does) and the most memory
// it held at once.
struct TChildRun {
  int Status = -1;
  std::size_t PeakBytes = 0;
};

// Runs work in a forked child and waits for it; work's result is the child's exit status. Its
// gtest assertions do not reach the parent: report through the status and stderr.
inline TChildRun RunInChild(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
    }
    std::fflush(nullptr);
    ::_exit(status);
  }
  TChildRun run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.PeakBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  return run;
}

// While it lives, this process may not read path: its permission bits are cleared and, as
// root, the process runs as nobody (WithoutRootRights). Files the test makes meanwhile must
// lie where nobody may write.
class UnreadableFile {
 public:
  explicit UnreadableFile(const std::filesystem::path& path)
      : FLocked((std::filesystem::permissions(path, std::filesystem::perms::none), true)) {}
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

 private:
  const bool FLocked;  // the bits are cleared while still root, before FAsNobody
  const WithoutRootRights FAsNobody;
};

#endif
