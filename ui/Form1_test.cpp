#include "ui/Form1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/classes/TestFiles.h"
#include "platform/launch/Launch.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/StdControls.h"
#include "plu/PluFindings.h"
#include "plu/SendJournal.h"
#include "plu/StatusLine.h"
#include "plu/Texts.h"
#include "ui/Form2.h"
#include "ui/Program.h"
#include "ui/WindowTest.h"

namespace fs = std::filesystem;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Two PLUs; the second name is Windows-1254 ("PEYNİR ŞİRİN").
const std::string kList =
    "1,ELMA AMASYA,4,1001,0,1250,0,1,1,0,0,0,0,0,0,0,0,0,0,0,8690000001001\r\n"
    "2,PEYN\xDDR \xDE\xDDR\xDDN,1,1002,0,990,0,0\r\n";

const std::string kPluDat =
    "WHFA1001\tB1250\tC17\tE5\tF110010000001\tG0997\tH0\tK0\tQ7400\t\r\n"
    "WHFA1001\tB1\tC7\tDELMA AMASYA      \t\r\n"
    "WHFA1002\tB990\tC17\tE5\tF010020000001\tG0997\tH0\tK0\tQ7400\t\r\n"
    "WHFA1002\tB1\tC7\tDPEYN\xDDR \xDE\xDDR\xDDN     \t\r\n";

class Form1Test : public WindowTest {
 protected:
  TForm1& Form1() { return program->Form1(); }
  TDBGrid& Grid() { return Form1().DBGrid1(); }
  // The reload, and its check, whose result comes through the event loop.
  void Reload() {
    Click("Button1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form1().CheckPending(); }, 60000));
  }
  void Send() { Click("Button2"); }
  void Click(const char* name) {
    auto* button = Form1().findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    // Clicked as the operator would, also when the button is disabled (nothing happens then).
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The grid's rows as painted: the cell texts of each row joined by "|".
  QStringList Rows() {
    QStringList rows;
    for (int row = 0; row < Grid().RowCount(); ++row) {
      QStringList cells;
      for (int c = 0; c < Grid().ColumnCount(); ++c) cells << Grid().Cell(row, c).Text;
      rows << cells.join('|');
    }
    return rows;
  }
  // A stand-in for the transfer: notes where it ran and what "PLUDAT" held when it started.
  void WriteGonderBat() const {
    Write("gonder.bat", ScriptFor("pwd > ran_in\ncp PLUDAT sent\necho done > finished\n",
                                  "@cd > ran_in\r\n@copy /b PLUDAT sent > nul\r\n"
                                  "@echo done> finished\r\n"));
  }
  // Waits for a file that gonder.bat makes (generous: a loaded machine is slow); on failure
  // says what the folder held instead.
  testing::AssertionResult WaitForFile(const std::string& name) {
    if (QTest::qWaitFor([&] { return fs::exists(dir / name); }, 60000))
      return testing::AssertionSuccess();
    std::string held;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      held += " " + e.path().filename().string();
    return testing::AssertionFailure() << "no " << name << " in " << dir << " after 60 s; it holds:"
                                       << held;
  }
  void SetUp() override {
    WindowTest::SetUp();
    program = std::make_unique<TProgram>(ini);
    Form1().show();
  }
  void TearDown() override {
    program.reset();
    WindowTest::TearDown();
  }
  std::unique_ptr<TProgram> program;
};

}  // namespace

TEST_F(Form1Test, ReloadWithTheFileFoundShowsTheListAndEnablesTheSend) {
  Write("PLU.CSV", kList);  // no settings file: the default "PLU.CSV" of the current directory
  program->Form2().SetCsvPath("typed but not saved.csv");
  Reload();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Form1().windowTitle(), "PLU.CSV");  // the configured path exactly
  EXPECT_TRUE(Form1().SdfDataSet1.Active());
  EXPECT_EQ(Form1().SdfDataSet1.FileName(), "PLU.CSV");
  EXPECT_TRUE(Form1().Button2().isEnabled());
  EXPECT_EQ(program->Form2().CsvPath(), "PLU.CSV");  // the saved path replaces the typed one
  EXPECT_EQ(Rows(), (QStringList{"1|ELMA AMASYA|1|1001|12.50",
                                 QString::fromUtf8("2|PEYNİR ŞİRİN|0|1002|9.90")}));
  EXPECT_EQ(Grid().CurrentRow(), 0);

  const std::string absolute = Write("liste.csv", "7,AYVA,1,1007,0,100,0,1\r\n");
  SaveDy(absolute);
  Reload();
  EXPECT_EQ(Form1().windowTitle(), QString::fromStdString(absolute));
  EXPECT_EQ(Rows(), QStringList{"7|AYVA|1|1007|1.00"});
}

TEST_F(Form1Test, AnEightBitPathShowsDecodedAndSurvivesASaveUnchanged) {
  const std::string path = Write("L\xDDSTE.CSV", kList);  // "LİSTE.CSV" in Windows-1254
  SaveDy(path);
  Reload();
  const QString shown =
      QString::fromStdString((dir / "").string()) + QString::fromUtf8("LİSTE.CSV");
  EXPECT_EQ(Form1().windowTitle(), shown);
  EXPECT_EQ(program->Form2().CsvPath(), shown);
  program->Form2().Button2Click();  // "Kaydet" without a change
  EXPECT_EQ(ReadFileBytes(ini), "[Settings]\r\nDY=" + path + "\r\n");
  Reload();
  EXPECT_TRUE(Form1().SdfDataSet1.Active());
}

TEST_F(Form1Test, ReloadThatFindsNoFileSaysSoAndDisablesTheSend) {
  fs::create_directory(dir / "lists");
  struct Case {
    const char* what;
    std::string settings;
  } cases[] = {
      {"no such file", "[Settings]\r\nDY=missing.csv\r\n"},
      {"empty DY", "[Settings]\r\nDY=\r\n"},
      {"DY names a directory", "[Settings]\r\nDY=lists\r\n"},
      {"no settings, no PLU.CSV", ""},
  };
  const std::string good = Write("good.csv", kList);
  for (const auto& c : cases) {
    SaveDy(good);
    Reload();
    ASSERT_TRUE(Form1().Button2().isEnabled()) << c.what;
    shown.clear();
    if (c.settings.empty())
      fs::remove(ini);
    else
      WriteFileBytes(ini, c.settings);
    Reload();
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].Title, "Kelvaro");
    EXPECT_EQ(shown[0].Text, "Dosya bulunamadi...");
    EXPECT_EQ(shown[0].Icon, QMessageBox::NoIcon);
    EXPECT_FALSE(Form1().SdfDataSet1.Active()) << c.what;
    EXPECT_EQ(Grid().RowCount(), 0) << c.what;
    // Not as before: an enabled send would now write an empty "PLUDAT".
    EXPECT_FALSE(Form1().Button2().isEnabled()) << c.what;
    EXPECT_EQ(Form1().windowTitle(), QString::fromStdString(good)) << c.what;  // unchanged
    EXPECT_EQ(Form1().SdfDataSet1.FileName(), good) << c.what;
  }
}

