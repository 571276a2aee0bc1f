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

double Timed(const std::vector<std::string>& argv, const fs::path& dir) {
  const TProcessResult r = RunMeasured(argv, dir.string());
  if (r.Status != 0)
    throw std::runtime_error(argv[0] + " " + argv[1] + " failed with status " +
                             std::to_string(r.Status) + " in " + dir.string());
  return r.Seconds;
}

void Fill(const std::string& cli, const fs::path& dir) {
  fs::create_directories(dir / "journal");
  fs::copy_file(cli, dir / "kelvaro-cli", fs::copy_options::overwrite_existing);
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

}  // namespace

TSendRound MeasureSendRound(const std::string& cli, const std::string& list,
                            const std::string& dirName) {
  const fs::path dir = dirName;
  if (!fs::exists(dir / "kelvaro-cli")) Fill(cli, dir);
  const std::string own = (dir / "kelvaro-cli").string(), shop = (dir / "PLU-shop.CSV").string();
  TSendRound r;
  r.Export = Timed({own, "export", list}, dir);
  r.Send = Timed({own, "export", "--send", "--wait", list}, dir);
  r.CheckSend = Timed({own, "export", "--check", "--send", "--wait", list}, dir);
  r.ShopSend = Timed({own, "export", "--check", "--send", "--wait", shop}, dir);
  r.Record = RecordSeconds(list, dir);
  return r;
}
