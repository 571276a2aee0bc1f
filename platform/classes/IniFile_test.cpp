/*
 * Runs TIniFile against real files on disk and checks what a caller can observe: the string
 * returned, the bytes left in the file, the exception text and the number of directory entries.
 * Reading and writing are each driven by a table of cases that compare a whole file with an exact
 * result. The later tests provoke refusals, some before the disk is touched and some from the
 * system, and then confirm that the old content survived. They share the fixture's directory and
 * its two helpers, one counting entries and the other checking the exception.
 */
#include "platform/classes/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/TestSystem.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for every TEST_F, so the members below are constructed
// afresh and no test relies on another having run.
class IniFileTest : public testing::Test {
 protected:
  // Counts the direct entries of dir without descending, so a subdirectory counts as one whatever
  // it holds. A leftover temporary file would raise the number.
  int FilesIn() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  // Writes and expects "Unable to write to <full path>", then ": <reason>" when the system
  // gave one.
  void ExpectRefused(TIniFile& ini, std::string_view section, std::string_view ident,
                     std::string_view value, const std::string& fullPath,
                     const std::string& reason = "") {
    // ADD_FAILURE and EXPECT_EQ are non-fatal, so a caller looping over several values still gets
    // to the remaining ones. An exception of another type is not caught here and fails the test
    // itself.
    try {
      ini.WriteString(section, ident, value);
      ADD_FAILURE() << "no error for value " << testing::PrintToString(std::string(value));
    } catch (const EIniFileException& e) {
      // Compares the complete message, so an empty reason also demands that nothing follows the
      // path.
      EXPECT_EQ(std::string(e.what()),
                "Unable to write to " + fullPath + (reason.empty() ? "" : ": " + reason));
    }
  }
  // Must stay declared before dir and path: members are initialised in declaration order, and both
  // are derived from it.
  const TempDir files;
  const fs::path dir = files.Dir();
  const std::string path = files.Path("Ayarlar.ini");
};

// Exactly as long as the longest value ReadString returns, so one more byte is enough to show the
// cut.
const std::string kLong2047(2047, 'a');

}  // namespace