TEST_F(Form1Test, ReloadOfAFileThatCannotBeReadShowsTheErrorAndDisablesTheSend) {
  SaveDy(Write("good.csv", kList));
  Reload();
  const std::string locked = (dir / "locked.csv").string();
#ifdef _WIN32
  Write("locked.csv", kList);
  const UnreadableFile heldWithoutSharing(locked);  // Windows's way to shut readers out
#else
  if (::geteuid() == 0) {
    fs::create_symlink("/proc/self/mem", locked);  // a file even root cannot read from the start
  } else {
    Write("locked.csv", kList);
    fs::permissions(locked, fs::perms::none);
  }
#endif
  SaveDy(locked);
  shown.clear();
  Reload();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Title, "Kelvaro");
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_TRUE(
      shown[0].Text.startsWith(QString::fromStdString("Cannot open file \"" + locked + "\". ")))
      << shown[0].Text.toStdString();
  EXPECT_TRUE(shown[0].Text.endsWith('.'));
  EXPECT_EQ(Form1().windowTitle(), QString::fromStdString(locked));  // set before the open
  EXPECT_FALSE(Form1().SdfDataSet1.Active());
  EXPECT_FALSE(Form1().Button2().isEnabled());
}

// Settings that are there but cannot be read are an error, not the default list "PLU.CSV".
TEST_F(Form1Test, ReloadWithSettingsThatCannotBeReadShowsTheErrorAndLoadsNothing) {
  Write("PLU.CSV", kList);  // the default, which must not be taken instead
  SaveDy(Write("good.csv", kList));
  Reload();
  ASSERT_TRUE(Form1().SdfDataSet1.Active());
  shown.clear();
  {
#ifdef _WIN32
    const UnreadableFile heldWithoutSharing(ini);  // Windows's way to shut readers out
#else
    if (::geteuid() == 0) {
      fs::remove(ini);
      fs::create_symlink("/proc/self/mem", ini);  // a file even root cannot read from the start
    } else {
      fs::permissions(ini, fs::perms::none);
    }
#endif
    Reload();
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_TRUE(shown[0].Text.startsWith(QString::fromStdString("Cannot open file \"" + ini + "\". ")))
      << shown[0].Text.toStdString();
  EXPECT_FALSE(Form1().SdfDataSet1.Active());
  EXPECT_FALSE(Form1().Button2().isEnabled());
  EXPECT_EQ(Form1().StatusText().SimpleText(), "");
}

// A named pipe or a device named as the list is refused by name; the reload never waits for
// a writer or reads without end.
TEST_F(Form1Test, ReloadOfAListThatIsNoRegularFileShowsTheErrorAndLoadsNothing) {
  SKIP_ON_WINDOWS("a test cannot make a named pipe or a link to a device there");
#ifndef _WIN32
  const std::string pipe = (dir / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.csv");
  for (const std::string& list : {pipe, (dir / "zero.csv").string()}) {
    SaveDy(list);
    shown.clear();
    Reload();
    ASSERT_EQ(shown.size(), 1u) << list;
    EXPECT_EQ(shown[0].Text.toStdString(),
              "Cannot open file \"" + list + "\". Not a regular file.");
    EXPECT_FALSE(Form1().SdfDataSet1.Active()) << list;
    EXPECT_FALSE(Form1().Button2().isEnabled()) << list;
  }
#endif
}

// A NUL byte cuts the list: the reload counts it among the errors and marks its line.
TEST_F(Form1Test, ReloadCountsANulByteThatCutsTheListAsAnError) {
  Write("PLU.CSV", kList + std::string(1, '\0') + "3,AYVA,KG,1003,,500,1,1\r\n");
  Reload();
  EXPECT_EQ(Form1().StatusText().SimpleText(), QString::fromUtf8("2 PLU · 1 hata · 0 uyarı"));
}

TEST_F(Form1Test, ReloadOfAListThatVanishesAfterTheExistenceTestSaysSo) {
  const std::string list = Write("PLU.CSV", kList);
  SaveDy(list);
  const std::string settings = ReadFileBytes(ini);
  // Gone between the reload's existence test and the open, as when another program moves it.
  Form1().SdfDataSet1.BeforeOpen = [&](TDataSet&) { fs::remove(list); };
  Reload();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_TRUE(shown[0].Text.contains(QString::fromStdString(list))) << shown[0].Text.toStdString();
  EXPECT_TRUE(shown[0].Text.contains(QString::fromLocal8Bit(FaultText(TFault::NoSuchFile))))
      << shown[0].Text.toStdString();
  EXPECT_FALSE(Form1().SdfDataSet1.Active());
  EXPECT_FALSE(Form1().Button2().isEnabled());
  EXPECT_EQ(ReadFileBytes(ini), settings);
  EXPECT_FALSE(fs::exists(list));  // not made anew by the failed open
}

TEST_F(Form1Test, SendIntoAWorkingDirectoryThatCannotBeWrittenKeepsTheOldPluDat) {
  SKIP_ON_WINDOWS("a folder's read-only mark does not stop writes, and there is no root to drop");
  Write("PLU.CSV", kList);
  WriteGonderBat();
  fs::permissions(Write("PLUDAT", "old PLUDAT"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Reload();
  {
    const ReadOnlyDirectory readOnly(dir);
    Send();
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(shown[0].Text, QString::fromLocal8Bit("Cannot create file \"" +
                                                  (dir / "PLUDAT").string() + "\". " +
                                                  FaultText(TFault::AccessDenied) + "."));
  EXPECT_EQ(ReadFileBytes("PLUDAT"), "old PLUDAT");
  EXPECT_EQ(ReadFileBytes("PLU.CSV"), kList);
  EXPECT_FALSE(fs::exists(dir / "ran_in"));  // the transfer did not start
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
            3);  // no temporary file left
}

TEST_F(Form1Test, ASecondReloadShowsTheFileAsItIsThen) {
  Write("PLU.CSV", kList);
  Reload();
  Form1().SdfDataSet1.Last();
  Write("PLU.CSV", "9,KIVI,2,1009,0,2500,0,1\r\n");
  Reload();
  EXPECT_EQ(Rows(), QStringList{"9|KIVI|1|1009|25.00"});
  EXPECT_EQ(Grid().CurrentRow(), 0);
  EXPECT_TRUE(Form1().Button2().isEnabled());
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form1Test, SendWritesPluDatThenStartsGonderBatInTheCurrentDirectory) {
  Write("PLU.CSV", kList);
  WriteGonderBat();
  Reload();
  Send();
  EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat);
  EXPECT_FALSE(Form1().Button2().isEnabled());
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_EQ(ReadFileBytes("sent"), kPluDat);  // complete before the transfer started
  EXPECT_EQ(ReadFileBytes("ran_in"), dir.string() + (kWindows ? "\r\n" : "\n"));
  EXPECT_TRUE(shown.empty());
  // The list stays open on its last record.
  EXPECT_TRUE(Form1().SdfDataSet1.Active());
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 2);
  EXPECT_EQ(Grid().Cell(Grid().CurrentRow(), 0).Text, "2");

  Send();  // disabled: a second send needs a reload first
  EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat);
  EXPECT_TRUE(shown.empty());
}

// Kodlama=windows-1254: the reload's check sees the name as the scale will get it, and the
// send writes it so; the setting is read at each reload, the send following the reload.
TEST_F(Form1Test, TheReloadAndTheSendFollowTheSettingKodlama) {
  // "KAŞAR PEYNİRİ TAM" in UTF-8: 17 letters, 20 bytes.
  Write("PLU.CSV",
        "1,KA\xC5\x9E"
        "AR PEYN\xC4\xB0R\xC4\xB0 TAM,KG,1001,,1250,1,1\r\n");
  const std::string windows1254Name =
      "WHFA1001\tB1\tC7\tDKA\xDE"
      "AR PEYN\xDDR\xDD TAM\t\r\n";
  const auto nameLine = [] {
    const std::string pludat = ReadFileBytes("PLUDAT");
    return pludat.substr(pludat.find("\r\n") + 2);
  };
  WriteGonderBat();
  Reload();
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("1 PLU · 0 hata · 2 uyarı"));
  EXPECT_TRUE(Grid().RowMark(0).Text.contains(U("config encoding windows-1254")))
      << Grid().RowMark(0).Text.toStdString();

  WriteFileBytes(ini, "[Settings]\r\nDY=PLU.CSV\r\nKodlama=windows-1254\r\n");
  Reload();
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("1 PLU · 0 hata · 0 uyarı"));
  EXPECT_EQ(Grid().RowMark(0).Level, TRowLevel::None);
  Send();
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_EQ(nameLine(), windows1254Name);
  EXPECT_TRUE(shown.empty());

  // A value it does not know is the reload's error, and nothing is loaded.
  WriteFileBytes(ini, "[Settings]\r\nDY=PLU.CSV\r\nKodlama=utf-8\r\n");
  Reload();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Text.startsWith(U("Unknown Kodlama \"utf-8\" in ")))
      << shown[0].Text.toStdString();
  EXPECT_FALSE(Form1().Button2().isEnabled());
}

