// The writer's system calls as they happen: this program puts its own fdatasync, fsync, fchmod
// and access in front of the C library's, to see their order and to make them fail.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/classes/TempFileName.h"
#include "platform/classes/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::string gWatched;               // the target whose content each flush notes
std::vector<std::string> gFlushes;  // "<call> <file|directory>, target <content>"
bool gFailFchmod = false;
bool gNoProcFd = false;  // as on a system without /proc: no unnamed files

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void NoteFlush(const char* call, int fd) {
  if (gWatched.empty()) return;
  struct stat st {};
  ::fstat(fd, &st);
  std::string content = "missing";
  if (fs::exists(gWatched)) content = ReadFileBytes(gWatched);
  gFlushes.push_back(std::string(call) + (S_ISDIR(st.st_mode) ? " directory" : " file") +
                     ", target " + content);
}

}  // namespace

extern "C" int fdatasync(int fd) {
  NoteFlush("fdatasync", fd);
  return Real<int (*)(int)>("fdatasync")(fd);
}

extern "C" int fsync(int fd) {
  NoteFlush("fsync", fd);
  return Real<int (*)(int)>("fsync")(fd);
}

extern "C" int fchmod(int fd, mode_t mode) {
  if (gFailFchmod) {
    errno = EPERM;  // as a file system whose bits cannot be set
    return -1;
  }
  return Real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

extern "C" int access(const char* path, int mode) {
  if (gNoProcFd && std::strncmp(path, "/proc/", 6) == 0) {
    errno = ENOENT;
    return -1;
  }
  return Real<int (*)(const char*, int)>("access")(path, mode);
}

namespace {

class SysFilePosixTest : public testing::Test {
 protected:
  void TearDown() override {
    gWatched.clear();
    gFlushes.clear();
    gFailFchmod = gNoProcFd = false;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path(""))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
};

}  // namespace

TEST_F(SysFilePosixTest, TheDataReachTheDiskBeforeTheRenameAndTheDirectoryAfterIt) {
  gWatched = dir.Write("PLUDAT", "old");
  WriteFileBytes(gWatched, "new");
  EXPECT_EQ(gFlushes, (std::vector<std::string>{"fdatasync file, target old",
                                                "fsync directory, target new"}));
  gFlushes.clear();
  // In place there is no rename: the file's data are flushed, once they are all written.
  fs::create_hard_link(gWatched, dir.Path("second name"));
  WriteFileBytes(gWatched, "newer");
  EXPECT_EQ(gFlushes, (std::vector<std::string>{"fdatasync file, target newer"}));
}

TEST_F(SysFilePosixTest, BitsThatCannotBeGivenToTheTemporaryFileAreKeptByWritingInPlace) {
  const std::string target = dir.Write("list.csv", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::uint64_t inode = FileIdOf(target);
  gFailFchmod = true;
  WriteFileBytes(target, "new");
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FileIdOf(target), inode);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  EXPECT_EQ(Names(), std::vector<std::string>{"list.csv"});
}

TEST_F(SysFilePosixTest, AWriteKilledMidwayLeavesTheOldFileAndNothingElse) {
  const std::string target = dir.Write("PLUDAT", "old");
  for (const bool unnamed : {true, false}) {
    const TChildRun run = RunInChild([&] {
      gNoProcFd = !unnamed;
      TSafeFileWriter writer(target);
      writer.Write(std::string(3 << 20, 'x'));  // past the buffer: on the disk
      std::raise(SIGKILL);
      return 0;
    });
    EXPECT_EQ(run.Status, -1);
    EXPECT_EQ(ReadFileBytes(target), "old");
    const auto names = Names();
    if (unnamed) {
      EXPECT_EQ(names, std::vector<std::string>{"PLUDAT"}) << "unnamed file";
    } else {
      ASSERT_EQ(names.size(), 2u);  // the named file stays until the next write
      EXPECT_TRUE(IsTempFileName(names[0], "PLUDAT")) << names[0];
      WriteFileBytes(target, "next");
      EXPECT_EQ(Names(), std::vector<std::string>{"PLUDAT"});
      EXPECT_EQ(ReadFileBytes(target), "next");
    }
  }
}

TEST_F(SysFilePosixTest, ANamedTemporaryFileIsLeftAloneByAnotherWriterWhileItIsWritten) {
  gNoProcFd = true;
  const std::string target = dir.Write("PLUDAT", "old");
  const std::string first(3 << 20, 'a');
  TSafeFileWriter a(target);
  a.Write(first);
  ASSERT_EQ(Names().size(), 2u);
  WriteFileBytes(target, "second");
  ASSERT_EQ(Names().size(), 2u);  // a's file is still there
  a.Commit();
  EXPECT_EQ(ReadFileBytes(target), first);
  EXPECT_EQ(Names(), std::vector<std::string>{"PLUDAT"});
}
