// kelvaro-bench: generates PLU lists, measures Kelvaro on them against the machine's limit and
// against two peer programs in the same run, and prints every figure with its ratio and goal.
// Goals are reported, never enforced: the exit status says only whether every run worked and
// whether "PLUDAT" came out as both peers (bench/peers) write it.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bench/DataSetBench.h"
#include "bench/Limits.h"
#include "bench/Measure.h"
#include "bench/PluListGenerator.h"
#include "bench/SendBench.h"
#include "platform/classes/FileStream.h"
#include "platform/sysutils/OrderedWork.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "Usage: kelvaro-bench [--lines N] [--runs R] [--peer-runs P] [--dir DIR] [--cli PATH]\n"
    "                     [--peers DIR] [--window PATH] [--compare PATH]\n"
    "                     [--compare-window PATH]\n"
    "  --lines N      lines of the main list (default 1000000); a list of N/10 lines and one\n"
    "                 of N lines with a 5,000-byte line in the middle are made beside it\n"
    "  --runs R       runs of each figure, reported as the median (default 5)\n"
    "  --peer-runs P  runs of each peer program (default 3; 0 leaves them out)\n"
    "  --dir DIR      work directory, kept afterwards (default: a temporary one, removed)\n"
    "  --cli PATH     the kelvaro-cli to measure (default: the one built beside this)\n"
    "  --peers DIR    directory of peer_export.awk and peer_export.py\n"
    "  --window PATH  the window benchmark program (default: the one built, if any)\n"
    "  --compare PATH another kelvaro-cli (an earlier build) whose export is measured in the\n"
    "                 same run, on all cores and on 2\n"
    "  --compare-window PATH  the window benchmark program of that build, measured likewise\n";

struct TOptions {
  long long Lines = 1000000;
  int Runs = 5;
  int PeerRuns = 3;
  std::string Dir;
  std::string Cli = KELVARO_BENCH_CLI;
  std::string Peers = KELVARO_BENCH_PEERS;
  std::string Window = KELVARO_BENCH_WINDOW;
  std::string Compare;
  std::string CompareWindow;
};

bool ParseCount(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return *text && *end == '\0' && value >= 0;
}

// The options that take a count, and those that take a text, by the member each sets.
const std::pair<const char*, long long TOptions::*> kCountOptions[] = {
    {"--lines", &TOptions::Lines}};
const std::pair<const char*, int TOptions::*> kSmallCountOptions[] = {
    {"--runs", &TOptions::Runs}, {"--peer-runs", &TOptions::PeerRuns}};
const std::pair<const char*, std::string TOptions::*> kTextOptions[] = {
    {"--dir", &TOptions::Dir},         {"--cli", &TOptions::Cli},
    {"--peers", &TOptions::Peers},     {"--window", &TOptions::Window},
    {"--compare", &TOptions::Compare}, {"--compare-window", &TOptions::CompareWindow}};

// Sets the option arg names from its value next; false when arg is no option or next no value
// of it.
bool SetOption(const std::string& arg, const char* next, TOptions& o) {
  long long n = 0;
  for (const auto& [name, member] : kCountOptions) {
    if (arg != name) continue;
    if (!ParseCount(next, n)) return false;
    o.*member = n;
    return true;
  }
  for (const auto& [name, member] : kSmallCountOptions) {
    if (arg != name) continue;
    if (!ParseCount(next, n)) return false;
    o.*member = static_cast<int>(n);
    return true;
  }
  for (const auto& [name, member] : kTextOptions) {
    if (arg != name) continue;
    o.*member = next;
    return true;
  }
  return false;
}

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; i += 2)
    if (i + 1 == argc || !SetOption(argv[i], argv[i + 1], o)) return false;
  return o.Lines > 0 && o.Runs > 0;
}

// One row of the report.
struct TRow {
  std::string Figure;
  std::string Measured;
  std::string Ratio;
  std::string Goal;
  std::string Met;  // "yes", "no" or "—"
};

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

std::string Mib(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
  return text;
}

std::string Fixed(double value, const char* suffix = "") {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f%s", value, suffix);
  return text;
}

std::string Met(bool met) { return met ? "yes" : "no"; }

// The medians of named series, filled run by run so that every figure and its yardstick are
// measured side by side.
class TSeries {
 public:
  void Add(const std::string& name, double value) { FValues[name].push_back(value); }
  bool Has(const std::string& name) const { return FValues.count(name) > 0; }
  double Median(const std::string& name) const {
    const auto it = FValues.find(name);
    return it == FValues.end() ? 0 : ::Median(it->second);
  }
  double Max(const std::string& name) const {
    double m = 0;
    if (const auto it = FValues.find(name); it != FValues.end())
      for (double v : it->second) m = std::max(m, v);
    return m;
  }

 private:
  std::map<std::string, std::vector<double>> FValues;
};

// Runs a program measured; raises when it fails.
TProcessResult MustRun(const std::vector<std::string>& argv, const fs::path& dir,
                       const TRunOptions& options = {}) {
  const TProcessResult r = RunMeasured(argv, dir.string(), options);
  if (r.Status != 0) {
    std::ostringstream text;
    text << argv[0] << " failed with status " << r.Status << " in " << dir.string();
    throw std::runtime_error(text.str());
  }
  return r;
}