TEST_F(Form1Test, SendOfAnEmptyListWritesAnEmptyPluDatAndStillStartsGonderBat) {
  Write("PLU.CSV", "");
  WriteGonderBat();
  Reload();
  ASSERT_TRUE(Form1().Button2().isEnabled());
  answer = U("Evet");  // a list without PLUs is an error of the check: the operator confirms
  Send();
  EXPECT_EQ(ReadFileBytes("PLUDAT"), "");
  ASSERT_TRUE(WaitForFile("finished"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, U("Listede 1 hata var. Yine de gönderilsin mi?"));
}

TEST_F(Form1Test, SendWithoutGonderBatWritesPluDatAndSaysSo) {
  Write("PLU.CSV", kList);
  Reload();
  Send();
  EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat);
  EXPECT_FALSE(Form1().Button2().isEnabled());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Title, "Kelvaro");
  EXPECT_EQ(shown[0].Text, "gonder.bat bulunamadi...");
  EXPECT_EQ(shown[0].Icon, QMessageBox::NoIcon);
}

TEST_F(Form1Test, SendOfAGonderBatThatCannotStartSaysSo) {
  Write("PLU.CSV", kList);
  WriteGonderBat();
  AllowEveryone(dir);
  const UnreadableFile locked(dir / "gonder.bat");
  Reload();
  Send();
  EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat);
  EXPECT_FALSE(Form1().Button2().isEnabled());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "gonder.bat baslatilamadi...");
}

TEST_F(Form1Test, SendOfAGonderBatThatFailsAtOnceKeepsPluDat) {
  // The transfer runs detached, so its failure is the batch file's own to report; the window
  // has handed over a complete "PLUDAT" and the list, as after any send.
  Write("PLU.CSV", kList);
  Write("gonder.bat",
        ScriptFor("echo ran > finished\nexit 1\n", "@echo ran> finished\r\n@exit /b 1\r\n"));
  Reload();
  Send();
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat);
  EXPECT_EQ(ReadFileBytes("PLU.CSV"), kList);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(Form1().SdfDataSet1.Active());
}

TEST_F(Form1Test, SendOnAClosedListWritesAndStartsNothing) {
  // No gonder.bat: had the transfer been tried, its notice would show.
  Form1().Button2().setEnabled(true);  // as an earlier reload would have left it
  Form1().Button2Click();
  EXPECT_FALSE(fs::exists("PLUDAT"));
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(Form1().Button2().isEnabled());
}

TEST_F(Form1Test, SendThatCannotWritePluDatShowsTheErrorAndKeepsTheButton) {
  Write("PLU.CSV", kList);
  WriteGonderBat();
  fs::create_directory(dir / "PLUDAT");  // in the way of the file
  Reload();
  Send();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_TRUE(shown[0].Text.startsWith(
      QString::fromStdString("Cannot create file \"" + (dir / "PLUDAT").string() + "\". ")))
      << shown[0].Text.toStdString();
  EXPECT_TRUE(Form1().Button2().isEnabled());
  EXPECT_TRUE(fs::is_directory(dir / "PLUDAT"));
  EXPECT_FALSE(fs::exists(dir / "ran_in"));  // the transfer did not start
  // The status line says it too, with the file and the reason, whole in its tooltip (the
  // message box closes the sentence with a full stop).
  const QString error = shown[0].Text.chopped(1);
  EXPECT_EQ(Form1().StatusText().SimpleText(), QString::fromUtf8("PLUDAT yazılamadı · ") + error);
  EXPECT_TRUE(Form1().StatusText().toolTip().endsWith(error)) << error.toStdString();
}

// A write cut short (a full disk) names the file and gives the system's reason.
TEST_F(Form1Test, SendThatRunsOutOfRoomNamesTheFileAndTheReason) {
  SKIP_ON_WINDOWS("it has no file-size limit to cut a write short");
  Write("PLU.CSV", kList);
  WriteGonderBat();
  Write("PLUDAT", "old");
  Reload();
  {
    const FileSizeLimit fullDisk(64);
    Send();
  }
  const std::string error = "PLUDAT: Stream write error: " + SysErrorMessage(EFBIG);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text.toStdString(), error + ".");
  EXPECT_EQ(Form1().StatusText().SimpleText().toStdString(), "PLUDAT yazılamadı · " + error);
  EXPECT_TRUE(Form1().StatusText().toolTip().toStdString().ends_with(error));
  EXPECT_EQ(ReadFileBytes("PLUDAT"), "old");
  EXPECT_FALSE(fs::exists(dir / "ran_in"));
}

TEST_F(Form1Test, PricesShowWithTheLocalesSeparatorAndBadOnesAreMarked) {
  Write("PLU.CSV",
        "1,A,1,1,0,1250\r\n2,B,1,2,0,5\r\n3,C,1,3,0,-100\r\n4,D,1,4,0,1234567\r\n"
        "5,E,1,5,0,12.5\r\n6,F,1,6,0,\r\n7,G,1,7,0,abc\r\n");
  struct Case {
    const char* locale;  // as LC_ALL names it
    QStringList prices;
    QStringList notes;  // the rows whose price is no number there
  } cases[] = {
      {"C",
       {"12.50", "0.05", "-1.00", "12345.67", "0.13", "", "abc"},
       {"", "", "", "", "", "'' is not a valid floating point value",
        "'abc' is not a valid floating point value"}},
      {"tr_TR.UTF-8",
       {"12,50", "0,05", "-1,00", "12345,67", "12.5", "", "abc"},
       {"", "", "", "", "'12.5' is not a valid floating point value",
        "'' is not a valid floating point value", "'abc' is not a valid floating point value"}},
  };
  Grid().resize(Grid().width(), 400);  // room for every row
  for (const auto& c : cases) {
    SetLocale(c.locale);
    Reload();
    ASSERT_EQ(Grid().RowCount(), 7) << c.locale;
    QStringList prices, notes;
    for (int row = 0; row < 7; ++row) {
      prices << Grid().Cell(row, 4).Text;
      notes << Grid().Cell(row, 4).Note;
    }
    EXPECT_EQ(prices, c.prices) << c.locale;
    EXPECT_EQ(notes, c.notes) << c.locale;
    Grid().grab();  // paints the marked cells without an error display
  }
  // Edit text is the stored text.
  Form1().SdfDataSet1.First();
  EXPECT_EQ(Form1().Fields.Price.Text(), "1250");
  EXPECT_TRUE(shown.empty());
}

