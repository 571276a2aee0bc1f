// Editing and saving over the text datasets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "datasets/SdfData.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"
#include "platform/sysutils/Exception.h"
#include "platform/sysutils/FileUtils.h"

namespace {

// Entries are "Name=Width" texts. TFixedFormatDataSet gives an entry without a width, such as "A",
// the length of the longest loaded line.
TStringList ListOf(std::initializer_list<const char*> entries) {
  TStringList list;
  for (const char* e : entries) list.Add(e);
  return list;
}

// Exposes the stored lines and the cursor position.
template <typename Base>
class Probe : public Base {
 public:
  // Copies each stored line, so a result stays as it was when later edits change the list. The
  // this-> is needed here: RecordLines belongs to a base that depends on the template parameter,
  // and a bare name would not be looked up there.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < this->RecordLines.Count(); ++i) out.emplace_back(this->RecordLines.Get(i));
    return out;
  }
  // A line's id travels with it as the list entry's object. Loading numbers the lines from 1, so
  // ids out of sequence show which lines were inserted or removed.
  std::vector<int> Ids() const {
    std::vector<int> out;
    for (int i = 0; i < this->RecordLines.Count(); ++i)
      out.push_back(static_cast<int>(this->RecordLines.Objects(i)));
    return out;
  }
  // Counts from 0 and is -1 when no record is current, while RecNo counts from 1: record 2 is
  // index 1.
  int Cursor() const { return this->CurrentIndex; }
};
using Sdf = Probe<TSdfDataSet>;
using Fixed = Probe<TFixedFormatDataSet>;

using Lines = std::vector<std::string>;

}  // namespace

// The field write goes to the record buffer, and Post turns that buffer into the line. The id must
// survive this, so the ids are compared as well as the texts.
TEST(Editing, PostedEditReplacesItsLineAndKeepsItsId) {
  TempDir dir;
  Sdf ds;
  ds.SetSchema(ListOf({"A=6", "B=6"}));
  ds.SetFileName(dir.Write("d.csv", "a,1\r\nb,2\r\nc,3\r\n"));
  ds.Open();
  ds.SetRecNo(2);
  ds.Edit();
  ds.FieldByName("B").SetAsString("22");
  EXPECT_EQ(ds.Lines()[1], "b,2");  // not before the post
  ds.Post();
  EXPECT_EQ(ds.Lines(), (Lines{"a,1", "b,22", "c,3"}));
  EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(ds.LinesModified());
  EXPECT_EQ(ds.RecNo(), 2);
}

// The modified mark matters beyond this test: InternalClose writes the file back only when it is
// set, so a cancelled edit must not set it.
TEST(Editing, CancelLeavesTheLinesAlone) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "a,1\r\n"));
  ds.Open();
  ds.Edit();
  ds.Fields()[0].SetAsString("zzz");
  ds.Cancel();
  EXPECT_EQ(ds.Fields()[0].AsString(), "a");
  EXPECT_FALSE(ds.LinesModified());
}

// Ids 1, 2, 3 belong to p, q, r. The insert at record 2 takes id 4 and lands before q; the append
// takes id 5 and goes to the end although First has just moved the cursor to the top.
TEST(Editing, InsertGoesInFrontOfTheCurrentLineAppendAtTheEnd) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "p\r\nq\r\nr\r\n"));
  ds.Open();
  ds.SetRecNo(2);
  ds.Insert();
  ds.Fields()[0].SetAsString("i");
  ds.Post();
  // After the post the cursor stands on the new record, not on the q it was put in front of.
  EXPECT_EQ(ds.Fields()[0].AsString(), "i");
  ds.First();
  ds.Append();
  ds.Fields()[0].SetAsString("z");
  ds.Post();
  EXPECT_EQ(ds.Lines(), (Lines{"p", "i", "q", "r", "z"}));
  EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 4, 2, 3, 5}));
}