// Runs kelvaro-cli check measured: its statuses 0 to 2 are its verdict on the list (the
// generated one has long names, so warnings), anything else a failure.
TProcessResult MustCheck(const std::string& cli, const fs::path& list, const fs::path& dir) {
  const TProcessResult r = RunMeasured({cli, "check", list.string()}, dir.string());
  if (r.Status < 0 || r.Status > 2)
    throw std::runtime_error(cli + " check failed with status " + std::to_string(r.Status));
  return r;
}

// Figures of the window benchmark program: lines "name seconds".
std::map<std::string, double> RunWindowBench(const std::string& program, const fs::path& list,
                                             int runs, const fs::path& out) {
  const std::string command = "'" + program + "' '" + list.string() + "' " + std::to_string(runs) +
                              " > '" + out.string() + "' 2> '" + out.string() + ".err'";
  std::map<std::string, double> figures;
  if (std::system(command.c_str()) != 0) throw std::runtime_error(program + " failed");
  std::istringstream lines(ReadFileBytes(out.string()));
  std::string name;
  double seconds = 0;
  while (lines >> name >> seconds) figures[name] = seconds;
  return figures;
}

// What the measurements share: the options, the lists and the folders of this run, and the
// series they fill.
struct TBench {
  explicit TBench(const TOptions& options) : O(options) {}
  const TOptions& O;
  fs::path Dir;
  TPluListOptions TenthList;
  fs::path MainCsv, TenthCsv, LongCsv;
  double FileBytes = 0;
  fs::path KelvaroDir, TwoCoreDir, TenthDir, LongDir, InProcessDir, CatDir, FloorDir, CompareDir,
      AwkDir, PyDir;
  std::string AwkPeer, PyPeer, InProcessPludat;
  bool HavePeers = false;
  bool Compare = false;
  std::uint64_t PludatBytes = 0;
  TSeries S;
};

// The export's memory budget: 1.3 × the list's size + 32 MiB.
double Budget(const TBench& b) { return 1.3 * b.FileBytes + 32.0 * 1024 * 1024; }

// The lists: the main one, its first tenth, and the main one with one 5,000-byte line; the
// folders each program writes its PLUDAT in; and a first export outside the figures, which
// fills the caches and gives PLUDAT's size. Every later export, the floor and cat replace a
// file of their own of about that size.
void Prepare(TBench& b) {
  TPluListOptions mainList;
  mainList.Lines = b.O.Lines;
  b.TenthList = mainList;
  b.TenthList.Lines = std::max<long long>(1, b.O.Lines / 10);
  TPluListOptions longList = mainList;
  longList.LongLineAt = b.O.Lines / 2;
  b.MainCsv = b.Dir / "PLU.CSV";
  b.TenthCsv = b.Dir / "PLU-tenth.CSV";
  b.LongCsv = b.Dir / "PLU-long.CSV";
  b.FileBytes = static_cast<double>(WritePluList(b.MainCsv.string(), mainList));
  WritePluList(b.TenthCsv.string(), b.TenthList);
  WritePluList(b.LongCsv.string(), longList);

  b.KelvaroDir = b.Dir / "kelvaro";
  b.TwoCoreDir = b.Dir / "kelvaro-2";
  b.TenthDir = b.Dir / "kelvaro-tenth";
  b.LongDir = b.Dir / "kelvaro-long";
  b.InProcessDir = b.Dir / "in-process";
  b.CatDir = b.Dir / "cat";
  b.FloorDir = b.Dir / "floor";
  b.CompareDir = b.Dir / "compare";
  b.AwkDir = b.Dir / "awk";
  b.PyDir = b.Dir / "python";
  for (const fs::path& d : {b.KelvaroDir, b.TwoCoreDir, b.TenthDir, b.LongDir, b.InProcessDir,
                            b.CatDir, b.FloorDir, b.CompareDir, b.AwkDir, b.PyDir})
    fs::create_directories(d);
  b.AwkPeer = (fs::path(b.O.Peers) / "peer_export.awk").string();
  b.PyPeer = (fs::path(b.O.Peers) / "peer_export.py").string();
  // A machine without awk or python3 measures without the peers rather than failing.
  b.HavePeers = b.O.PeerRuns > 0 && fs::exists(b.AwkPeer) && fs::exists(b.PyPeer) &&
                std::system("command -v awk >/dev/null && command -v python3 >/dev/null") == 0;
  b.Compare = !b.O.Compare.empty();

  MustRun({b.O.Cli, "export", b.MainCsv.string()}, b.KelvaroDir);
  b.PludatBytes = static_cast<std::uint64_t>(fs::file_size(b.KelvaroDir / "PLUDAT"));
  b.InProcessPludat = (b.InProcessDir / "PLUDAT").string();
}

void MeasureCat(TBench& b) {
  b.S.Add("cat", MustRun({"cat", b.MainCsv.string()}, b.CatDir, {"copy.out", 0}).Seconds);
}

// The open against a plain read of the list just before it; the walk and the bulk read.
void MeasureReading(TBench& b) {
  const double read = ReadListSeconds(b.MainCsv.string()), open = OpenSeconds(b.MainCsv.string());
  b.S.Add("read", read);
  b.S.Add("open", open);
  b.S.Add("open/read", open / read);
  std::int64_t records = 0;
  b.S.Add("walk", WalkSeconds(b.MainCsv.string(), records));
  if (records != b.O.Lines) throw std::runtime_error("the walk did not reach every record");
  b.S.Add("bulk", BulkReadSeconds(b.MainCsv.string(), records));
  if (records != b.O.Lines) throw std::runtime_error("the bulk read did not reach every record");
}