// The long quoted case fixes the order of two steps. Its value is 2051 bytes with quotes;
// unquoting leaves 2049 and the cut leaves 2047 letters. Cutting first would lose the closing
// quote and leave the opening one in the result.
TEST_F(IniFileTest, ReadsAsTheProfileReaderDoes) {
  struct Case {
    const char* what;
    // A missing file and an empty one both give the default, but by different routes: the first
    // through the caught EStreamError, the second because no section is found.
    std::optional<std::string> file;  // nullopt: no file
    std::string expected;
  } cases[] = {
      {"missing file", std::nullopt, "DEF"},
      {"empty file", "", "DEF"},
      {"key outside any section", "DY=x\r\n", "DEF"},
      {"other sections only", "[Other]\r\nDY=x\r\n[More]\r\nDY=y\r\n", "DEF"},
      {"section ends at the next header", "[Settings]\r\nA=1\r\n[Other]\r\nDY=x\r\n", "DEF"},
      {"section after another", "[Other]\r\nDY=x\r\n[Settings]\r\nDY=y\r\n", "y"},
      {"letter case of names", "[sETTINGS]\r\ndy=v", "v"},
      {"blanks around names and value", "  [ Settings ]  \r\n \t DY \t=  C:\\a b.csv \t \r\n",
       "C:\\a b.csv"},
      {"text after the header", "[Settings] ; note\r\nDY=v\r\n", "v"},
      {"double quotes", "[Settings]\r\nDY=\"q\"\r\n", "q"},
      {"single quotes", "[Settings]\r\nDY='q'\r\n", "q"},
      {"blanks inside quotes kept", "[Settings]\r\nDY=  \" a \"  \r\n", " a "},
      {"only one pair removed", "[Settings]\r\nDY=\"\"x\"\"\r\n", "\"x\""},
      {"quotes that do not match", "[Settings]\r\nDY=\"q'\r\n", "\"q'"},
      {"a lone quote", "[Settings]\r\nDY=\"\r\n", "\""},
      {"empty quotes", "[Settings]\r\nDY=\"\"\r\n", ""},
      {"empty value", "[Settings]\r\nDY=\r\n", ""},
      {"blank value", "[Settings]\r\nDY=   \r\n", ""},
      {"first = splits", "[Settings]\r\nDY=a=b\r\n", "a=b"},
      {"value of 2047 bytes", "[Settings]\r\nDY=" + kLong2047 + "\r\n", kLong2047},
      {"value of 2048 bytes", "[Settings]\r\nDY=" + kLong2047 + "b\r\n", kLong2047},
      {"quoted long value", "[Settings]\r\nDY=\"" + kLong2047 + "bc\"\r\n", kLong2047},
      {"first of duplicate keys", "[Settings]\r\nDY=first\r\ndy=second\r\n", "first"},
      {"first of duplicate sections", "[Settings]\r\nA=1\r\n[Settings]\r\nDY=2\r\n", "DEF"},
      {"comment lines", "[Settings]\r\n;DY=c\r\n  ; DY=d\r\nDY=real\r\n", "real"},
      {"commented out only", "[Settings]\r\n;DY=c\r\n", "DEF"},
      {"line without =", "[Settings]\r\nDY\r\nDY=v\r\n", "v"},
      {"header without ]", "[Settings]\r\n[Other\r\nDY=v\r\n", "v"},
      {"LF line ends", "[Settings]\nA=1\nDY=lf\n", "lf"},
      {"bytes unchanged", "[Settings]\r\nDY=C:\\\xDE\xFE\xDD\\\xC3\xBC.csv\r\n",
       "C:\\\xDE\xFE\xDD\\\xC3\xBC.csv"},
  };
  for (const auto& c : cases) {
    // Clears the previous case's file, without which a nullopt case would read old content.
    // Removing a file that isn't there is no error.
    fs::remove(path);
    if (c.file) WriteFileBytes(path, *c.file);
    EXPECT_EQ(TIniFile(path).ReadString("Settings", "DY", "DEF"), c.expected) << c.what;
  }
}

TEST_F(IniFileTest, ReadOfADirectoryGivesTheDefault) {
  fs::create_directory(path);
  EXPECT_EQ(TIniFile(path).ReadString("Settings", "DY", "PLU.CSV"), "PLU.CSV");
}

// The cases cover the three ways WriteString edits the text: replacing a line, inserting after one
// and appending a section. For "[Settings]\r", the CR is left out of the header's text but the
// line doesn't end in LF, so CR LF is put before the new key, giving "\r\r\n".
TEST_F(IniFileTest, WriteChangesOnlyItsKeyAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::optional<std::string> before;
    std::string after;
  } cases[] = {
      {"no file", std::nullopt, "[Settings]\r\nDY=new\r\n"},
      {"empty file", "", "[Settings]\r\nDY=new\r\n"},
      {"section appended", "[Other]\nA=1\n", "[Other]\nA=1\n[Settings]\r\nDY=new\r\n"},
      {"last line without end", "[Other]\nA=1", "[Other]\nA=1\r\n[Settings]\r\nDY=new\r\n"},
      {"keys outside sections", "DY=top\r\n", "DY=top\r\n[Settings]\r\nDY=new\r\n"},
      {"replaced in place, name as spelt",
       "; c\r\n[settings]\r\n  dy = old \r\n;x\r\n[Other]\nDY=keep\n",
       "; c\r\n[settings]\r\ndy=new\r\n;x\r\n[Other]\nDY=keep\n"},
      {"added after the last key", "[Settings]\r\nA=1\r\n;note\r\n\r\n[Other]\r\nB=2\r\n",
       "[Settings]\r\nA=1\r\nDY=new\r\n;note\r\n\r\n[Other]\r\nB=2\r\n"},
      {"added under an empty section", "[Settings]\r\n[Other]\r\n",
       "[Settings]\r\nDY=new\r\n[Other]\r\n"},
      {"header without line end", "[Settings]", "[Settings]\r\nDY=new\r\n"},
      {"header ending in a lone CR", "[Settings]\r", "[Settings]\r\r\nDY=new\r\n"},
      {"first duplicate replaced", "[Settings]\r\nDY=a\r\nDY=b\r\n",
       "[Settings]\r\nDY=new\r\nDY=b\r\n"},
      {"other bytes untouched", "\xFF\xFE junk\n[Settings]\nDY=old\nX=\"q\"  \n\x01",
       "\xFF\xFE junk\n[Settings]\nDY=new\r\nX=\"q\"  \n\x01"},
  };
  for (const auto& c : cases) {
    fs::remove(path);
    if (c.before) WriteFileBytes(path, *c.before);
    TIniFile(path).WriteString("Settings", "DY", "new");
    EXPECT_EQ(ReadFileBytes(path), c.after) << c.what;
    // A second object reads the value back, so it can only come from the disk.
    EXPECT_EQ(TIniFile(path).ReadString("Settings", "DY", "DEF"), "new") << c.what;
  }
  EXPECT_EQ(FilesIn(), 1);  // no temporary file left behind
}