TEST(Editing, InsertAndAppendIntoAnEmptyDatasetAddAtTheEnd) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "insert");
    TempDir dir;
    Sdf ds;
    ds.SetSchema(ListOf({"A=4"}));
    ds.SetFileName(dir.Write("e.csv", ""));
    ds.Open();
    for (const char* v : {"one", "two"}) {
      append ? ds.Append() : ds.Insert();
      ds.Fields()[0].SetAsString(v);
      ds.Post();
    }
    // Once a record shows, a further insert goes in front of it.
    EXPECT_EQ(ds.Lines(), append ? (Lines{"one", "two"}) : (Lines{"two", "one"}));
  }
}

// With p, q, r, deleting index 1 leaves r at index 1. Deleting r leaves no line there, so the
// cursor falls back to index 0, and deleting p leaves nothing to stand on, hence -1.
TEST(Editing, DeleteMovesTheCursorToTheFollowingOrNewLastLine) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "p\r\nq\r\nr\r\n"));
  ds.Open();
  ds.SetRecNo(2);
  ds.Delete();
  EXPECT_EQ(ds.Cursor(), 1);
  EXPECT_EQ(ds.Fields()[0].AsString(), "r");
  ds.Delete();  // the last line
  EXPECT_EQ(ds.Cursor(), 0);
  EXPECT_EQ(ds.Fields()[0].AsString(), "p");
  ds.Delete();  // the only line
  EXPECT_EQ(ds.Cursor(), -1);
  EXPECT_TRUE(ds.IsEmpty());
  ds.Insert();
  ds.Fields()[0].SetAsString("n");
  ds.Post();
  EXPECT_EQ(ds.Lines(), (Lines{"n"}));
  // LastRecordId starts at the line count of the open, 3 here, so the next record gets 4 even
  // though the list is empty by then.
  EXPECT_EQ(ds.Ids(), (std::vector<int>{4}));  // ids are not reused within an open
}

// Runs one write through both formats. A fixed line keeps each slot at full width, so a blank
// value shows as four spaces. A delimited line drops that padding, and an empty last field loses
// its delimiter too: clearing B gives "aaaa", while emptying A must keep the comma, as in ",bbbb".
TEST(Editing, SlotWritesInFixedAndDelimitedForm) {
  struct Case {
    const char* what;
    std::string file;
    // Takes the base class so that the same lambda can act on a Fixed and on an Sdf.
    std::function<void(TDataSet&)> write;
    std::string fixedLine, sdfLine;
  } cases[] = {
      {"over-long value is cut to the slot", "aaaa,bbbb\r\n",
       [](TDataSet& d) { d.FieldByName("A").SetAsString("123456"); }, "1234bbbb", "1234,bbbb"},
      {"empty value leaves the slot blank", "aaaa,bbbb\r\n",
       [](TDataSet& d) { d.FieldByName("A").SetAsString(""); }, "    bbbb", ",bbbb"},
      {"null assignment blanks the slot", "aaaa,bbbb\r\n",
       [](TDataSet& d) { d.FieldByName("B").Clear(); }, "aaaa    ", "aaaa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TempDir dir;
      Fixed ds;
      ds.SetSchema(ListOf({"A=4", "B=4"}));
      std::string fixedFile = c.file;
      fixedFile.erase(4, 1);  // the same values, fixed width
      ds.SetFileName(dir.Write("f.txt", fixedFile));
      ds.Open();
      ds.Edit();
      c.write(ds);
      ds.Post();
      EXPECT_EQ(ds.Lines()[0], c.fixedLine);
    }
    {
      TempDir dir;
      Sdf ds;
      ds.SetSchema(ListOf({"A=4", "B=4"}));
      ds.SetFileName(dir.Write("d.csv", c.file));
      ds.Open();
      ds.Edit();
      c.write(ds);
      ds.Post();
      EXPECT_EQ(ds.Lines()[0], c.sdfLine);
    }
  }
}