// The open and bulk read of the tenth, and the same growth on one core, where no thread
// shares out the larger list's work.
void MeasureGrowth(TBench& b) {
  std::int64_t records = 0, tenthRecords = 0;
  b.S.Add("open-bulk-tenth",
          OpenSeconds(b.TenthCsv.string()) + BulkReadSeconds(b.TenthCsv.string(), tenthRecords));
  if (!UseCores(1)) throw std::runtime_error("cannot keep to 1 core");
  b.S.Add("open-bulk-1",
          OpenSeconds(b.MainCsv.string()) + BulkReadSeconds(b.MainCsv.string(), records));
  b.S.Add("open-bulk-tenth-1",
          OpenSeconds(b.TenthCsv.string()) + BulkReadSeconds(b.TenthCsv.string(), tenthRecords));
  UseCores(0);
}

// The floor, the export and the check one after the other, each ratio taken within the run:
// the disk's flush, most of the floor, moves a lot from one minute to the next here.
void MeasureFloorExportCheck(TBench& b) {
  const TFloor floor =
      FloorSeconds(b.MainCsv.string(), b.PludatBytes, (b.FloorDir / "PLUDAT").string());
  b.S.Add("floor-read", floor.Read);
  b.S.Add("floor-write", floor.Write);
  b.S.Add("floor-flush", floor.Flush);
  b.S.Add("floor-replace", floor.Replace);
  b.S.Add("floor", floor.Total());
  const TProcessResult exported = MustRun({b.O.Cli, "export", b.MainCsv.string()}, b.KelvaroDir);
  b.S.Add("export", exported.Seconds);
  b.S.Add("export/floor", exported.Seconds / floor.Total());
  // The same steps with the disk's write begun every 8 MiB, as the export's writer does.
  const double begun = FloorSeconds(b.MainCsv.string(), b.PludatBytes,
                                    (b.FloorDir / "PLUDAT").string(), std::uint64_t{8} << 20)
                           .Total();
  b.S.Add("floor-begun", begun);
  b.S.Add("export/floor-begun", exported.Seconds / begun);
  b.S.Add("peak", static_cast<double>(exported.PeakBytes));
  const double checked = MustCheck(b.O.Cli, b.MainCsv, b.KelvaroDir).Seconds;
  b.S.Add("check", checked);
  b.S.Add("check/export", checked / exported.Seconds);
}

// The export on 2 cores, of the tenth, and of the list with the long line.
void MeasureOtherExports(TBench& b) {
  b.S.Add("export-2",
          MustRun({b.O.Cli, "export", b.MainCsv.string()}, b.TwoCoreDir, {"", 2}).Seconds);
  b.S.Add("export-tenth", MustRun({b.O.Cli, "export", b.TenthCsv.string()}, b.TenthDir).Seconds);
  const TProcessResult longRun = MustRun({b.O.Cli, "export", b.LongCsv.string()}, b.LongDir);
  b.S.Add("export-long", longRun.Seconds);
  b.S.Add("peak-long", static_cast<double>(longRun.PeakBytes));
}

// Today's walk and the bulk reader side by side, on the cores of a small machine.
void MeasureInProcessExports(TBench& b) {
  if (!UseCores(2)) throw std::runtime_error("cannot keep to 2 cores");
  b.S.Add("walk-export-2", ExportSeconds(b.MainCsv.string(), b.InProcessPludat, true));
  b.S.Add("bulk-export-2", ExportSeconds(b.MainCsv.string(), b.InProcessPludat, false));
  UseCores(0);
}

void MeasureComparedBuild(TBench& b) {
  b.S.Add("compare", MustRun({b.O.Compare, "export", b.MainCsv.string()}, b.CompareDir).Seconds);
  b.S.Add("compare-2",
          MustRun({b.O.Compare, "export", b.MainCsv.string()}, b.CompareDir, {"", 2}).Seconds);
}

void MeasurePeers(TBench& b) {
  b.S.Add("awk", MustRun({"awk", "-f", b.AwkPeer, b.MainCsv.string()}, b.AwkDir).Seconds);
  b.S.Add("python", MustRun({"python3", b.PyPeer, b.MainCsv.string()}, b.PyDir).Seconds);
}

// The diff and the check against an export made just before them, each ratio taken within the
// run. The diff needs a last send: a kelvaro-cli of its own in a folder of its own (its journal
// lies beside it), whose first run sends the list once through a gonder.bat that exits at
// once; the list compared is that list with one price changed. The build compared, when
// given, lies in the same folder: it compares against the same send.
struct TDiffSetUp {
  fs::path Dir, Cli, ChangedCsv, Compared;
};

const TDiffSetUp& DiffSetUp(const TBench& b) {
  static const TDiffSetUp setUp = [&b] {
    TDiffSetUp s;
    s.Dir = b.Dir / "diff";
    fs::create_directories(s.Dir);
    s.Cli = s.Dir / "kelvaro-cli";
    fs::copy_file(b.O.Cli, s.Cli, fs::copy_options::overwrite_existing);
    WriteFileBytes((s.Dir / "gonder.bat").string(), "#!/bin/sh\nexit 0\n");
    fs::permissions(s.Dir / "gonder.bat", fs::perms::owner_all);
    MustRun({s.Cli.string(), "export", "--send", "--wait", b.MainCsv.string()}, s.Dir);
    // One price changed: the first record's price field gets a digit more.
    std::string list = ReadFileBytes(b.MainCsv.string());
    std::size_t at = 0;
    for (int comma = 0; comma < 5 && at != std::string::npos; ++comma) at = list.find(',', at + 1);
    if (at == std::string::npos) throw std::runtime_error("the list has no price to change");
    list.insert(at + 1, "1");
    s.ChangedCsv = b.Dir / "PLU-changed.CSV";
    WriteFileBytes(s.ChangedCsv.string(), list);
    if (b.Compare) {
      s.Compared = s.Dir / "kelvaro-cli-compared";
      fs::copy_file(b.O.Compare, s.Compared, fs::copy_options::overwrite_existing);
    }
    return s;
  }();
  return setUp;
}