// --- The status line, the marked rows and the find box ----------------------------------------

namespace {

// A list with findings: line 2 repeats line 1's code (an error), line 3's name is longer than
// the scale takes (a warning).
const std::string kListWithFindings =
    "1,ELMA AMASYA,4,1001,0,1250,0,1\r\n"
    "2,ARMUT,1,1001,0,990,0,0\r\n"
    "3,KASAR PEYNIRI TAM YAGLI,1,1003,0,15000,0,1\r\n"
    "4,MUZ,1,1004,0,3490,0,0\r\n";

// Holds each reload's check on its thread before it reads a record, until the test lets it go
// or the window waits for it (a send, F8, a reload, the window's end), which lets every check
// started so far go.
class TCheckGates {
 public:
  explicit TCheckGates(TReloadCheck& check) : FCheck(&check) {
    check.OnStarted = [this] { Hold(); };
    check.OnWaiting = [this] {
      const std::lock_guard lock(FMutex);
      ++FWaits;
      FOpened = FStarted;
      FChanged.notify_all();
    };
  }
  ~TCheckGates() {
    if (!FCheck) return;
    FCheck->Cancel();  // its thread ends before the seams go
    FCheck->OnStarted = nullptr;
    FCheck->OnWaiting = nullptr;
  }
  // The window, and its check, are gone.
  void WindowGone() { FCheck = nullptr; }
  // Whether n checks have come to the gate (within a minute).
  bool Started(int n) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, std::chrono::minutes(1), [&] { return FStarted >= n; });
  }
  // Lets the first n checks go.
  void Open(int n) {
    const std::lock_guard lock(FMutex);
    FOpened = std::max(FOpened, n);
    FChanged.notify_all();
  }
  // How often the window began to wait for a check.
  int Waits() {
    const std::lock_guard lock(FMutex);
    return FWaits;
  }

 private:
  void Hold() {
    std::unique_lock lock(FMutex);
    const int me = ++FStarted;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return FOpened >= me; });
  }
  TReloadCheck* FCheck;
  std::mutex FMutex;  // guards the counts
  std::condition_variable FChanged;
  int FStarted = 0, FOpened = 0, FWaits = 0;
};

}  // namespace

TEST_F(Form1Test, AfterAReloadTheStatusLineTellsTheChecksCounts) {
  EXPECT_EQ(Form1().StatusText().SimpleText(), "");
  Write("PLU.CSV", kList);
  Reload();
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("2 PLU · 0 hata · 0 uyarı"));
  Write("PLU.CSV", kListWithFindings);
  Reload();
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("3 PLU · 1 hata · 1 uyarı"));
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 1);  // on the first record, after the check's walk

  SaveDy("missing.csv");
  Reload();  // the notice as before, and nothing said of a list that is not open
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "Dosya bulunamadi...");
  EXPECT_EQ(Form1().StatusText().SimpleText(), "");
}

TEST_F(Form1Test, RowsWithFindingsAreMarkedWithTheFindingsAsTooltip) {
  Write("PLU.CSV", kListWithFindings);
  Reload();
  ASSERT_EQ(Grid().RowCount(), 4);
  EXPECT_EQ(Grid().RowMark(0).Level, TRowLevel::None);
  EXPECT_EQ(Grid().RowMark(1).Level, TRowLevel::Error);
  EXPECT_EQ(Grid().RowMark(1).Text, U("hata: ürün kodu \"1001\", 1. satırdakini tekrarlıyor"));
  EXPECT_EQ(Grid().RowMark(2).Level, TRowLevel::Warning);
  EXPECT_TRUE(Grid().RowMark(2).Text.startsWith(U("uyarı: ad \"KASAR PEYNIRI TAM YAGLI\"")))
      << Grid().RowMark(2).Text.toStdString();
  EXPECT_EQ(Grid().RowMark(3).Level, TRowLevel::None);
  Grid().grab();  // painted without an error display

  // The send is not held back: the operator sees and decides.
  EXPECT_TRUE(Form1().Button2().isEnabled());
  WriteGonderBat();
  answer = U("Evet");
  Send();
  ASSERT_TRUE(WaitForFile("finished"));
  ASSERT_EQ(shown.size(), 1u);  // the question, nothing else

  // The marks belong to the list as the last reload read it.
  Write("PLU.CSV", kList);
  Reload();
  EXPECT_EQ(Grid().RowMark(1).Level, TRowLevel::None);
  SaveDy("missing.csv");
  Reload();
  EXPECT_EQ(Grid().RowCount(), 0);
}