// The slots start at 0, 3 and 6. Writing B first pads "ab" to "ab ", then stores "x  ", which
// makes six characters. C was not written, so the line does not grow to nine.
TEST(Editing, ShortFixedRecordIsFilledUpToTheWrittenSlot) {
  TempDir dir;
  Fixed ds;
  ds.SetSchema(ListOf({"A=3", "B=3", "C=3"}));
  ds.SetFileName(dir.Write("f.txt", "ab\r\n"));
  ds.Open();
  ds.Edit();
  ds.FieldByName("B").SetAsString("x");
  ds.Post();
  EXPECT_EQ(ds.Lines(), (Lines{"ab x  "}));
}

// C begins at offset 4, so the fixed line needs four blanks for the unwritten A and B before "c ".
// The delimited line marks the same two fields by their commas alone.
TEST(Editing, NewRecordWithOnlyTheThirdFieldWritten) {
  TempDir dir;
  Fixed fixed;
  fixed.SetSchema(ListOf({"A=2", "B=2", "C=2"}));
  fixed.SetFileName(dir.Write("f.txt", ""));
  fixed.Open();
  fixed.Append();
  fixed.FieldByName("C").SetAsString("c");
  fixed.Post();
  EXPECT_EQ(fixed.Lines(), (Lines{"    c "}));

  Sdf sdf;
  sdf.SetSchema(ListOf({"A=2", "B=2", "C=2"}));
  sdf.SetFileName(dir.Write("d.csv", ""));
  sdf.Open();
  sdf.Append();
  sdf.FieldByName("C").SetAsString("c");
  sdf.Post();
  EXPECT_EQ(sdf.Lines(), (Lines{",,c"}));
}

// Fields added before the open are kept instead of being created from the schema, so Size and slot
// width can differ. The smaller of the two bounds the text, as it does for reads in GetFieldData,
// and a write must not spill into the next slot.
TEST(Editing, PersistentFieldSizeAgainstItsSlot) {
  TempDir dir;
  Fixed ds;
  ds.SetSchema(ListOf({"A=4", "B=4"}));
  ds.AddField(std::make_unique<TStringField>("A", 2));
  ds.AddField(std::make_unique<TStringField>("B", 10));
  ds.SetFileName(dir.Write("f.txt", "aaaabbbb\r\n"));
  ds.Open();
  ds.Edit();
  ds.FieldByName("A").SetAsString("xyz");        // Size 2 < slot 4: slot blanked, 2 placed
  ds.FieldByName("B").SetAsString("123456789");  // Size 10 > slot 4: stops at the slot's end
  ds.Post();
  EXPECT_EQ(ds.Lines(), (Lines{"xy  1234"}));
}

// Errors about the dataset's state start with its name, while a read-only field is named by its
// display label. The steps build on each other: the Delete empties the list that the second Delete
// is refused on.
TEST(Editing, RefusalsNameTheDatasetWhereTheyBelong) {
  TempDir dir;
  Sdf ds;
  ds.SetName("SdfDataSet1");
  ds.SetFileName(dir.Write("d.csv", "a\r\n"));
  ds.Open();
  EXPECT_EQ(ErrorOf([&] { ds.Fields()[0].SetAsString("b"); }),
            "SdfDataSet1: Dataset not in edit or insert mode");
  EXPECT_EQ(ErrorOf([&] { ds.Post(); }), "SdfDataSet1: Dataset not in edit or insert mode");
  ds.Fields()[0].SetReadOnly(true);
  ds.Fields()[0].SetDisplayLabel("Adı");
  ds.Edit();
  EXPECT_EQ(ErrorOf([&] { ds.Fields()[0].SetAsString("b"); }), "Field 'Adı' cannot be modified");
  ds.Cancel();
  ds.Fields()[0].SetReadOnly(false);
  ds.Delete();
  EXPECT_EQ(ErrorOf([&] { ds.Delete(); }),
            "SdfDataSet1: Cannot perform this operation on an empty dataset");
  // The properties set next go through SetWhileInactive, so the dataset is closed first. This
  // close also writes the emptied list back to d.csv.
  ds.Close();
  ds.SetReadOnly(true);
  ds.SetFileName(dir.Write("r.csv", "a\r\n"));
  ds.Open();
  for (auto op : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append})
    EXPECT_EQ(ErrorOf([&] { (ds.*op)(); }), "SdfDataSet1: Cannot modify a read-only dataset");
  EXPECT_FALSE(ds.Fields()[0].CanModify());
  EXPECT_EQ(ds.Lines(), (Lines{"a"}));
}