void MeasureDiffAndCheck(TBench& b) {
  const TDiffSetUp& d = DiffSetUp(b);
  const double exported =
      MustRun({b.O.Cli, "export", b.MainCsv.string()}, b.KelvaroDir).Seconds;
  const TProcessResult diff = RunMeasured({d.Cli.string(), "diff", d.ChangedCsv.string()},
                                          d.Dir.string(), {"diff.out", 0});
  if (diff.Status != 1) throw std::runtime_error("diff did not find the one change");
  b.S.Add("diff/export", diff.Seconds / exported);
  b.S.Add("diff", diff.Seconds);
  b.S.Add("diff-peak", static_cast<double>(diff.PeakBytes));
  // On 2 cores, against an export on 2 just before it.
  const double exported2 =
      MustRun({b.O.Cli, "export", b.MainCsv.string()}, b.TwoCoreDir, {"", 2}).Seconds;
  const TProcessResult diff2 = RunMeasured({d.Cli.string(), "diff", d.ChangedCsv.string()},
                                           d.Dir.string(), {"diff-2.out", 2});
  if (diff2.Status != 1) throw std::runtime_error("diff on 2 cores did not find the one change");
  b.S.Add("diff-2", diff2.Seconds);
  b.S.Add("diff-2/export-2", diff2.Seconds / exported2);
  if (b.Compare) {
    for (const int cores : {0, 2}) {
      const std::string key = cores ? "compare-diff-2" : "compare-diff";
      const TProcessResult compared =
          RunMeasured({d.Compared.string(), "diff", d.ChangedCsv.string()}, d.Dir.string(),
                      {key + ".out", cores});
      if (compared.Status != 1) throw std::runtime_error("the build compared: diff failed");
      b.S.Add(key, compared.Seconds);
      b.S.Add(key + "/ours", compared.Seconds / (cores ? diff2.Seconds : diff.Seconds));
    }
  }
  const TProcessResult printed =
      RunMeasured({b.O.Cli, "check", b.MainCsv.string()}, b.KelvaroDir.string(), {"check.out", 0});
  const TProcessResult errorsOnly = RunMeasured(
      {b.O.Cli, "check", "--errors-only", b.MainCsv.string()}, b.KelvaroDir.string(), {"check-e.out", 0});
  for (const TProcessResult* r : {&printed, &errorsOnly})
    if (r->Status < 0 || r->Status > 2)
      throw std::runtime_error("check failed with status " + std::to_string(r->Status));
  b.S.Add("check-printed", printed.Seconds);
  b.S.Add("check-printed/export", printed.Seconds / exported);
  b.S.Add("check-errors", errorsOnly.Seconds);
  b.S.Add("check-errors/export", errorsOnly.Seconds / exported);
}

// The check's three forms on 2 cores, each against an export on 2 cores made just before them
// in the same run.
const std::vector<std::pair<std::string, const char*>> kChecksOnTwoCores = {
    {"check-2", "check on 2 cores (process, findings thrown away)"},
    {"check-printed-2", "check on 2 cores, its findings printed to a file (process)"},
    {"check-errors-2", "check --errors-only on 2 cores (process)"}};

void MeasureChecksOnTwoCores(TBench& b) {
  const double exported =
      MustRun({b.O.Cli, "export", b.MainCsv.string()}, b.TwoCoreDir, {"", 2}).Seconds;
  const std::string list = b.MainCsv.string();
  const std::vector<std::vector<std::string>> argvs = {
      {b.O.Cli, "check", list}, {b.O.Cli, "check", list}, {b.O.Cli, "check", "--errors-only", list}};
  const char* outs[] = {"", "check.out", "check-e.out"};
  for (std::size_t i = 0; i < argvs.size(); ++i) {
    const TProcessResult r = RunMeasured(argvs[i], b.TwoCoreDir.string(), {outs[i], 2});
    if (r.Status < 0 || r.Status > 2)
      throw std::runtime_error("check failed with status " + std::to_string(r.Status));
    b.S.Add(kChecksOnTwoCores[i].first, r.Seconds);
    b.S.Add(kChecksOnTwoCores[i].first + "/export", r.Seconds / exported);
  }
}