TEST_F(Form1Test, F8AndShiftF8GoToTheMarkedRowsRoundAndTellTheirFindings) {
  Write("PLU.CSV", kListWithFindings + "5,ELMA,1,1005,0,0,0,1\r\n");  // line 5: price zero
  Reload();
  Form1().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form1(), 60000));
  Grid().setFocus();
  const QString repeats = U("satır 2 · hata: ürün kodu \"1001\", 1. satırdakini tekrarlıyor");
  const struct {
    const char* what;
    Qt::KeyboardModifiers modifiers;
    int recNo;
  } steps[] = {
      {"F8 from the first row", Qt::NoModifier, 2},
      {"F8", Qt::NoModifier, 3},
      {"F8 to the last marked row", Qt::NoModifier, 5},
      {"F8 round to the first marked row", Qt::NoModifier, 2},
      {"Shift+F8 round to the last", Qt::ShiftModifier, 5},
      {"Shift+F8", Qt::ShiftModifier, 3},
  };
  for (const auto& step : steps) {
    QTest::keyClick(&Grid(), Qt::Key_F8, step.modifiers);
    EXPECT_EQ(Form1().SdfDataSet1.RecNo(), step.recNo) << step.what;
    EXPECT_EQ(Grid().Cell(Grid().CurrentRow(), 0).Text, QString::number(step.recNo)) << step.what;
    EXPECT_TRUE(Form1().StatusText().SimpleText().startsWith(
        U("satır ") + QString::number(step.recNo) + U(" · ")))
        << step.what << ": " << Form1().StatusText().SimpleText().toStdString();
  }
  QTest::keyClick(&Grid(), Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(Form1().StatusText().SimpleText(), repeats);
  QTest::keyClick(&Grid(), Qt::Key_F8);
  EXPECT_TRUE(
      Form1().StatusText().SimpleText().contains(U("uyarı: ad \"KASAR PEYNIRI TAM YAGLI\"")))
      << Form1().StatusText().SimpleText().toStdString();

  // From the find box too: it closes, and the status line tells the findings.
  QTest::keyClick(&Form1(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Form1().FindEdit().isVisible());
  QTest::keyClick(&Form1().FindEdit(), Qt::Key_F8);
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 5);
  EXPECT_FALSE(Form1().FindEdit().isVisible());
  EXPECT_TRUE(Form1().StatusText().isVisible());

  // A list without findings: F8 moves nothing and the counts stay.
  Write("PLU.CSV", kList);
  Reload();
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_Down);
  QTest::keyClick(&Grid(), Qt::Key_F8);
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 2);
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("2 PLU · 0 hata · 0 uyarı"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form1Test, AfterASendTheStatusLineFollowsGonderBatToItsEndWhileTheWindowGoesOn) {
  const struct {
    const char* what;
    std::string body;
    const char* ending;
    const char* output;
  } cases[] = {
      {"success", ScriptFor("echo copied PLUDAT\nexit 0\n", "echo copied PLUDAT\r\nexit /b 0\r\n"),
       "gonder.bat başarıyla bitti", "copied PLUDAT"},
      {"failure", ScriptFor("echo no scale >&2\nexit 7\n", "echo no scale>&2\r\nexit /b 7\r\n"),
       "gonder.bat başarısız (çıkış durumu 7)", "no scale"},
  };
  const QString sent = U("PLUDAT yazıldı (2 PLU, 183 bayt) · ");
  for (const auto& c : cases) {
    fs::remove(dir / "go");
    // It cannot end before the test creates "go": a window that waited would hang here.
    Write("gonder.bat", ScriptFor("while [ ! -e go ]; do sleep 0.05; done\n",
                                  "@echo off\r\n:wait\r\nif not exist go goto wait\r\n") +
                            c.body);
    Write("PLU.CSV", kList);
    Reload();
    Send();
    EXPECT_EQ(Form1().StatusText().SimpleText(), sent + U("gonder.bat başlatıldı")) << c.what;
    ASSERT_NE(Form1().Transfer(), nullptr);
    EXPECT_EQ(Form1().Transfer()->Script, (dir / "gonder.bat").string());

    // Meanwhile the window takes the operator's input: a reload, here.
    QTest::qWait(100);
    EXPECT_EQ(Form1().Transfer()->End, TLaunchEnd::Running) << c.what;
    Reload();
    EXPECT_EQ(Form1().StatusText().SimpleText(), U("2 PLU · 0 hata · 0 uyarı")) << c.what;

    std::ofstream(dir / "go").close();
    // The event loop learns of the end; the status line then tells it, the output as tooltip.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Form1().StatusText().SimpleText() == sent + U(c.ending); }, 60000))
        << c.what << ": " << Form1().StatusText().SimpleText().toStdString();
    EXPECT_EQ(Form1().StatusText().toolTip(), U("gonder.bat çıktısı:\n") + c.output) << c.what;
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form1Test, ASendWithoutGonderBatSaysSoInTheStatusLineToo) {
  Write("PLU.CSV", kList);
  Reload();
  Send();  // no gonder.bat: its notice as before, and the status line says so too
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "gonder.bat bulunamadi...");
  EXPECT_EQ(Form1().StatusText().SimpleText(),
            U("PLUDAT yazıldı (2 PLU, 183 bayt) · gonder.bat bulunamadı"));
}

TEST_F(Form1Test, FindGoesToTheNextCodeOrNameFromTheKeyboard) {
  Write("PLU.CSV",
        "1,ELMA AMASYA,4,1001,0,1250,0,1\r\n"
        "2,ARMUT,1,2002,0,990,0,0\r\n"
        "3,ELMA STARKING,1,1003,0,1500,0,1\r\n"
        "4,PEYN\xDDR,1,1004,0,9900,0,0\r\n");
  Reload();
  Form1().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form1(), 60000));
  QLineEdit& find = Form1().FindEdit();
  EXPECT_FALSE(find.isVisible());
  // Where the designed area's parts are, in the window.
  const auto designedArea = [&] {
    QList<QRect> places;
    for (const char* name :
         {"GroupBox1", "DBGrid1", "Panel1", "Button1", "Button2", "Button3", "Button4"}) {
      const auto* part = Form1().findChild<QWidget*>(name);
      places << QRect(part->mapTo(&Form1(), QPoint(0, 0)), part->size());
    }
    return places;
  };
  const QList<QRect> before = designedArea();

  QTest::keyClick(&Form1(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(find.isVisible());
  EXPECT_TRUE(find.hasFocus());
  EXPECT_FALSE(Form1().StatusText().isVisible());  // the find box takes the status line's place
  EXPECT_GE(find.mapTo(&Form1(), QPoint(0, 0)).y(), 410);
  EXPECT_EQ(designedArea(), before);  // nothing in the designed area moves

  struct Step {
    const char* what;
    std::function<void()> act;
    int recNo;
    const char* note;
  } steps[] = {
      {"a name, typed and Enter",
       [&] {
         QTest::keyClicks(&find, "elma");
         QTest::keyClick(&find, Qt::Key_Return);
       },
       1, ""},
      {"F3: the next match", [&] { QTest::keyClick(&find, Qt::Key_F3); }, 3, ""},
      {"Enter again: round to the start", [&] { QTest::keyClick(&find, Qt::Key_Return); }, 1,
       "baştan bulundu"},
      {"a code's beginning",
       [&] {
         find.clear();
         QTest::keyClicks(&find, "200");
         QTest::keyClick(&find, Qt::Key_Enter);
       },
       2, ""},
      {"a Turkish name, in the list's Windows-1254",
       [&] {
         find.setText(U("PEYNİR"));
         QTest::keyClick(&find, Qt::Key_Return);
       },
       4, ""},
      {"no match: the record stays",
       [&] {
         find.setText("KIVI");
         QTest::keyClick(&find, Qt::Key_Return);
       },
       4, "bulunamadı"},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(Form1().SdfDataSet1.RecNo(), step.recNo) << step.what;
    EXPECT_EQ(Grid().Cell(Grid().CurrentRow(), 0).Text, QString::number(step.recNo)) << step.what;
    EXPECT_EQ(Form1().findChild<QLabel*>("FindNote")->text(), U(step.note)) << step.what;
  }

  QTest::keyClick(&find, Qt::Key_Escape);
  EXPECT_FALSE(find.isVisible());
  EXPECT_TRUE(Form1().StatusText().isVisible());
  EXPECT_TRUE(Grid().hasFocus());
  // F3 with the box closed opens it and goes on with its text.
  QTest::keyClick(&Grid(), Qt::Key_F3);
  EXPECT_TRUE(find.isVisible());
  EXPECT_EQ(Form1().findChild<QLabel*>("FindNote")->text(), U("bulunamadı"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form1Test, EnterOnAFocusedButtonPressesIt) {
  Write("PLU.CSV", kList);
  Form1().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form1(), 60000));
  auto* reload = Form1().findChild<QPushButton*>("Button1");
  reload->setFocus();
  QTest::keyClick(reload, Qt::Key_Return);
  EXPECT_TRUE(Form1().SdfDataSet1.Active());
  Form1().Button2().setFocus();
  QTest::keyClick(&Form1().Button2(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat);
  EXPECT_FALSE(Form1().Button2().isEnabled());
  auto* kapat = Form1().findChild<QPushButton*>("Button4");
  kapat->setFocus();
  QTest::keyClick(kapat, Qt::Key_Return);
  EXPECT_FALSE(Form1().isVisible());
  ASSERT_EQ(shown.size(), 1u);  // the missing gonder.bat's notice
}

// --- The send journal ------------------------------------------------------------------------

TEST_F(Form1Test, EverySendIsRecordedBesideTheSettingsWithItsEndingAnEarlierOneToo) {
  // Each run takes its exit status from "status" as it starts ("took" says it has), then
  // waits for "go". The second send goes to another folder (as after the open dialog moved
  // the current directory), while the first one's gonder.bat still runs in the first.
  const fs::path folders[] = {dir, dir / "other"};
  fs::create_directory(folders[1]);
  const TSendJournal journal(dir.string());
  answer = U("Evet");
  for (int i = 0; i < 2; ++i) {
    const fs::path& folder = folders[i];
    const char* status = i == 0 ? "0" : "7";
    WriteFileBytes((folder / "PLU.CSV").string(), kListWithFindings);
    WriteFileBytes(
        (folder / "gonder.bat").string(),
        ScriptFor("s=$(cat status)\ntouch took$s\nwhile [ ! -e go ]; do sleep 0.05; done\n"
                  "echo \"sent $s\"\nexit $s\n",
                  "@echo off\r\nfor /f %%a in (status) do set s=%%a\r\necho.> took%s%\r\n"
                  ":wait\r\nif not exist go goto wait\r\necho sent %s%\r\nexit /b %s%\r\n"));
    WriteFileBytes((folder / "status").string(), status);
    fs::current_path(folder);
    Reload();
    Send();
    // Recorded before gonder.bat started, with the reload's counts.
    const std::vector<TSendEntry> sends = journal.RecentSends(0);
    ASSERT_FALSE(sends.empty()) << status;
    const TSendRecord& send = sends[0].Send;
    EXPECT_EQ(send.ListPath, (folder / "PLU.CSV").string());
    EXPECT_EQ((std::array{send.Plus, send.Errors, send.Warnings}), (std::array{3, 1, 1}));
    EXPECT_EQ(send.PluDatPath, (folder / "PLUDAT").string());
    EXPECT_EQ(send.PluDatBytes, static_cast<std::int64_t>(fs::file_size(folder / "PLUDAT")));
    EXPECT_EQ(send.BatchFile, (folder / "gonder.bat").string());
    EXPECT_FALSE(sends[0].Ending) << status;
    EXPECT_EQ(ReadFileBytes(journal.CopiesFolder() + send.Copy), ReadFileBytes("PLUDAT"));
    ASSERT_TRUE(WaitForFile(std::string(i == 0 ? "" : "other/") + "took" + status));
  }
  fs::current_path(dir);
  // Both gonder.bat run; both endings are heard.
  for (const fs::path& folder : folders) std::ofstream(folder / "go").close();
  const auto endings = [&] {
    std::vector<std::string> results;
    for (const TSendEntry& e : journal.Sends())
      results.push_back(SendResultText(e) + (e.Ending ? " / " + e.Ending->Output : ""));
    return results;
  };
  // The window speaks Turkish, so its journal's results read so too.
  const std::vector<std::string> expected = {"tamam / sent 0",
                                             "başarısız (çıkış durumu 7) / sent 7"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return endings() == expected; }, 60000))
      << testing::PrintToString(endings());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Form1().StatusText().SimpleText().endsWith(U("(çıkış durumu 7)")); }, 60000));
  EXPECT_EQ(shown.size(), 2u);  // the two questions, nothing else
}