TEST_F(IniFileTest, ValuesReadBackAsTheReaderGivesThem) {
  struct Case {
    std::string written, read;
  } cases[] = {
      {"", ""},  // an empty value is no missing key
      {"  padded\t ", "padded"},
      {"\"quoted\"", "quoted"},
      {"C:\\PLU\\LISTE.CSV", "C:\\PLU\\LISTE.CSV"},
      {"\xDE\xFE\xDD", "\xDE\xFE\xDD"},
      {kLong2047 + "xyz", kLong2047},
  };
  // One object serves all cases: the first write creates the file, and each later one must replace
  // the value before it completely.
  TIniFile ini(path);
  for (const auto& c : cases) {
    // The value is written untrimmed and uncut; trimming, unquoting and the limit of 2047 bytes
    // apply on reading.
    ini.WriteString("Settings", "DY", c.written);
    EXPECT_EQ(ini.ReadString("Settings", "DY", "DEF"), c.read) << "written: " << c.written;
  }
}

TEST_F(IniFileTest, RefusesTextThatWouldNotReadBackAsOneKey) {
  const std::string before = "[Settings]\r\nDY=old\r\n";
  WriteFileBytes(path, before);
  TIniFile ini(path);
  // No reason is expected after the path, since the text is refused before the file is looked at.
  for (const char* value : {"a\rb", "a\nb", "a\r\n", "\n"})
    ExpectRefused(ini, "Settings", "DY", value, path);
  // Stored as "D=Y=v", this would read back as key D with the value "Y=v".
  ExpectRefused(ini, "Settings", "D=Y", "v", path);
  // The header would end at the first "]" and name the section "Set".
  ExpectRefused(ini, "Set]tings", "DY", "v", path);
  // The line would be read as a comment.
  ExpectRefused(ini, "Settings", ";DY", "v", path);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(FilesIn(), 1);

  fs::remove(path);
  ExpectRefused(ini, "Settings", "DY", "a\nb", path);
  EXPECT_EQ(FilesIn(), 0);  // a refused first write creates nothing
}