// The send beside the plain export, each ratio within the round.
void MeasureSends(TBench& b) {
  const TSendRound r = MeasureSendRound(b.O.Cli, b.MainCsv.string(), (b.Dir / "send").string(),
                                        b.O.Compare);
  for (const auto& [suffix, f] : {std::pair<std::string, const TSendFigures&>{"", r.All},
                                  {"-2", r.Two}}) {
    b.S.Add("send-export" + suffix, f.Export);
    b.S.Add("send" + suffix, f.Send);
    b.S.Add("send/export" + suffix, f.Send / f.Export);
    b.S.Add("check-send" + suffix, f.CheckSend);
    b.S.Add("check-send/export" + suffix, f.CheckSend / f.Export);
  }
  if (b.Compare)
    for (const auto& [suffix, ours, theirs] :
         {std::tuple<std::string, const TSendFigures&, const TSendFigures&>{"", r.All, r.Compared},
          {"-2", r.Two, r.Compared2}}) {
      b.S.Add("compared-send" + suffix, theirs.Send);
      b.S.Add("compared-send/send" + suffix, theirs.Send / ours.Send);
      b.S.Add("compared-check-send" + suffix, theirs.CheckSend);
      b.S.Add("compared-check-send/check-send" + suffix, theirs.CheckSend / ours.CheckSend);
    }
  b.S.Add("shop-send", r.ShopSend);
  b.S.Add("record", r.Record);
}

// The measurements of one run, in the order they run: each adds its figures to the series.
struct TMeasurement {
  void (*Measure)(TBench&);
  bool (*Applies)(const TBench&, int run);  // nullptr: in every run
};

const TMeasurement kMeasurements[] = {
    {MeasureCat, nullptr},
    {MeasureReading, nullptr},
    {MeasureGrowth, nullptr},
    {MeasureFloorExportCheck, nullptr},
    {MeasureOtherExports, nullptr},
    {MeasureInProcessExports, nullptr},
    {MeasureDiffAndCheck, nullptr},
    {MeasureChecksOnTwoCores, nullptr},
    {MeasureSends, nullptr},
    {MeasureComparedBuild, [](const TBench& b, int) { return b.Compare; }},
    {MeasurePeers, [](const TBench& b, int run) { return b.HavePeers && run < b.O.PeerRuns; }},
};

// The floor and its parts, and cat beside it.
void FloorRows(const TBench& b, std::vector<TRow>& rows) {
  const TSeries& s = b.S;
  const double floor = s.Median("floor");
  rows.push_back({"cat the list into an existing file (for comparison)", Ms(s.Median("cat")),
                  Fixed(s.Median("cat") / floor, " × floor"), "—", "—"});
  rows.push_back({"floor: read the list, write PLUDAT's bytes, flush, replace (limit)", Ms(floor),
                  "1.00", "—", "—"});
  for (const auto& [key, figure] : std::vector<std::pair<const char*, const char*>>{
           {"floor-read", "— read the list whole"},
           {"floor-write", "— write PLUDAT's bytes to a new file"},
           {"floor-flush", "— flush them to the disk"},
           {"floor-replace", "— rename over the old file, flush the folder"}})
    rows.push_back({figure, Ms(s.Median(key)), Fixed(s.Median(key) / floor, " × floor"), "—", "—"});
}

// The open, the walk and the bulk read against a read of the list.
void ReadingRows(const TBench& b, std::vector<TRow>& rows) {
  const TSeries& s = b.S;
  const double read = s.Median("read"), open = s.Median("open"), walk = s.Median("walk"),
               bulk = s.Median("bulk");
  const double openToRead = s.Median("open/read");
  rows.push_back({"open (against a read of the list just before it: " + Ms(read) + ")", Ms(open),
                  Fixed(openToRead, " × read (median of the runs' ratios)"), "≤ 1.5 × read",
                  Met(openToRead <= 1.5)});
  rows.push_back({"walk, record by record (4 fields per record)", Ms(walk),
                  Fixed(walk / read, " × read"), "—", "—"});
  rows.push_back({"bulk read of the same (the export's reading, " +
                      std::to_string(DefaultWorkThreads()) + " threads)",
                  Ms(bulk), Fixed(bulk / read, " × read"), "—", "—"});
}

// The export, on all cores and on 2, in process, the check, and the export's memory.
void ExportRows(const TBench& b, std::vector<TRow>& rows) {
  const TSeries& s = b.S;
  const double floor = s.Median("floor"), exportS = s.Median("export");
  const double exportToFloor = s.Median("export/floor");
  rows.push_back({"export (kelvaro-cli process)", Ms(exportS),
                  Fixed(exportToFloor, " × floor (median of the runs' ratios)"), "≤ 1.2 × floor",
                  Met(exportToFloor <= 1.2)});
  const double begun = s.Median("floor-begun");
  rows.push_back({"the floor's steps with the disk's write begun every 8 MiB while writing, as "
                  "the export's writer does (export against it: " +
                      Fixed(s.Median("export/floor-begun"), " × this") + ")",
                  Ms(begun), Fixed(begun / floor, " × floor"), "—", "—"});
  const double export2 = s.Median("export-2");
  rows.push_back({"export on 2 cores (kelvaro-cli process)", Ms(export2),
                  Fixed(export2 / floor, " × floor"), "—", "—"});
  const double walk2 = s.Median("walk-export-2"), bulk2 = s.Median("bulk-export-2");
  rows.push_back({"in process on 2 cores: export by the bulk reader / by the walk",
                  Ms(bulk2) + " / " + Ms(walk2), Fixed(bulk2 / walk2, " × walk"), "≤ 1 × walk",
                  Met(bulk2 <= walk2)});
  const double check = s.Median("check"), checkToExport = s.Median("check/export");
  rows.push_back({"check (kelvaro-cli check process, same list)", Ms(check),
                  Fixed(checkToExport, " × export (median of the runs' ratios)"), "≤ 1.5 × export",
                  Met(checkToExport <= 1.5)});
  const double peak = s.Max("peak"), budget = Budget(b);
  rows.push_back({"export peak memory", Mib(peak), Fixed(peak / budget, " × budget"),
                  "≤ 1.3 × file + 32 MiB = " + Mib(budget), Met(peak <= budget)});
}