TEST_F(Form1Test, AJournalThatCannotBeWrittenIsToldAndStopsNoSend) {
  SKIP_ON_WINDOWS("no folder that a test can make read-only");
  // The settings, and the journal beside them, in a folder of their own that the send may not
  // write; as root the window runs as nobody meanwhile, who may write the working directory.
  const fs::path settings = dir / "settings";
  fs::create_directory(settings);
  program.reset();  // one program at a time: it sets the application's error handler
  program = std::make_unique<TProgram>((settings / "Ayarlar.ini").string());
  Form1().show();
  Write("PLU.CSV", kList);
  WriteGonderBat();
  AllowEveryone(dir);
  {
    const ReadOnlyDirectory readOnly(settings);
    Reload();
    Send();
    ASSERT_TRUE(WaitForFile("finished"));
    EXPECT_EQ(ReadFileBytes("sent"), kPluDat);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Form1().Transfer() && Form1().Transfer()->Ended(); }, 60000));
  }
  EXPECT_EQ(Form1().StatusText().SimpleText(),
            U("PLUDAT yazıldı (2 PLU, 183 bayt) · gonder.bat başarıyla bitti · "
              "günlüğe yazılamadı"));
  // In Turkish, as the window speaks (the system's reason as the system gives it).
  const std::string error =
      SaysIn(TLanguage::Turkish, TText::JournalCannotWrite,
             {(settings / "Gonderim.log").string(), FaultText(TFault::AccessDenied)});
  EXPECT_EQ(error.rfind("Gönderim günlüğü \"", 0), 0u) << error;
  // The send's record (and so its copy) and its ending, each refused, after the whole text
  // (which is cut).
  EXPECT_TRUE(Form1().StatusText().toolTip().endsWith(QString::fromStdString(
      SaysIn(TLanguage::Turkish, TText::JournalNoCopyKept, {error}) + "\n" + error)))
      << Form1().StatusText().toolTip().toStdString();
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(fs::exists(settings / "Gonderim.log"));
}

// --- Sends that must not be missed -----------------------------------------------------------

TEST_F(Form1Test, BeforeSendingAListWithErrorsTheWindowAsksHayirByDefault) {
  WriteGonderBat();
  Write("PLU.CSV", kListWithFindings);  // one error, one warning
  Reload();
  for (const QString& unanswered : {QString(), U("Hayır")}) {
    answer = unanswered;
    Send();
    ASSERT_EQ(shown.size(), 1u) << unanswered.toStdString();
    EXPECT_EQ(shown[0].Text, U("Listede 1 hata var. Yine de gönderilsin mi?"));
    EXPECT_EQ(shown[0].Icon, QMessageBox::Question);
    EXPECT_EQ(shown[0].Buttons, (QStringList{U("Evet"), U("Hayır")}));
    EXPECT_EQ(shown[0].DefaultButton, U("Hayır"));
    // Nothing sent, nothing changed: the operator may still send.
    EXPECT_FALSE(fs::exists(dir / "PLUDAT"));
    EXPECT_TRUE(Form1().Button2().isEnabled());
    EXPECT_EQ(Form1().StatusText().SimpleText(), U("3 PLU · 1 hata · 1 uyarı"));
    shown.clear();
  }
  answer = U("Evet");
  Send();
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_EQ(shown.size(), 1u);
  // Four records, three product codes: the PLUs the scales hold are three.
  EXPECT_TRUE(Form1().StatusText().SimpleText().startsWith(
      U("PLUDAT yazıldı (3 PLU, ") + QString::number(fs::file_size(dir / "PLUDAT")) + " bayt)"))
      << Form1().StatusText().SimpleText().toStdString();

  // Warnings alone ask nothing. (The end of the first send's gonder.bat is heard first, so that
  // its status does not take the reload's place afterwards.)
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Form1().Transfer()->End != TLaunchEnd::Running; }, 60000));
  shown.clear();
  answer.clear();
  fs::remove(dir / "finished");
  Write("PLU.CSV", "1,KASAR PEYNIRI TAM YAGLI,1,1003,0,15000,0,1\r\n");
  Reload();
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("1 PLU · 0 hata · 1 uyarı"));
  Send();
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(Form1Test, TheGridShowsBeforeTheCheckAndASendOrF8MeanwhileWaitsForIt) {
  WriteGonderBat();
  Write("PLU.CSV", kListWithFindings);  // one error, one warning
  answer = U("Hayır");
  Click("Button1");
  ASSERT_TRUE(Form1().CheckPending());
  // The list is there to see and to send before its check has run.
  EXPECT_EQ(Grid().RowCount(), 4);
  EXPECT_TRUE(Form1().Button2().isEnabled());
  Send();
  EXPECT_FALSE(Form1().CheckPending());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, U("Listede 1 hata var. Yine de gönderilsin mi?"));
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("3 PLU · 1 hata · 1 uyarı"));
  EXPECT_EQ(Grid().RowMark(1).Level, TRowLevel::Error);
  EXPECT_FALSE(fs::exists(dir / "PLUDAT"));

  // F8 before the check: to the first marked row, the check's walk leaving the record alone.
  Form1().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form1(), 60000));
  Grid().setFocus();
  Click("Button1");
  ASSERT_TRUE(Form1().CheckPending());
  QTest::keyClick(&Grid(), Qt::Key_F8);
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 2);
  // The event loop's turn of the check finds it done.
  QApplication::processEvents();
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 2);

  // Left to the event loop, the check marks the rows and the record stays where it was.
  Click("Button1");
  Form1().SdfDataSet1.SetRecNo(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form1().CheckPending(); }, 60000));
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 3);
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("3 PLU · 1 hata · 1 uyarı"));
  EXPECT_EQ(Grid().RowMark(2).Level, TRowLevel::Warning);
}

