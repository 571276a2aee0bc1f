#include "platform/classes/FileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/TempFileName.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"
#include "platform/sysutils/FileUtils.h"

namespace fs = std::filesystem;

namespace {

class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kelvaro_fs_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           // The same test may run at once in another build on this machine.
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  int FilesIn() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  fs::path dir;
};

}  // namespace

TEST_F(FileStreamTest, OpenErrorNamesFullPathAndReason) {
  const auto missing = dir / "nope.csv";
  try {
    ReadFileBytes(missing.string());
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + missing.string() + "\". " + FaultText(TFault::NoSuchFile));
  }
}

TEST_F(FileStreamTest, ReplacesContentAndKeepsPermissionBits) {
  const auto target = dir / "out";
  std::ofstream(target) << "old content";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileBytes(target.string(), "new");
  EXPECT_EQ(ReadFileBytes(target.string()), "new");
  if (!kWindows) {  // whose files have no such bits, only the read-only mark
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, CreateErrorLeavesNoTrace) {
  const auto target = dir / "missing_dir" / "PLUDAT";
  try {
    WriteFileBytes(target.string(), "x");
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + target.string() + "\". " + FaultText(TFault::NoSuchFolder));
  }
  EXPECT_EQ(FilesIn(), 0);
}

TEST_F(FileStreamTest, WriteErrorKeepsTheOldFileExactly) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  try {
    const FileSizeLimit fullDisk(1000);
    WriteFileBytes(target.string(), std::string(5000, 'x'));
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    // The platform's text, with the file as named and the system's reason around it.
    EXPECT_EQ(e.what(), target.string() + ": Stream write error: " + SysErrorMessage(EFBIG));
  }
  EXPECT_EQ(ReadFileBytes(target.string()), "old");
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, WritesThroughALinkToItsFile) {
  SKIP_ON_WINDOWS("its symbolic links need rights that a shop's user lacks, and Wine makes none");
  const auto real = dir / "real";
  const auto link = dir / "link";
  std::ofstream(real) << "old";
  fs::create_symlink(real, link);
  WriteFileBytes(link.string(), "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real.string()), "new");
}

namespace {

// While it lives, path is held open as another program holds a file: on POSIX systems with
// the lock that a running writer keeps on its temporary file; on Windows shared with readers
// only, as a program reading it (a transfer reading PLUDAT) or the writer itself holds it.
class THeldFile {
 public:
  explicit THeldFile(const fs::path& path) {
#ifdef _WIN32
    FHandle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    EXPECT_NE(FHandle, INVALID_HANDLE_VALUE) << path;
#else
    FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(FFd, LOCK_EX), 0) << path;
#endif
  }
  ~THeldFile() { Release(); }
  void Release() {
#ifdef _WIN32
    if (FHandle != INVALID_HANDLE_VALUE) ::CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
#else
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
#endif
  }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

 private:
#ifdef _WIN32
  HANDLE FHandle = INVALID_HANDLE_VALUE;
#else
  int FFd = -1;
#endif
};

}  // namespace