void PeerRows(const TBench& b, std::vector<TRow>& rows) {
  if (!b.HavePeers) {
    rows.push_back(
        {"peers", b.O.PeerRuns > 0 ? "not found in " + b.O.Peers : "left out", "", "", "—"});
    return;
  }
  const double exportS = b.S.Median("export"), awk = b.S.Median("awk"),
               python = b.S.Median("python");
  rows.push_back({"awk peer (mawk)", Ms(awk), Fixed(awk / exportS, " × export"), "≥ 7 × export",
                  Met(awk >= 7 * exportS)});
  rows.push_back({"Python peer", Ms(python), Fixed(python / exportS, " × export"), "—", "—"});
}

// Linear growth without the process's fixed start-up and exit, which a tenth pays in full;
// then the tenth's export and the long line's.
void GrowthRows(const TBench& b, std::vector<TRow>& rows) {
  const TSeries& s = b.S;
  const double open = s.Median("open"), bulk = s.Median("bulk"), exportS = s.Median("export");
  const double openBulkTenth = s.Median("open-bulk-tenth");
  rows.push_back(
      {"open + bulk read of " + std::to_string(b.TenthList.Lines) + " lines (in process)",
       Ms(openBulkTenth), Fixed((open + bulk) / openBulkTenth, " : 1 (full list to tenth)"),
       "9 to 11", Met(open + bulk >= 9 * openBulkTenth && open + bulk <= 11 * openBulkTenth)});
  const double oneCore = s.Median("open-bulk-1"), tenthOneCore = s.Median("open-bulk-tenth-1");
  rows.push_back({"the same on 1 core: " + Ms(oneCore) + " / " + Ms(tenthOneCore), "—",
                  Fixed(oneCore / tenthOneCore, " : 1 (full list to tenth)"), "9 to 11",
                  Met(oneCore >= 9 * tenthOneCore && oneCore <= 11 * tenthOneCore)});
  const double tenth = s.Median("export-tenth"), longS = s.Median("export-long");
  rows.push_back({"export of " + std::to_string(b.TenthList.Lines) + " lines (process)", Ms(tenth),
                  Fixed(exportS / tenth, " : 1 (full list to tenth)"), "—", "—"});
  rows.push_back({"export with one 5,000-byte line", Ms(longS), Fixed(longS / exportS, " × export"),
                  "≤ 2 × export", Met(longS <= 2 * exportS)});
  const double budget = Budget(b);
  rows.push_back({"its peak memory", Mib(s.Max("peak-long")),
                  Fixed(s.Max("peak-long") / budget, " × budget"), "≤ budget",
                  Met(s.Max("peak-long") <= budget)});
}

void ComparedRows(const TBench& b, std::vector<TRow>& rows) {
  if (!b.Compare) return;
  const double c = b.S.Median("compare"), c2 = b.S.Median("compare-2");
  rows.push_back({"compared: export by " + b.O.Compare, Ms(c),
                  Fixed(c / b.S.Median("export"), " × export"), "—", "—"});
  rows.push_back({"compared: the same on 2 cores", Ms(c2),
                  Fixed(c2 / b.S.Median("export-2"), " × export on 2"), "≥ 1 × export on 2",
                  Met(c2 >= b.S.Median("export-2"))});
}

// The diff with one change and the check with its findings printed and with --errors-only,
// each against the export made just before it in the same run.
void DiffAndCheckRows(const TBench& b, std::vector<TRow>& rows) {
  const TSeries& s = b.S;
  const double diffToExport = s.Median("diff/export");
  rows.push_back({"diff against the last send, one price changed (process)", Ms(s.Median("diff")),
                  Fixed(diffToExport, " × export (median of the runs' ratios)"), "≤ 1.5 × export",
                  Met(diffToExport <= 1.5)});
  const double diff2ToExport2 = s.Median("diff-2/export-2");
  rows.push_back({"the same on 2 cores", Ms(s.Median("diff-2")),
                  Fixed(diff2ToExport2, " × export on 2 (median of the runs' ratios)"),
                  "≤ 1.5 × export on 2", Met(diff2ToExport2 <= 1.5)});
  if (b.Compare)
    for (const auto& [key, figure] : std::vector<std::pair<std::string, std::string>>{
             {"compare-diff", "compared: the diff by " + b.O.Compare},
             {"compare-diff-2", "compared: the same on 2 cores"}}) {
      const double ratio = s.Median(key + "/ours");
      rows.push_back({figure, Ms(s.Median(key)), Fixed(ratio, " × ours (median of the runs' ratios)"),
                      "≥ 1 × ours", Met(ratio >= 1)});
    }
  const double peak = s.Max("diff-peak"), budget = Budget(b);
  rows.push_back({"its peak memory", Mib(peak), Fixed(peak / budget, " × budget"),
                  "≤ 1.3 × file + 32 MiB = " + Mib(budget), Met(peak <= budget)});
  for (const auto& [key, figure] : std::vector<std::pair<std::string, const char*>>{
           {"check-printed", "check, its findings printed to a file (process)"},
           {"check-errors", "check --errors-only (process)"}}) {
    const double ratio = s.Median(key + "/export");
    rows.push_back({figure, Ms(s.Median(key)),
                    Fixed(ratio, " × export (median of the runs' ratios)"), "≤ 1.5 × export",
                    Met(ratio <= 1.5)});
  }
  for (const auto& [key, figure] : kChecksOnTwoCores) {
    const double ratio = s.Median(key + "/export");
    rows.push_back({figure, Ms(s.Median(key)),
                    Fixed(ratio, " × export on 2 cores (median of the runs' ratios)"),
                    "≤ 1.5 × export on 2 cores", Met(ratio <= 1.5)});
  }
}