TEST_F(Form1Test, ASendDuringTheCheckWaitsForItThenAsksAndSendsWithItsCounts) {
  WriteGonderBat();
  Write("PLU.CSV", kListWithFindings);  // one error, one warning
  const TSendJournal journal(dir.string());
  TCheckGates gates(Form1().ReloadCheck());
  answer = U("Hayır");
  Click("Button1");
  ASSERT_TRUE(gates.Started(1));
  // Meanwhile the list is there to see, to search and to send; nothing is marked yet.
  EXPECT_TRUE(Form1().CheckPending());
  EXPECT_EQ(Grid().RowCount(), 4);
  EXPECT_EQ(Grid().RowMark(1).Level, TRowLevel::None);
  EXPECT_EQ(Form1().StatusText().SimpleText(), QString());
  EXPECT_TRUE(Form1().Button2().isEnabled());
  Form1().FindEdit().setText("muz");
  Form1().FindNext();
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 4);
  Form1().CloseFind();
  EXPECT_EQ(gates.Waits(), 0);

  Send();  // the question needs the check's errors: it waits for the check
  EXPECT_EQ(gates.Waits(), 1);
  EXPECT_FALSE(Form1().CheckPending());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, U("Listede 1 hata var. Yine de gönderilsin mi?"));
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("3 PLU · 1 hata · 1 uyarı"));
  EXPECT_EQ(Grid().RowMark(1).Level, TRowLevel::Error);
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 4);  // the check never moved the list
  EXPECT_FALSE(fs::exists(dir / "PLUDAT"));

  // Answered "Evet", the send goes out with the check's counts.
  shown.clear();
  answer = U("Evet");
  Click("Button1");
  ASSERT_TRUE(gates.Started(2));
  // What the first check queued for the event loop, though waited for, comes now: it neither
  // shows nor takes the second check's place.
  QApplication::processEvents();
  EXPECT_TRUE(Form1().CheckPending());
  EXPECT_EQ(Form1().StatusText().SimpleText(), QString());
  EXPECT_EQ(gates.Waits(), 1);
  Send();
  EXPECT_EQ(gates.Waits(), 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, U("Listede 1 hata var. Yine de gönderilsin mi?"));
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_EQ(ReadFileBytes("sent"), ReadFileBytes("PLUDAT"));
  const std::vector<TSendEntry> sends = journal.RecentSends(0);
  ASSERT_EQ(sends.size(), 1u);
  const TSendRecord& send = sends[0].Send;
  EXPECT_EQ((std::array{send.Plus, send.Errors, send.Warnings}), (std::array{3, 1, 1}));
  EXPECT_TRUE(Form1().StatusText().SimpleText().startsWith(U("PLUDAT yazıldı (3 PLU, ")))
      << Form1().StatusText().SimpleText().toStdString();
}

TEST_F(Form1Test, F8DuringTheCheckWaitsForItAndGoesToTheFirstMarkedRow) {
  Write("PLU.CSV", kListWithFindings);
  TCheckGates gates(Form1().ReloadCheck());
  Form1().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form1(), 60000));
  Grid().setFocus();
  Click("Button1");
  ASSERT_TRUE(gates.Started(1));
  QTest::keyClick(&Grid(), Qt::Key_F8);
  EXPECT_EQ(gates.Waits(), 1);
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), 2);
  EXPECT_EQ(Form1().StatusText().SimpleText(),
            U("satır 2 · hata: ürün kodu \"1001\", 1. satırdakini tekrarlıyor"));
}

TEST_F(Form1Test, AReloadDuringTheCheckCancelsItAndShowsOnlyTheNewListsCheck) {
  Write("PLU.CSV", kListWithFindings);  // one error, one warning
  TCheckGates gates(Form1().ReloadCheck());
  Click("Button1");
  ASSERT_TRUE(gates.Started(1));
  Write("PLU.CSV", "1,KASAR PEYNIRI TAM YAGLI,1,1003,0,15000,0,1\r\n");  // one warning
  Click("Button1");  // cancels the first check, whose wait lets it go
  EXPECT_EQ(gates.Waits(), 1);
  ASSERT_TRUE(gates.Started(2));
  // Whatever the first check could have left for the event loop comes now: nothing of it shows.
  QApplication::processEvents();
  EXPECT_TRUE(Form1().CheckPending());
  EXPECT_EQ(Form1().StatusText().SimpleText(), QString());
  ASSERT_EQ(Grid().RowCount(), 1);
  EXPECT_EQ(Grid().RowMark(0).Level, TRowLevel::None);

  gates.Open(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form1().CheckPending(); }, 60000));
  EXPECT_EQ(Form1().StatusText().SimpleText(), U("1 PLU · 0 hata · 1 uyarı"));
  EXPECT_EQ(Grid().RowMark(0).Level, TRowLevel::Warning);
  EXPECT_EQ(Form1().SdfDataSet1.RecordCount(), 1);

  // A reload that finds no file cancels the check too, and shows none.
  Click("Button1");
  ASSERT_TRUE(gates.Started(3));
  SaveDy("missing.csv");
  Click("Button1");
  EXPECT_EQ(gates.Waits(), 2);
  QApplication::processEvents();
  EXPECT_FALSE(Form1().CheckPending());
  EXPECT_FALSE(Form1().SdfDataSet1.Active());
  EXPECT_EQ(Form1().StatusText().SimpleText(), QString());
}