// OnValidate runs before the value is accepted, yet already reads the new value through the field.
// An exception from it abandons the write, so "validate bad" has no "change bad" after it.
TEST(Editing, ValidationAndChangeEventsRunAroundTheWrite) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "abc\r\n"));
  ds.Open();
  std::vector<std::string> events;
  TField& f = ds.Fields()[0];
  f.OnValidate = [&](TField& s) {
    events.push_back("validate " + s.AsString());
    if (s.AsString() == "bad") throw Exception("refused");
  };
  f.OnChange = [&](TField& s) { events.push_back("change " + s.AsString()); };
  ds.Edit();
  EXPECT_FALSE(ds.Modified());
  f.SetAsString("ok");
  EXPECT_TRUE(ds.Modified());
  EXPECT_EQ(ErrorOf([&] { f.SetAsString("bad"); }), "refused");
  EXPECT_EQ(f.AsString(), "ok");  // a refused value leaves the buffer as it was
  EXPECT_EQ(events, (std::vector<std::string>{"validate ok", "change ok", "validate bad"}));
}

// FetchRecord copies the line into a buffer, lets the filter run on it and hands out that same
// buffer once accepted. The written "flt" is therefore what the field shows, while the stored line
// is not touched.
TEST(Editing, WritesInsideTheFilterChangeTheBufferNotTheLine) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "abc\r\n"));
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) {
    d.Fields()[0].SetReadOnly(true);  // read-only fields may be written while filtering
    d.Fields()[0].SetAsString("flt");
    accept = true;
  };
  ds.SetFiltered(true);
  ds.Open();
  EXPECT_EQ(ds.Fields()[0].AsString(), "flt");
  EXPECT_EQ(ds.Lines(), (Lines{"abc"}));
  EXPECT_FALSE(ds.LinesModified());
}

// GetRecord computes calculated fields after a record is fetched and accepted, and their values
// lie in the buffer behind the record text. They have no place in the line, so the stored lines
// must come out unchanged.
TEST(Editing, CalculatedFieldsAreWrittenInOnCalcFieldsAndDataFieldsAreRefused) {
  TempDir dir;
  Sdf ds;
  ds.SetName("Calc");
  ds.SetSchema(ListOf({"A"}));
  ds.AddField(std::make_unique<TStringField>("A", 10));
  auto calc = std::make_unique<TStringField>("Twice", 10);
  calc->SetFieldKind(fkCalculated);
  ds.AddField(std::move(calc));
  std::string dataWriteError;
  ds.OnCalcFields = [&](TDataSet& d) {
    d.FieldByName("Twice").SetAsString(d.FieldByName("A").AsString() +
                                       d.FieldByName("A").AsString());
    // ErrorOf catches the refusal inside the handler, so the fetch goes on and the message can be
    // compared afterwards.
    dataWriteError = ErrorOf([&] { d.FieldByName("A").SetAsString("x"); });
  };
  ds.SetFileName(dir.Write("d.csv", "ab\r\ncd\r\n"));
  ds.Open();
  EXPECT_EQ(ds.FieldByName("Twice").AsString(), "abab");
  ds.Next();
  EXPECT_EQ(ds.FieldByName("Twice").AsString(), "cdcd");
  EXPECT_EQ(dataWriteError, "Calc: Dataset not in edit or insert mode");
  EXPECT_EQ(ds.Lines(), (Lines{"ab", "cd"}));
}

