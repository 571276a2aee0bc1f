// kelvaro-bench-window LIST RUNS: the window's figures on a PLU list, offscreen. Prints lines
// "name seconds", each the median of RUNS:
//   reload       "Yeniden Oku" on the list, with the grid's first page painted;
//   page-last    from the first record, a jump to the last one and the page painted;
//   page-middle  from the first record, a jump to the middle record and the page painted.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "platform/widgets/DBGrid.h"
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

  std::vector<double> reload, pageLast, pageMiddle;
  for (int run = 0; run < runs; ++run) {
    reload.push_back(SecondsOf([&] {
      form1.Button1Click();
      paint();
    }));
    if (!form1.SdfDataSet1.Active()) {
      std::fputs("kelvaro-bench-window: the list did not open\n", stderr);
      return 1;
    }
    const int count = form1.SdfDataSet1.RecordCount();
    pageLast.push_back(SecondsOf([&] {
      form1.SdfDataSet1.Last();
      paint();
    }));
    form1.SdfDataSet1.First();
    paint();
    pageMiddle.push_back(SecondsOf([&] {
      form1.SdfDataSet1.SetRecNo(count / 2);
      paint();
    }));
    form1.SdfDataSet1.First();
    paint();
  }
  std::printf("reload %.9f\npage-last %.9f\npage-middle %.9f\n", Median(reload), Median(pageLast),
              Median(pageMiddle));
  return 0;
}