// The window benchmark program's figures. With a build to compare, the two window programs
// take turns, so that neither is measured only while the machine is busier.
void WindowRows(const TBench& b, std::vector<TRow>& rows) {
  const TOptions& o = b.O;
  if (o.Window.empty() || !fs::exists(o.Window)) {
    rows.push_back({"window figures", "pending: the main window is not built yet", "", "", "—"});
    return;
  }
  TSeries w;
  const int turns = o.CompareWindow.empty() ? 1 : o.Runs;
  const int runsPerTurn = o.CompareWindow.empty() ? o.Runs : 3;
  for (int turn = 0; turn < turns; ++turn) {
    for (const auto& [name, value] :
         RunWindowBench(o.Window, b.MainCsv, runsPerTurn, b.Dir / "window.out"))
      w.Add(name, value);
    if (!o.CompareWindow.empty())
      w.Add("compared", RunWindowBench(o.CompareWindow, b.MainCsv, runsPerTurn,
                                       b.Dir / "window-compared.out")["reload"]);
  }
  const double reload = w.Median("reload"), firstPage = w.Median("first-page");
  const double reloadToOpen = w.Median("reload/open"), pageToOpen = w.Median("first-page/open");
  const std::string open = " (its open alone: " + Ms(w.Median("open")) + ")";
  rows.push_back({"window: reload, until the check has marked the rows" + open, Ms(reload),
                  Fixed(reloadToOpen, " × open (median of the runs' ratios)"), "≤ 1.3 × open",
                  Met(reloadToOpen <= 1.3)});
  rows.push_back({"window: reload, until the grid's first page is painted", Ms(firstPage),
                  Fixed(pageToOpen, " × open (median of the runs' ratios)"), "≤ 1.1 × open",
                  Met(pageToOpen <= 1.1)});
  for (const char* key : {"page-last", "page-middle"}) {
    const double page = w.Median(key);
    rows.push_back({std::string("window: page after a jump to the ") +
                        (std::strcmp(key, "page-last") == 0 ? "last record" : "middle"),
                    Ms(page), Fixed(page / 0.020, " × goal"), "≤ 20 ms", Met(page <= 0.020)});
  }
  const double table = w.Median("table-last");
  rows.push_back({"window: the table read by a screen reader after that jump", Ms(table),
                  Fixed(table / 0.020, " × goal"), "≤ 20 ms", Met(table <= 0.020)});
  if (w.Has("check")) {
    // The floor of the reload with its marks: the open, then the check of the whole list.
    rows.push_back({"window: the reload's check alone, in process (by the walk: " +
                        Ms(w.Median("check-walk")) + ")",
                    Ms(w.Median("check")),
                    Fixed(w.Median("check/open"), " × open (median of the runs' ratios)"), "—",
                    "—"});
    const double page = w.Median("page-during-check");
    rows.push_back({"window: the longest page after a jump while the check runs", Ms(page),
                    Fixed(page / 0.020, " × goal"), "≤ 20 ms", Met(page <= 0.020)});
  }
  if (!o.CompareWindow.empty()) {
    const double compared = w.Median("compared");
    rows.push_back({"compared: window reload by " + o.CompareWindow, Ms(compared),
                    Fixed(compared / reload, " × reload"), "≥ 1 × reload (unchanged or better)",
                    Met(compared >= reload)});
  }
}

// The report's rows, in the order they are printed.
// The send: export --send --wait (gonder.bat exits at once) and with --check, against the plain
// export of the same round; a shop's whole send; the recording of a send.
void SendRows(const TBench& b, std::vector<TRow>& rows) {
  const TSeries& s = b.S;
  const double exportS = s.Median("send-export");
  for (const auto& [suffix, cores] :
       std::vector<std::pair<std::string, std::string>>{{"", ""}, {"-2", " on 2 cores"}}) {
    const double exported = s.Median("send-export" + suffix);
    for (const auto& [key, figure, goal] :
         std::vector<std::tuple<std::string, std::string, double>>{
             {"send", "export --send --wait (gonder.bat exits at once)", 1.3},
             {"check-send", "export --check --send --wait", 1.5}}) {
      const double ratio = s.Median(key + "/export" + suffix);
      rows.push_back({figure + cores + " (plain export beside it: " + Ms(exported) + ")",
                      Ms(s.Median(key + suffix)),
                      Fixed(ratio, " × export (median of the runs' ratios)"),
                      "≤ " + Fixed(goal).substr(0, 3) + " × export", Met(ratio <= goal)});
    }
    if (!b.Compare) continue;
    for (const auto& [key, figure] : std::vector<std::pair<std::string, std::string>>{
             {"send", "export --send --wait"}, {"check-send", "export --check --send --wait"}}) {
      const double ratio = s.Median("compared-" + key + "/" + key + suffix);
      rows.push_back({"compared: " + figure + cores + " by " + b.O.Compare,
                      Ms(s.Median("compared-" + key + suffix)),
                      Fixed(ratio, " × this build's (median of the runs' ratios)"),
                      "≥ 1 × this build's (unchanged or better)", Met(ratio >= 1)});
    }
  }
  const double shop = s.Median("shop-send");
  rows.push_back({"a shop's list of " + std::to_string(kShopListLines) +
                      " lines: export --check --send --wait, flushes included",
                  Ms(shop), "—", "< 100 ms", Met(shop < 0.1)});
  rows.push_back({"recording a send in process (journal line, kept copy put in place, pruning)",
                  Ms(s.Median("record")), Fixed(s.Median("record") / exportS, " × export"), "—",
                  "—"});
}