TEST(Editing, RemoveBlankRecordsDeletesOnlyBlankLines) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "a\r\n \t \r\n,,\r\nb\r\n\r\n"));
  ds.Open();
  ds.RemoveBlankRecords();
  EXPECT_EQ(ds.Lines(), (Lines{"a", ",,", "b"}));
  EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ds.Cursor(), 1);  // at the lowest blank line's index
  EXPECT_TRUE(ds.LinesModified());

  // With no blank line to remove, the call must neither set the modified mark nor move the cursor.
  Sdf clean;
  clean.SetFileName(dir.Write("c.csv", "a\r\nb\r\n"));
  clean.Open();
  const int cursor = clean.Cursor();
  clean.RemoveBlankRecords();
  EXPECT_FALSE(clean.LinesModified());
  EXPECT_EQ(clean.Cursor(), cursor);
}

// The blocks share one file and build on what the previous one left. Its bare \n endings tell a
// rewrite apart from an untouched file, because saving writes \r\n.
TEST(Editing, CloseWritesBackOnlyChangedListsAndNotWhenReadOnly) {
  TempDir dir;
  const std::string path = dir.Write("d.csv", "a\nb\n");
  {
    Sdf ds;
    ds.SetFileName(path);
    ds.Open();
    ds.Close();
    EXPECT_EQ(dir.Read("d.csv"), "a\nb\n");  // untouched: nothing changed
  }
  {
    Sdf ds;
    ds.SetReadOnly(true);
    ds.SetFileName(path);
    ds.Open();
    // Read-only does not stop Delete from changing the list in memory. It stops the write-back,
    // since InternalClose checks FReadOnly along with the modified mark.
    ds.Delete();
    EXPECT_EQ(ds.Lines(), (Lines{"b"}));
    ds.Close();
    EXPECT_EQ(dir.Read("d.csv"), "a\nb\n");
  }
  {
    Sdf ds;  // written back when destroyed open
    ds.SetFileName(path);
    ds.Open();
    ds.Delete();
  }
  EXPECT_EQ(dir.Read("d.csv"), "b\r\n");
}

// The schema line is converted like the data: blanks around values, the trailing comma and
// needless quotes go, so "5" becomes 5. "Unit, price" keeps its quotes because it contains the
// delimiter.
TEST(Editing, RewriteAndSaveConvertsEveryLineAndWritesEvenWhenReadOnly) {
  TempDir dir;
  Sdf ds;
  ds.SetName("Rw");
  ds.SetFirstLineAsSchema(true);
  ds.SetReadOnly(true);
  ds.SetFileName(dir.Write("d.csv", " Code , \"Unit, price\",\r\n 10 ,\"5\"\r\n"));
  EXPECT_EQ(ErrorOf([&] { ds.RewriteAndSave(); }),
            "Rw: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(dir.Read("d.csv"), " Code , \"Unit, price\",\r\n 10 ,\"5\"\r\n");
  ds.Open();
  ds.RewriteAndSave();
  EXPECT_EQ(dir.Read("d.csv"), "Code,\"Unit, price\"\r\n10,5\r\n");
  EXPECT_FALSE(ds.LinesModified());
}

TEST(Editing, SaveToNewFileKeepsTheNameAndClearsTheChangeMark) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("old.csv", " a \r\nb\r\n"));
  ds.Open();
  ds.Delete();
  ds.SaveToNewFile(dir.Path("new.csv"));
  EXPECT_EQ(dir.Read("new.csv"), "b\r\n");
  EXPECT_EQ(ds.FileName(), dir.Path("new.csv"));
  EXPECT_FALSE(ds.LinesModified());
  // A write by Close would create this file again, so its absence afterwards shows that none took
  // place.
  std::filesystem::remove(dir.Path("new.csv"));
  ds.Close();  // nothing changed since the save: nothing written
  EXPECT_FALSE(std::filesystem::exists(dir.Path("new.csv")));
  EXPECT_EQ(dir.Read("old.csv"), " a \r\nb\r\n");
}