TEST_F(IniFileTest, FailedWriteNamesTheFullPathAndLeavesTheFile) {
  // A missing directory, and a directory standing where the file should be.
  const auto inMissingDir = dir / "missing" / "Ayarlar.ini";
  TIniFile inMissing(inMissingDir.string());
  // A missing directory merely makes the file count as absent, so the error arises only when the
  // new text is written.
  ExpectRefused(inMissing, "Settings", "DY", "v", inMissingDir.string(),
                FaultText(TFault::NoSuchFolder));
  fs::create_directory(path);
  // Gives the directory some content, so the check below can tell that it was left alone.
  fs::create_directory(fs::path(path) / "inner");
  TIniFile onDirectory(path);
  ExpectRefused(onDirectory, "Settings", "DY", "v", path, FaultText(TFault::IsADirectory));
  EXPECT_TRUE(fs::is_directory(fs::path(path) / "inner"));
  EXPECT_EQ(FilesIn(), 1);

  // A relative name is reported by its full path.
  const fs::path oldCwd = fs::current_path();
  // WriteString expands the name when called, not when the object is built, so the working
  // directory must be in place for the call. It belongs to the whole process and is therefore put
  // back afterwards.
  fs::current_path(dir);
  TIniFile relative("missing/x.ini");
  ExpectRefused(relative, "Settings", "DY", "v", (dir / "missing" / "x.ini").string(),
                FaultText(TFault::NoSuchFolder));
  fs::current_path(oldCwd);
}

TEST_F(IniFileTest, WriteInAReadOnlyPlaceKeepsTheOldFile) {
  SKIP_ON_WINDOWS(
      "a directory's read-only mark does not stop writes, and there is no root to drop");
  const std::string before = "[Settings]\r\nDY=old.csv\r\n";
  WriteFileBytes(path, before);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path sub = dir / "sub";
  fs::create_directory(sub);
  AllowEveryone(sub);
  const fs::path other = sub / "other.ini";
  WriteFileBytes(other.string(), before);
  fs::permissions(other, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
    // Neither the file nor its directory is meant to be writable here, which rules out both
    // replacing the file and writing into it.
    const ReadOnlyDirectory readOnly(dir);
    TIniFile inReadOnlyDirectory(path);
    ExpectRefused(inReadOnlyDirectory, "Settings", "DY", "new.csv", path,
                  FaultText(TFault::AccessDenied));
    TIniFile missing((dir / "new.ini").string());
    ExpectRefused(missing, "Settings", "DY", "new.csv", (dir / "new.ini").string(),
                  FaultText(TFault::AccessDenied));
  }
  {
    // On POSIX, renaming over a file needs write permission on the directory, not on the file. The
    // expected refusal shows that the file's own read-only mode is respected too.
    const WithoutRootRights asNobody;
    TIniFile readOnly(other.string());  // in a directory that may be written
    ExpectRefused(readOnly, "Settings", "DY", "new.csv", other.string(),
                  FaultText(TFault::AccessDenied));
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(ReadFileBytes(other.string()), before);
  // The two entries are the INI file and sub; new.ini was not created.
  EXPECT_EQ(FilesIn(), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, WriteToAWritableFileInADirectoryThatIsNotIsDoneInPlace) {
  SKIP_ON_WINDOWS("a folder's read-only mark does not stop writes, and there is no root to drop");
  WriteFileBytes(path, "; kept\r\n[Settings]\r\nDY=old.csv\r\n");
  AllowEveryone(path);
  const std::uint64_t inode = FileIdOf(path);
  {
    const ReadOnlyDirectory readOnly(dir);
    TIniFile ini(path);
    ini.WriteString("Settings", "DY", "new.csv");
  }
  EXPECT_EQ(ReadFileBytes(path), "; kept\r\n[Settings]\r\nDY=new.csv\r\n");
  // The same file id means that the existing file was written into; a new file renamed over it
  // would have a different one.
  EXPECT_EQ(FileIdOf(path), inode);
  EXPECT_EQ(FilesIn(), 1);
}

TEST_F(IniFileTest, WriteCutShortKeepsTheOldFile) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  const std::string before = "; keep me\r\n[Settings]\r\nDY=old\r\n";
  WriteFileBytes(path, before);
  {
    // The new text is 5028 bytes (31 old, less the 8 of the old line, plus 5005), well past the
    // limit of 1000, so the write has to fail part-way.
    const FileSizeLimit fullDisk(1000);
    TIniFile ini(path);
    ExpectRefused(ini, "Settings", "DY", std::string(5000, 'x'), path, SysErrorMessage(EFBIG));
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  // The unfinished output must not remain beside the old file.
  EXPECT_EQ(FilesIn(), 1);
}