void (*const kRows[])(const TBench&, std::vector<TRow>&) = {
    FloorRows, ReadingRows, ExportRows, DiffAndCheckRows, PeerRows, GrowthRows, ComparedRows,
    WindowRows, SendRows,
};

void PrintReport(const TBench& b, const std::vector<TRow>& rows) {
  const TOptions& o = b.O;
  std::printf(
      "Kelvaro benchmarks: %lld lines (%.1f MB), PLUDAT %.1f MB, %d runs (peers %d), "
      "%ld cores\n\n",
      o.Lines, b.FileBytes / 1e6, static_cast<double>(b.PludatBytes) / 1e6, o.Runs,
      b.HavePeers ? std::min(o.PeerRuns, o.Runs) : 0, ::sysconf(_SC_NPROCESSORS_ONLN));
  if (o.Lines != 1000000)
    std::printf(
        "(The goals are set for a list of 1,000,000 lines; on %lld they only show that every "
        "figure is made.)\n\n",
        o.Lines);
  std::printf("| Figure | Measured (median) | Ratio | Goal | Met? |\n|---|---|---|---|---|\n");
  for (const TRow& r : rows)
    std::printf("| %s | %s | %s | %s | %s |\n", r.Figure.c_str(), r.Measured.c_str(),
                r.Ratio.c_str(), r.Goal.c_str(), r.Met.c_str());
}

// The same bytes from every way of writing it: on all cores and on 2, in process by the walk
// and by the bulk reader, by each peer (both read the list by the dataset's rules) and by the
// build compared. Says each; returns whether all are the same.
bool SamePludatEverywhere(const TBench& b) {
  const std::string ours = ReadFileBytes((b.KelvaroDir / "PLUDAT").string());
  std::vector<std::pair<std::string, fs::path>> others = {
      {"the export on 2 cores", b.TwoCoreDir / "PLUDAT"},
      {"the export in process", b.InProcessPludat}};
  if (b.HavePeers) {
    others.emplace_back("the awk peer", b.AwkDir / "PLUDAT");
    others.emplace_back("the Python peer", b.PyDir / "PLUDAT");
  }
  if (b.Compare) others.emplace_back("the build compared", b.CompareDir / "PLUDAT");
  bool allSame = true;
  std::printf("\n");
  for (const auto& [who, path] : others) {
    const bool same = ours == ReadFileBytes(path.string());
    std::printf("PLUDAT is byte for byte %s's: %s\n", who.c_str(), same ? "yes" : "NO");
    allSame = allSame && same;
  }
  return allSame;
}

// The diff's output the same on all cores, on 2, and by the build compared. Says each; returns
// whether all are the same.
bool SameDiffEverywhere(const TBench& b) {
  const fs::path dir = DiffSetUp(b).Dir;
  const std::string ours = ReadFileBytes((dir / "diff.out").string());
  std::vector<std::pair<std::string, fs::path>> others = {{"on 2 cores", dir / "diff-2.out"}};
  if (b.Compare) {
    others.emplace_back("by the build compared", dir / "compare-diff.out");
    others.emplace_back("by the build compared on 2 cores", dir / "compare-diff-2.out");
  }
  bool allSame = true;
  for (const auto& [who, path] : others) {
    const bool same = ours == ReadFileBytes(path.string());
    std::printf("The diff's output is byte for byte the same %s: %s\n", who.c_str(),
                same ? "yes" : "NO");
    allSame = allSame && same;
  }
  return allSame;
}

int Run(const TOptions& o) {
  TBench b(o);
  const bool ownDir = o.Dir.empty();
  b.Dir = o.Dir;
  if (ownDir) {
    std::string pattern = (fs::temp_directory_path() / "kelvaro-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a work directory");
    b.Dir = pattern;
  }
  fs::create_directories(b.Dir);
  struct TCleanUp {
    bool own;
    fs::path dir;
    ~TCleanUp() {
      std::error_code ignored;
      if (own) fs::remove_all(dir, ignored);
    }
  } cleanUp{ownDir, b.Dir};

  Prepare(b);
  for (int run = 0; run < o.Runs; ++run)
    for (const TMeasurement& m : kMeasurements)
      if (!m.Applies || m.Applies(b, run)) m.Measure(b);
  std::vector<TRow> rows;
  for (const auto rowsOf : kRows) rowsOf(b, rows);
  PrintReport(b, rows);
  const bool samePludat = SamePludatEverywhere(b);
  return SameDiffEverywhere(b) && samePludat ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (RunMeasuredChild(argc, argv)) return 0;
  InitMeasure();
  // Every large block from fresh memory, as a process that opens the list once gets it: by
  // default the allocator would hand the tenth list memory that the whole one had already
  // touched, and the in-process figures would not grow as the work does.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvaro-bench: %s\n", e.what());
    return 1;
  }
}