// The folder in the target path does not exist, so creating the file fails. Name and mark must
// change after a successful write and not before, or the deletion would be lost to the original
// file.
TEST(Editing, FailedSaveToNewFileKeepsTheOldNameAndMark) {
  TempDir dir;
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", "a\r\n"));
  ds.Open();
  ds.Delete();
  const std::string target = dir.Path("no-such-dir/x.csv");
  const std::string error = ErrorOf([&] { ds.SaveToNewFile(target); });
  // The system's own reason follows this prefix and differs between platforms, so just the start
  // is compared: rfind with position 0 yields 0 when the text begins with the prefix.
  EXPECT_EQ(error.rfind("Cannot create file \"" + target + "\". ", 0), 0u) << error;
  EXPECT_EQ(ds.FileName(), dir.Path("d.csv"));
  EXPECT_TRUE(ds.LinesModified());
}

TEST(Editing, FailedWriteBackLeavesTheOldFileWhole) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  TempDir dir;
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "line number " + std::to_string(i) + "\r\n";
  // The list comes to 34890 bytes, far above the 4096 allowed below. The chmod sets the mode
  // exactly, whatever umask the file was created under.
  const std::string path = dir.Write("big.csv", big);
  ::chmod(path.c_str(), 0640);
  Sdf ds;
  ds.SetFileName(path);
  ds.Open();
  ds.Edit();
  ds.Fields()[0].SetAsString("changed");
  ds.Post();

  const std::string error = ErrorOf([&] {
    // Lives inside the lambda, so the limit ends when the exception leaves it and the later Close
    // can write.
    const FileSizeLimit fullDisk(4096);  // the write of the whole list is cut short
    ds.RewriteAndSave();
  });

  EXPECT_EQ(error, path + ": Stream write error: " + SysErrorMessage(EFBIG));
  EXPECT_EQ(dir.Read("big.csv"), big);
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);  // no temporary file left
  ds.Close();             // now the write succeeds and keeps the permissions
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Read("big.csv").substr(0, 9), "changed\r\n");
}

// InternalClose clears its state on the failure path too and then rethrows, so the caller sees the
// error but the dataset is closed.
TEST(Editing, FailedWriteBackAtCloseStillEndsTheOpen) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("lists"));
  const std::string path = dir.Write("lists/d.csv", "ab,cd\r\nef,gh\r\n");
  Sdf ds;  // default fields, as wide as this file's longest line
  ds.SetFileName(path);
  ds.Open();
  ds.Delete();
  std::filesystem::remove_all(dir.Path("lists"));  // the write-back cannot create its file
  const std::string error = ErrorOf([&] { ds.Close(); });
  EXPECT_EQ(error.rfind("Cannot create file \"" + path + "\". ", 0), 0u) << error;
  EXPECT_FALSE(ds.Active());

  std::filesystem::create_directory(dir.Path("lists"));
  // The first file's longest line has 5 characters. Had fields of that width outlived the failed
  // close, "abcdefgh" would read back as "abcde".
  dir.Write("lists/d.csv", "abcdefgh,x\r\n");
  ds.Open();  // read afresh, with fields as wide as the new longest line
  EXPECT_EQ(ds.Fields()[0].AsString(), "abcdefgh");
  EXPECT_EQ(ds.Lines(), (Lines{"abcdefgh,x"}));
}

