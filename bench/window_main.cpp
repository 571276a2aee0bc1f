// kelvaro-bench-window LIST RUNS: the window's figures on a PLU list, offscreen. Prints lines
// "name seconds", each the median of RUNS:
//   reload       "Yeniden Oku" on the list until its check has marked the rows, painted;
//   first-page   "Yeniden Oku" until the grid's first page is painted (before the check);
//   open         the list's open alone, in the window's dataset, right after;
//   reload/open, first-page/open  the ratios, each taken within its run;
//   page-last    from the first record, a jump to the last one and the page painted;
//   page-middle  from the first record, a jump to the middle record and the page painted;
//   table-last   after a jump to the last record, every cell of the grid's table read as
//                assistive technology reads it (QAccessible: name and description);
//   check        the reload's check alone, in process, on the open list (as the window runs
//                it, on threads of its own, with its marks' texts); check/open its ratio;
//   check-walk   the same by CheckPluListByLine, which reads the list through the dataset;
//   page-during-check  after a reload, jumps to records here and there, each with its page
//                painted, while the check runs: the longest of them (the grid held back).
#include <QAccessible>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "platform/widgets/DBGrid.h"
#include "plu/PluCheckRecords.h"
#include "settings/Settings.h"
#include "ui/Form1.h"
#include "ui/Form2.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: kelvaro-bench-window LIST RUNS\n", stderr);
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string list = std::filesystem::absolute(argv[1]).string();
  const int runs = std::max(1, std::atoi(argv[2]));
  QApplication app(argc, argv);

  // A settings file of its own beside the list, naming the list.
  const std::string ini = (std::filesystem::path(list).parent_path() / "Ayarlar.ini").string();
  WriteCsvPath(ini, list);
  TForm1 form1(ini);
  TForm2 form2(ini);
  form1.SetForm2(&form2);
  form1.resize(1024, 768);
  form1.show();
  QApplication::processEvents();
  TDBGrid& grid = form1.DBGrid1();
  const auto paint = [&] { grid.viewport()->repaint(); };

  // What a screen reader asks of the table: each cell's text and its description.
  const auto readTable = [&] {
    qsizetype read = 0;
#if QT_CONFIG(accessibility)
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    for (int row = 0; row < table->rowCount(); ++row)
      for (int column = 0; column < table->columnCount(); ++column) {
        QAccessibleInterface* cell = table->cellAt(row, column);
        read += cell->text(QAccessible::Name).size() + cell->text(QAccessible::Description).size();
      }
#endif
    return read;
  };

  std::vector<double> reload, firstPage, open, reloadToOpen, pageToOpen, pageLast, pageMiddle,
      tableLast, check, checkToOpen, checkWalk, pageDuringCheck;
  // Until the reload's check has shown its result: the event loop waits for its queued call
  // rather than turning, so that it takes no core from the check.
  const auto waitForCheck = [&] {
    while (form1.CheckPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    form1.Button1Click();
    paint();
    firstPage.push_back(since());
    waitForCheck();
    paint();
    reload.push_back(since());
    form1.SdfDataSet1.Close();
    open.push_back(SecondsOf([&] { form1.SdfDataSet1.Open(); }));
    reloadToOpen.push_back(reload.back() / open.back());
    pageToOpen.push_back(firstPage.back() / open.back());
    if (!form1.SdfDataSet1.Active()) {
      std::fputs("kelvaro-bench-window: the list did not open\n", stderr);
      return 1;
    }
    const int count = form1.SdfDataSet1.RecordCount();
    pageLast.push_back(SecondsOf([&] {
      form1.SdfDataSet1.Last();
      paint();
    }));
    tableLast.push_back(SecondsOf([&] {
      if (readTable() == 0) std::fputs("kelvaro-bench-window: the table read nothing\n", stderr);
    }));
    form1.SdfDataSet1.First();
    paint();
    pageMiddle.push_back(SecondsOf([&] {
      form1.SdfDataSet1.SetRecNo(count / 2);
      paint();
    }));
    form1.SdfDataSet1.First();
    paint();

    TLineFindings findings;
    check.push_back(SecondsOf([&] {
      const std::unique_ptr<TBulkRecords> records = PluCheckReader(form1.SdfDataSet1, form1.Fields);
      CheckPluRecordsByLine(*records, form1.SdfDataSet1.NulEnd(), findings);
    }));
    checkToOpen.push_back(check.back() / open.back());
    checkWalk.push_back(
        SecondsOf([&] { CheckPluListByLine(form1.SdfDataSet1, form1.Fields, findings); }));
    form1.SdfDataSet1.First();
    paint();
  }
  // The grid while the check runs: pages here and there, as long as it runs (the first one
  // also when the check has ended before it).
  for (int run = 0; run < runs; ++run) {
    form1.Button1Click();
    const int count = form1.SdfDataSet1.RecordCount();
    double longest = 0;
    for (int jump = 1; jump == 1 || form1.CheckPending(); ++jump) {
      longest = std::max(longest, SecondsOf([&] {
                           form1.SdfDataSet1.SetRecNo(1 + (jump * 104729) % count);
                           paint();
                           QApplication::processEvents();
                         }));
    }
    pageDuringCheck.push_back(longest);
    waitForCheck();
    form1.SdfDataSet1.First();
  }
  std::printf(
      "reload %.9f\nfirst-page %.9f\nopen %.9f\nreload/open %.9f\nfirst-page/open %.9f\n"
      "page-last %.9f\npage-middle %.9f\ntable-last %.9f\ncheck %.9f\ncheck/open %.9f\n"
      "check-walk %.9f\npage-during-check %.9f\n",
      Median(reload), Median(firstPage), Median(open), Median(reloadToOpen), Median(pageToOpen),
      Median(pageLast), Median(pageMiddle), Median(tableLast), Median(check), Median(checkToOpen),
      Median(checkWalk), Median(pageDuringCheck));
  return 0;
}
