#include "bench/SendBench.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bench/Measure.h"
#include "bench/PluListGenerator.h"
#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"
#include "plu/SendJournal.h"

namespace fs = std::filesystem;

namespace {

double Timed(const std::vector<std::string>& argv, const fs::path& dir, int cores = 0) {
  const TProcessResult r = RunMeasured(argv, dir.string(), {"", cores});
  if (r.Status != 0)
    throw std::runtime_error(argv[0] + " " + argv[1] + " failed with status " +
                             std::to_string(r.Status) + " in " + dir.string());
  return r.Seconds;
}

// The folder's gonder.bat and shop's list, made once; the program is copied in every round, so
// that a folder kept from an earlier run (--dir) never measures an earlier build.
void Fill(const std::string& cli, const fs::path& dir) {
  fs::create_directories(dir / "journal");
  // Renamed into place: the watcher of a send just made may still run the one there.
  fs::copy_file(cli, dir / "kelvaro-cli.new", fs::copy_options::overwrite_existing);
  fs::rename(dir / "kelvaro-cli.new", dir / "kelvaro-cli");
  if (fs::exists(dir / "PLU-shop.CSV")) return;
  WriteFileBytes((dir / "gonder.bat").string(), "exit 0\n");
  fs::permissions(dir / "gonder.bat", fs::perms::owner_all);
  TPluListOptions shop;
  shop.Lines = kShopListLines;
  WritePluList((dir / "PLU-shop.CSV").string(), shop);
}

// The send's own steps in process: "PLUDAT" written with the copy's pieces beside it, then the
// record, which is timed: the journal's line, the copy put in place, the copies pruned.
double RecordSeconds(const std::string& list, const fs::path& dir) {
  TSdfDataSet data;
  const TPluListFields fields = SetUpPluList(data);
  data.SetFileName(list);
  data.SetDigestFile(true);
  data.Open();
  TSendJournal journal((dir / "journal").string());
  TSendFacts facts;
  facts.ListPath = list;
  facts.ListBytes = data.FileBytes();
  facts.ListSha256 = data.FileSha256();
  facts.PluDatPath = (dir / "journal" / "PLUDAT").string();
  TSendRecord send = NewSendRecord(facts);
  TSafeFileWriter writer(facts.PluDatPath, TLinkedTarget::Replace);
  TSendCopy copy(journal, send.Id, &writer);
  MakePluDat(data, [&](std::string_view piece) {
    writer.Write(piece);
    copy.Write(piece);
  });
  writer.Commit();
  return SecondsOf([&] { journal.RecordSend(send, copy); });
}

// The build cli, in dir, on cores (0: all).
TSendFigures MeasureSends(const std::string& cli, const std::string& list, const fs::path& dir,
                          int cores) {
  Fill(cli, dir);
  const std::string own = (dir / "kelvaro-cli").string();
  TSendFigures f;
  f.Export = Timed({own, "export", list}, dir, cores);
  f.Send = Timed({own, "export", "--send", "--wait", list}, dir, cores);
  f.CheckSend = Timed({own, "export", "--check", "--send", "--wait", list}, dir, cores);
  return f;
}

}  // namespace

TSendRound MeasureSendRound(const std::string& cli, const std::string& list,
                            const std::string& dirName, const std::string& compare) {
  const fs::path dir = dirName, compared = dirName + "-compared";
  TSendRound r;
  // The builds take turns at going first, so that neither always runs after the other's
  // flushes.
  static int round = 0;
  const bool comparedFirst = !compare.empty() && round++ % 2 == 1;
  for (const int cores : {0, 2}) {
    TSendFigures& ours = cores == 0 ? r.All : r.Two;
    TSendFigures& theirs = cores == 0 ? r.Compared : r.Compared2;
    if (comparedFirst) theirs = MeasureSends(compare, list, compared, cores);
    ours = MeasureSends(cli, list, dir, cores);
    if (!compare.empty() && !comparedFirst) theirs = MeasureSends(compare, list, compared, cores);
  }
  r.ShopSend = Timed({(dir / "kelvaro-cli").string(), "export", "--check", "--send", "--wait",
                      (dir / "PLU-shop.CSV").string()},
                     dir);
  r.Record = RecordSeconds(list, dir);
  return r;
}