// WriteLines refuses when the name equals FileName or std::filesystem::equivalent finds both to be
// the same file, which is how the link is caught. The message carries the name that was passed in.
TEST(Editing, AWriteBackThatWouldCutTheFileAtItsNulIsRefusedAndLeavesItWhole) {
  TempDir dir;
  // The length is given because a string built from the literal alone would end at its first NUL.
  const std::string bytes("ab\r\ncd\0ef\r\ngh\r\n", 15);  // loads as the lines ab and cd
  const std::string path = dir.Path("d.csv"), link = dir.Path("link.csv");
  // (Windows's symbolic links need rights that a shop's user lacks, and Wine makes none.)
  if (!kWindows) std::filesystem::create_symlink(path, link);
  struct Case {
    const char* what;
    std::function<void(Sdf&)> write;
    std::string named;  // the file the error names
  } cases[] = {
      {"close", [](Sdf& ds) { ds.Close(); }, path},
      {"rewrite", [](Sdf& ds) { ds.RewriteAndSave(); }, path},
      {"save to the same file", [&](Sdf& ds) { ds.SaveToNewFile(path); }, path},
      {"save to a link to it", [&](Sdf& ds) { ds.SaveToNewFile(link); }, link},
  };
  for (const auto& c : cases) {
    if (kWindows && c.named == link) continue;
    dir.Write("d.csv", bytes);
    Sdf ds;
    ds.SetFileName(path);
    ds.Open();
    EXPECT_TRUE(ds.TextEndedAtNul());
    // Marks the list as changed; without that Close would not try to write and there would be
    // nothing to refuse.
    ds.Delete();
    EXPECT_EQ(ErrorOf([&] { c.write(ds); }),
              "Cannot create file \"" + c.named +
                  "\". The file holds a NUL byte; writing it back would drop everything from that "
                  "byte on")
        << "write: " << c.what;
    EXPECT_EQ(dir.Read("d.csv"), bytes) << "write: " << c.what;
  }
}

// Just "ab" and "cd" are loaded, so the copy gets "cd" once "ab" is deleted. From then on FileName
// is the copy, and the original keeps its bytes past the NUL.
TEST(Editing, ACutListIsSavedToAnotherFileAndThenWrittenThere) {
  TempDir dir;
  const std::string bytes("ab\r\ncd\0ef\r\n", 11);
  Sdf ds;
  ds.SetFileName(dir.Write("d.csv", bytes));
  ds.Open();
  ds.Delete();
  ds.SaveToNewFile(dir.Path("copy.csv"));
  EXPECT_EQ(dir.Read("copy.csv"), "cd\r\n");
  EXPECT_FALSE(ds.TextEndedAtNul());  // the new file holds every line
  ds.Delete();
  ds.Close();  // written back to the copy
  EXPECT_EQ(dir.Read("copy.csv"), "");
  EXPECT_EQ(dir.Read("d.csv"), bytes);

  // InternalOpen takes the NUL mark from each load, so it describes the file now open and not an
  // earlier one.
  ds.SetFileName(dir.Write("clean.csv", "x\r\ny\r\n"));  // a later open without a NUL writes back
  ds.Open();
  EXPECT_FALSE(ds.TextEndedAtNul());
  ds.Delete();
  ds.Close();
  EXPECT_EQ(dir.Read("clean.csv"), "y\r\n");
}

// The list itself can be written, but the directory accepts no new entry, so a temporary file
// beside it is impossible and the existing file has to be overwritten.
TEST(Editing, WriteBackOfAWritableListInADirectoryThatIsNotIsDoneInPlace) {
  SKIP_ON_WINDOWS("a folder's read-only mark does not stop writes, and there is no root to drop");
  // A shared folder where the shop may edit the list but not create files.
  TempDir dir;
  const std::string path = dir.Write("d.csv", "a\r\nb\r\n");
  AllowEveryone(path);
  Sdf ds;
  ds.SetFileName(path);
  ds.Open();
  ds.Delete();
  {
    // Covers the Close alone: the file was loaded before, and the directory is writable again when
    // the block ends.
    const ReadOnlyDirectory readOnly(std::filesystem::path(path).parent_path());
    ds.Close();
  }
  EXPECT_EQ(dir.Read("d.csv"), "b\r\n");
}
