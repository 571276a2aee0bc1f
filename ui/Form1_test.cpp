#include "ui/Form1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "platform/classes/TestFiles.h"
#include "platform/widgets/DBGrid.h"
#include "ui/Form2.h"
#include "ui/Program.h"
#include "ui/WindowTest.h"

namespace fs = std::filesystem;

namespace {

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
  void Reload() { Click("Button1"); }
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
  bool WaitForFile(const char* name) {
    return QTest::qWaitFor([&] { return fs::exists(dir / name); }, 10000);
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
  EXPECT_EQ(shown[0].Text.toStdString(),
            "Cannot create file \"" + (dir / "PLUDAT").string() + "\". Permission denied.");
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

TEST_F(Form1Test, SendOfAnEmptyListWritesAnEmptyPluDatAndStillStartsGonderBat) {
  Write("PLU.CSV", "");
  WriteGonderBat();
  Reload();
  ASSERT_TRUE(Form1().Button2().isEnabled());
  Send();
  EXPECT_EQ(ReadFileBytes("PLUDAT"), "");
  ASSERT_TRUE(WaitForFile("finished"));
  EXPECT_TRUE(shown.empty());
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