TEST_F(FileStreamTest, WritesInPlaceWhereAReplaceWouldLoseSomething) {
  // A second name would be split from the new file; a directory that may not be written has
  // no room for a temporary file, though the file itself may be written.
  const struct Case {
    const char* what;
    bool secondName;
    bool readOnlyDirectory;
  } cases[] = {{"hard link", true, false}, {"read-only directory", false, true}};
  for (const Case& c : cases) {
    // (Windows has no folder that a test can make read-only: see ReadOnlyDirectory.)
    if (kWindows && c.readOnlyDirectory) continue;
    const auto target = dir / "list.csv";
    std::ofstream(target) << "old content, longer than the new";
    AllowEveryone(target);
    if (c.secondName) fs::create_hard_link(target, dir / "other name");
    const std::uint64_t id = FileIdOf(target);
    {
      std::optional<ReadOnlyDirectory> readOnly;
      if (c.readOnlyDirectory) readOnly.emplace(dir);
      WriteFileBytes(target.string(), "new");
    }
    EXPECT_EQ(ReadFileBytes(target.string()), "new") << c.what;
    EXPECT_EQ(FileIdOf(target), id) << c.what;
    if (!kWindows) {
      EXPECT_EQ(fs::status(target).permissions(), fs::perms::all) << c.what;
    }
    if (c.secondName) {
      EXPECT_EQ(ReadFileBytes((dir / "other name").string()), "new") << c.what;
    }
    EXPECT_EQ(FilesIn(), c.secondName ? 2 : 1) << c.what;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

TEST_F(FileStreamTest, AFileOfManyMiBIsWrittenWholeWhileTheDiskIsAskedToTakeItAlready) {
  // Past several of the steps at which the writer starts the disk's write early, in pieces of
  // odd sizes (buffered and written straight), replaced and in place (a second name), and over
  // an old file longer than the new one.
  std::string bytes(29 * (std::size_t{1} << 20) + 12345, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  for (const bool inPlace : {false, true}) {
    const auto target = dir / "PLUDAT";
    std::ofstream(target, std::ios::binary) << bytes << "and an old tail";
    if (inPlace) fs::create_hard_link(target, dir / "other name");
    {
      TSafeFileWriter writer(target.string());
      for (std::size_t at = 0, n = 1; at < bytes.size(); at += n, n = n * 7 % 3000001 + 1)
        writer.Write(std::string_view(bytes).substr(at, n));
      writer.Commit();
    }
    EXPECT_TRUE(ReadFileBytes(target.string()) == bytes) << "in place: " << inPlace;
    if (inPlace) {
      EXPECT_TRUE(ReadFileBytes((dir / "other name").string()) == bytes);
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

TEST_F(FileStreamTest, ATargetWithSeveralNamesIsReplacedWhenItsOtherNamesMustKeepTheirBytes) {
  // Written in place every name shows the new bytes; replaced, the other name keeps the old
  // ones (a copy kept of the file must never change with it).
  const struct Case {
    TLinkedTarget linked;
    const char* other;
    bool sameFile;
  } cases[] = {{TLinkedTarget::WriteInPlace, "new", true}, {TLinkedTarget::Replace, "old", false}};
  for (const Case& c : cases) {
    const auto target = dir / "PLUDAT";
    std::ofstream(target) << "old";
    fs::create_hard_link(target, dir / "kept");
    {
      TSafeFileWriter writer(target.string(), c.linked);
      writer.Write("new");
      writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target.string()), "new") << c.other;
    EXPECT_EQ(ReadFileBytes((dir / "kept").string()), c.other);
    EXPECT_EQ(FileIdOf(target) == FileIdOf(dir / "kept"), c.sameFile) << c.other;
    EXPECT_EQ(FilesIn(), 2) << c.other;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

TEST_F(FileStreamTest, ACommittedFileGivesItsBytesToAnotherWithoutWritingThemAgain) {
  SKIP_ON_WINDOWS("Windows keeps a second write: no reflink or hard link is made there");
  const auto target = dir / "PLUDAT";
  const auto copies = dir / "copies";
  fs::create_directories(copies);
  const std::string bytes(300000, 'x');
  TSafeFileWriter writer(target.string());
  writer.Write(bytes);
  // Nothing to give before the file is complete.
  EXPECT_NE(writer.LinkAs((copies / "early").string()), 0);
  writer.Commit();
  EXPECT_TRUE(SameFileSystem(writer.Target(), copies.string() + "/"));

  // A second name of the very file, which must not exist yet.
  EXPECT_EQ(writer.LinkAs((copies / "linked").string()), 0);
  EXPECT_EQ(ReadFileBytes((copies / "linked").string()), bytes);
  EXPECT_EQ(FileIdOf(copies / "linked"), FileIdOf(target));
  EXPECT_EQ(writer.LinkAs((copies / "linked").string()), EEXIST);

  // Shared where the file system can (ext4 cannot: the copy stays empty and writable), and
  // copied by the system else; either way a file of its own.
  {
    TSafeFileWriter copy((copies / "cloned").string());
    const int err = writer.ShareInto(copy, false);
    if (err != 0) copy.Write("written");
    copy.Commit();
    EXPECT_EQ(ReadFileBytes((copies / "cloned").string()), err == 0 ? bytes : "written");
  }
  {
    TSafeFileWriter copy((copies / "copied").string());
    EXPECT_EQ(writer.ShareInto(copy, true), 0);
    copy.Commit();
  }
  EXPECT_EQ(ReadFileBytes((copies / "copied").string()), bytes);
  EXPECT_NE(FileIdOf(copies / "copied"), FileIdOf(target));
}

TEST_F(FileStreamTest, AFileWrittenInPlaceIsNeverGivenASecondName) {
  // Its next write would be in place too, and change the second name with it.
  SKIP_ON_WINDOWS("Windows makes no hard link here");
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  fs::create_hard_link(target, dir / "other");
  TSafeFileWriter writer(target.string());
  writer.Write("new");
  writer.Commit();
  EXPECT_EQ(writer.LinkAs((dir / "kept").string()), EINVAL);
  EXPECT_FALSE(fs::exists(dir / "kept"));
}

TEST_F(FileStreamTest, AFileThatMayNotBeWrittenIsRefusedWhereverItLies) {
  SKIP_ON_WINDOWS("a folder's read-only mark does not stop writes, and there is no root to drop");
  const auto target = dir / "list.csv";
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ReadOnlyDirectory readOnly(dir);
  for (const fs::path& path : {target, dir / "new.csv"}) {
    try {
      WriteFileBytes(path.string(), "new");
      ADD_FAILURE() << "no error for " << path;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot create file \"" + path.string() + "\". " + FaultText(TFault::AccessDenied));
    }
  }
  EXPECT_EQ(ReadFileBytes(target.string()), "old");
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, WritesThroughLinksToTheFileTheyNameAndCreatesAMissingOne) {
  SKIP_ON_WINDOWS("its symbolic links need rights that a shop's user lacks, and Wine makes none");
  const struct Case {
    const char* what;
    const char* linkText;  // as the link holds it, from dir/links
    bool exists;
  } cases[] = {
      {"absolute, to an existing file", "", true},
      {"relative, to an existing file", "../files/real", true},
      {"relative, to a missing file", "../files/real", false},
      {"absolute, to a missing file", "", false},
      {"to a link to a missing file", "hop", false},
  };
  for (const Case& c : cases) {
    fs::create_directories(dir / "links");
    fs::create_directories(dir / "files");
    const auto real = dir / "files" / "real";
    if (c.exists) std::ofstream(real) << "old";
    const auto link = dir / "links" / "link";
    const std::string text = *c.linkText ? c.linkText : real.string();
    if (text == "hop") fs::create_symlink("../files/real", dir / "links" / "hop");
    fs::create_symlink(text, link);
    WriteFileBytes(link.string(), "new");
    EXPECT_TRUE(fs::is_symlink(link)) << c.what;
    EXPECT_EQ(fs::read_symlink(link).string(), text) << c.what;
    EXPECT_EQ(ReadFileBytes(real.string()), "new") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "files"), fs::directory_iterator()), 1)
        << c.what;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

TEST_F(FileStreamTest, KeepsTheOwnerAndGroupWhereTheProcessMay) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have an access list, not an owner and group that move with them";
#else
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  uid_t owner = ::geteuid();
  gid_t group = ::getegid();
  if (owner == 0) {
    owner = group = 65534;  // root may give the file to anyone, and must keep it theirs
  } else {
    // An ordinary user may only move a file to another group of theirs.
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i)
      if (groups[i] != group) group = groups[i];
    if (group == ::getegid()) GTEST_SKIP() << "the account has no second group to keep";
  }
  ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  WriteFileBytes(target.string(), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(ReadFileBytes(target.string()), "new");
#endif
}

TEST_F(FileStreamTest, RemovesTheLeftoversOfItsOwnNameAndNothingElse) {
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  const std::string leftover = NewTempFileName("PLUDAT");
  std::ofstream(dir / leftover) << "left by a killed run";
  const std::string lookAlike = ".PLUDAT.backup";
  ASSERT_FALSE(IsTempFileName(lookAlike, "PLUDAT"));
  // Each one is kept: a file of the user's own, another file's leftover, a directory, and one
  // that a writer running meanwhile holds.
  const std::string others[] = {lookAlike, NewTempFileName("PLU.CSV"), NewTempFileName("PLUDA"),
                                "." + leftover};
  for (const std::string& name : others) std::ofstream(dir / name) << "keep";
  const std::string directory = NewTempFileName("PLUDAT");
  fs::create_directory(dir / directory);
  const std::string held = NewTempFileName("PLUDAT");
  std::ofstream(dir / held) << "being written";
  THeldFile holder(dir / held);

  WriteFileBytes(target.string(), "new");
  holder.Release();
  EXPECT_EQ(ReadFileBytes(target.string()), "new");
  EXPECT_FALSE(fs::exists(dir / leftover));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir / directory));
  EXPECT_TRUE(fs::exists(dir / held));
}

TEST_F(FileStreamTest, TwoWritersOfOneFileAtOnceEachReplaceItWhole) {
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  const std::string first(3 << 20, 'a');  // more than the buffer: it reaches the disk
  TSafeFileWriter a(target.string());
  a.Write(first);
  {
    TSafeFileWriter b(target.string());  // its clean-up must leave a's file alone
    b.Write("second");
    b.Commit();
  }
  EXPECT_EQ(ReadFileBytes(target.string()), "second");
  a.Commit();
  EXPECT_EQ(ReadFileBytes(target.string()), first);
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, AProgramReadingTheTargetDelaysTheReplaceOnlyWhileItHoldsIt) {
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  THeldFile reader(target);
  std::thread letGo([&reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reader.Release();
  });
  WriteFileBytes(target.string(), "new");
  letGo.join();
  EXPECT_EQ(ReadFileBytes(target.string()), "new");
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, ATargetHeldThroughoutIsReportedAndKeptWhole) {
  if (!kWindows) GTEST_SKIP() << "POSIX systems replace a file that is held open";
  const auto target = dir / "PLUDAT";
  std::ofstream(target) << "old";
  const THeldFile reader(target);
  try {
    WriteFileBytes(target.string(), "new");
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(
        std::string(e.what()).starts_with("Cannot create file \"" + target.string() + "\". "))
        << e.what();
  }
  EXPECT_EQ(ReadFileBytes(target.string()), "old");
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(FileStreamTest, ATurkishNameInTheAnsiCodePageNamesTheFileThatWindowsShows) {
#ifdef _WIN32
  if (::GetACP() != 1254)
    GTEST_SKIP() << "needs the Turkish code page (under Wine: LC_ALL=tr_TR.UTF-8)";
  // Bytes as the settings file and a Turkish list hold them, and as Windows lists the file.
  const std::string ansi = (dir / "").string() + "\xC7\xDDLEK \xDE\xD0.CSV";
  const fs::path wide = dir / L"\u00C7\u0130LEK \u015E\u011E.CSV";
  WriteFileBytes(ansi, "1,ELMA\r\n");
  EXPECT_TRUE(fs::exists(wide));
  EXPECT_EQ(ReadFileBytes(ansi), "1,ELMA\r\n");
  WriteFileBytes(ansi, "2,ARMUT\r\n");  // the replace, with its temporary file beside it
  std::ifstream file(wide, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "2,ARMUT\r\n");
  EXPECT_EQ(FilesIn(), 1);
#else
  GTEST_SKIP() << "POSIX systems take a name's bytes as they are";
#endif
}

// Only a regular file is read: a device or a named pipe is refused by name before a byte is
// read (a pipe without a writer would hold the open for ever, a device may never end), and a
// read never goes past its bound.
TEST_F(FileStreamTest, OnlyARegularFileIsReadAndNeverPastItsBound) {
  std::vector<std::string> refused;
#ifdef _WIN32
  refused.push_back("NUL");  // the null device, in any folder
#else
  const std::string pipe = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  refused = {pipe, (dir / "zero").string(), "/dev/null"};
#endif
  for (const std::string& path : refused) {
    const std::string error = ErrorOf([&] { ReadFileBytes(path); });
    EXPECT_EQ(error.rfind("Cannot open file \"", 0), 0u) << path << ": " << error;
    EXPECT_TRUE(error.ends_with("\". Not a regular file")) << path << ": " << error;
  }

  const std::string file = (dir / "list.csv").string();
  WriteFileBytes(file, "1,ELMA\r\n");
  EXPECT_EQ(ReadFileBytes(file, 8), "1,ELMA\r\n");
  EXPECT_EQ(ErrorOf([&] { ReadFileBytes(file, 7); }),
            "Cannot open file \"" + file + "\". File too large");
}

// A device or a named pipe is never replaced by a file, also through a link: as root, a link
// to /dev/null would otherwise replace /dev/null.
TEST_F(FileStreamTest, SomethingOtherThanARegularFileIsNeverReplaced) {
  SKIP_ON_WINDOWS("a test cannot make a named pipe or a link there");
#ifndef _WIN32
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.string().c_str(), 0600), 0);
  fs::create_symlink(pipe, dir / "PLUDAT");
  for (const fs::path& target : {pipe, dir / "PLUDAT"}) {
    EXPECT_EQ(ErrorOf([&] { WriteFileBytes(target.string(), "WHFA1001\t\r\n"); }),
              "Cannot create file \"" + pipe.string() + "\". Not a regular file")
        << target;
    EXPECT_TRUE(fs::is_fifo(pipe)) << target;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "PLUDAT"));
  EXPECT_EQ(FilesIn(), 2);
#endif
}