TEST_F(Form1Test, ClosingTheWindowDuringTheCheckStopsItFirst) {
  Write("PLU.CSV", kListWithFindings);
  TCheckGates gates(Form1().ReloadCheck());
  Click("Button1");
  ASSERT_TRUE(gates.Started(1));
  Click("Button4");  // "Kapat" (that it closes the window, KapatEndsTheProgram tests)
  EXPECT_EQ(gates.Waits(), 0);  // closed, not yet gone: the check may still run
  program.reset();  // the window goes: its check is cancelled and its thread ends first
  gates.WindowGone();
  EXPECT_EQ(gates.Waits(), 1);
  QApplication::processEvents();  // nothing of the check reaches a window that is gone
}

// The check reads the list on its threads while the window moves through it, paints it and
// searches it; what the check finds is what the check of the list finds.
TEST_F(Form1Test, TheListStaysUsableWhileTheCheckRunsAndItsMarksAreTheChecks) {
  std::string csv;
  constexpr int kLines = 100000;
  for (int i = 1; i <= kLines; ++i)
    csv += std::to_string(i) + (i % 9 == 0 ? ",KASAR PEYNIRI TAM YAGLI" : ",ELMA") + ",KG," +
           std::to_string(i % 1000 == 7 ? 1000 : 1000 + i) + ",0," +
           (i % 777 == 0 ? "-5" : "1250") + ",0,1\r\n";
  const std::string path = Write("PLU.CSV", csv);
  TCheckGates gates(Form1().ReloadCheck());
  Click("Button1");
  ASSERT_TRUE(gates.Started(1));
  int turns = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Form1().CheckPending() && std::chrono::steady_clock::now() < deadline) {
    Form1().SdfDataSet1.SetRecNo(1 + (turns * 7919) % kLines);
    Grid().viewport()->repaint();
    if (turns == 0) gates.Open(1);  // the check reads from here on, beside the window
    if (turns % 4 == 1) {
      Form1().FindEdit().setText(turns % 8 == 1 ? "kasar" : "1500");
      Form1().FindNext();
    }
    QApplication::processEvents();
    ++turns;
  }
  ASSERT_FALSE(Form1().CheckPending()) << "after " << turns << " turns";
  Form1().CloseFind();

  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(path);
  list.Open();
  TLineFindings expected;
  const TCheckSummary summary = CheckPluListByLine(list, fields, expected);
  EXPECT_EQ(Form1().StatusText().SimpleText().toStdString(), ReloadStatusText(summary));
  ASSERT_GT(expected.Size(), 2u);
  // F8 from the first record goes from one marked line to the next, as the check found them,
  // and Shift+F8 from the first round to the last.
  Form1().SdfDataSet1.First();
  int at = 1;
  for (int i = 0; i < 50; ++i) {
    const TLineFindings::TLine* line = expected.NextAfter(at);
    Form1().GoToMarkedRow(true);
    ASSERT_EQ(Form1().SdfDataSet1.RecNo(), line->Line);
    EXPECT_EQ(Form1().StatusText().SimpleText().toStdString(),
              MarkedRowStatusText(line->Line, line->Text));
    at = line->Line;
  }
  Form1().SdfDataSet1.First();
  Form1().GoToMarkedRow(false);
  EXPECT_EQ(Form1().SdfDataSet1.RecNo(), expected.PriorBefore(1)->Line);
}

TEST_F(Form1Test, AFailedSendIsSaidInRedWithItsReasonUntilTheNextSend) {
  const struct {
    const char* what;
    std::optional<std::string> gonder;  // none: no gonder.bat
    const char* state;
    const char* reason;  // in the tooltip and the accessible description
    bool failed;
  } cases[] = {
      {"not found", std::nullopt, "gonder.bat bulunamadı", "PATH", true},
      {"failed", "echo no scale\nexit 7\n", "gonder.bat başarısız (çıkış durumu 7)", "no scale",
       true},
      {"success", "echo ok\nexit 0\n", "gonder.bat başarıyla bitti", "ok", false},
  };
  Write("PLU.CSV", kList);
  for (const auto& c : cases) {
    fs::remove(dir / "gonder.bat");
    if (c.gonder) Write("gonder.bat", *c.gonder);
    Reload();
    EXPECT_FALSE(Form1().StatusText().Alarm()) << c.what;
    Send();
    const QString expected = U("PLUDAT yazıldı (2 PLU, 183 bayt) · ") + U(c.state);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form1().StatusText().SimpleText() == expected; }, 60000))
        << c.what << ": " << Form1().StatusText().SimpleText().toStdString();
    EXPECT_EQ(Form1().StatusText().Alarm(), c.failed) << c.what;
    EXPECT_EQ(Form1().StatusText().palette().color(QPalette::WindowText) == QColor(0xC0, 0, 0),
              c.failed)
        << c.what;
    EXPECT_TRUE(Form1().StatusText().toolTip().contains(U(c.reason)))
        << c.what << ": " << Form1().StatusText().toolTip().toStdString();
#if QT_CONFIG(accessibility)
    EXPECT_EQ(Form1().StatusText().accessibleDescription(), Form1().StatusText().toolTip());
#endif
  }
}

// The window's send is the one send: while a gonder.bat started in the folder still runs
// (this window's, or one whose window has closed since), a second send is refused, "PLUDAT"
// stays what the transfer carries, and the operator is told.
TEST_F(Form1Test, ASendWhileAnEarlierGonderBatRunsInTheFolderIsRefusedAndSaysSo) {
  Write("gonder.bat",
        ScriptFor("while [ ! -e go ]; do sleep 0.05; done\ncp PLUDAT sent\n",
                  "@echo off\r\n:wait\r\nif not exist go (ping -n 1 127.0.0.1 >nul\r\n"
                  "goto wait)\r\ncopy /b PLUDAT sent >nul\r\n"));
  Write("PLU.CSV", kList);
  Reload();
  Send();
  const TSendJournal journal(dir.string());
  const std::string firstTime = journal.RecentSends(1).at(0).Send.Time;
  const std::string refusal =
      "gonder.bat hâlâ çalışıyor (gönderim: " + firstTime + "); PLUDAT değiştirilmedi";
  // The same window again (its own transfer still watched); then a window of its own, as
  // after the first one closed, twice.
  for (int window = 0; window < 3; ++window) {
    if (window == 1) {
      program.reset();
      program = std::make_unique<TProgram>(ini);
      Form1().show();
    }
    Write("PLU.CSV", "9,ARMUT,1,9009,0,990,0,0\r\n");
    Reload();
    Send();
    ASSERT_EQ(shown.size(), 1u) << window;
    EXPECT_EQ(shown[0].Text, QString::fromStdString(refusal)) << window;
    EXPECT_EQ(Form1().StatusText().SimpleText(), QString::fromStdString(refusal)) << window;
    EXPECT_TRUE(Form1().StatusText().Alarm()) << window;
    EXPECT_TRUE(Form1().Button2().isEnabled()) << window;
    EXPECT_EQ(ReadFileBytes("PLUDAT"), kPluDat) << window;
    shown.clear();
    if (window == 0) {
      // The refused send leaves the running one watched.
      ASSERT_NE(Form1().Transfer(), nullptr);
      EXPECT_EQ(Form1().Transfer()->End, TLaunchEnd::Running);
    }
  }
  EXPECT_EQ(journal.Sends().size(), 1u);
  std::ofstream(dir / "go").close();
  ASSERT_TRUE(WaitForFile("sent"));
  EXPECT_EQ(ReadFileBytes("sent"), kPluDat);  // the first list, whole, to the end
}
