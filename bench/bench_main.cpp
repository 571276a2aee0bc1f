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
#include <vector>

#include "bench/DataSetBench.h"
#include "bench/Limits.h"
#include "bench/Measure.h"
#include "bench/PluListGenerator.h"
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

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    long long n = 0;
    if (!next) return false;
    if (arg == "--lines" && ParseCount(next, n))
      o.Lines = n;
    else if (arg == "--runs" && ParseCount(next, n))
      o.Runs = static_cast<int>(n);
    else if (arg == "--peer-runs" && ParseCount(next, n))
      o.PeerRuns = static_cast<int>(n);
    else if (arg == "--dir")
      o.Dir = next;
    else if (arg == "--cli")
      o.Cli = next;
    else if (arg == "--peers")
      o.Peers = next;
    else if (arg == "--window")
      o.Window = next;
    else if (arg == "--compare")
      o.Compare = next;
    else if (arg == "--compare-window")
      o.CompareWindow = next;
    else
      return false;
    ++i;
  }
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

int Run(const TOptions& o) {
  const bool ownDir = o.Dir.empty();
  fs::path dir = o.Dir;
  if (ownDir) {
    std::string pattern = (fs::temp_directory_path() / "kelvaro-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a work directory");
    dir = pattern;
  }
  fs::create_directories(dir);
  struct TCleanUp {
    bool own;
    fs::path dir;
    ~TCleanUp() {
      std::error_code ignored;
      if (own) fs::remove_all(dir, ignored);
    }
  } cleanUp{ownDir, dir};

  // The lists: the main one, its first tenth, and the main one with one 5,000-byte line.
  TPluListOptions mainList;
  mainList.Lines = o.Lines;
  TPluListOptions tenthList = mainList;
  tenthList.Lines = std::max<long long>(1, o.Lines / 10);
  TPluListOptions longList = mainList;
  longList.LongLineAt = o.Lines / 2;
  const fs::path mainCsv = dir / "PLU.CSV", tenthCsv = dir / "PLU-tenth.CSV",
                 longCsv = dir / "PLU-long.CSV";
  const double fileBytes = static_cast<double>(WritePluList(mainCsv.string(), mainList));
  WritePluList(tenthCsv.string(), tenthList);
  WritePluList(longCsv.string(), longList);

  const fs::path kelvaroDir = dir / "kelvaro", twoCoreDir = dir / "kelvaro-2",
                 tenthDir = dir / "kelvaro-tenth", longDir = dir / "kelvaro-long",
                 inProcessDir = dir / "in-process", catDir = dir / "cat", floorDir = dir / "floor",
                 compareDir = dir / "compare", awkDir = dir / "awk", pyDir = dir / "python";
  for (const fs::path& d : {kelvaroDir, twoCoreDir, tenthDir, longDir, inProcessDir, catDir,
                            floorDir, compareDir, awkDir, pyDir})
    fs::create_directories(d);
  const std::string awkPeer = (fs::path(o.Peers) / "peer_export.awk").string();
  const std::string pyPeer = (fs::path(o.Peers) / "peer_export.py").string();
  // A machine without awk or python3 measures without the peers rather than failing.
  const bool havePeers =
      o.PeerRuns > 0 && fs::exists(awkPeer) && fs::exists(pyPeer) &&
      std::system("command -v awk >/dev/null && command -v python3 >/dev/null") == 0;
  const bool compare = !o.Compare.empty();

  // A first export outside the figures: it fills the caches and gives PLUDAT's size. Every
  // later export, the floor and cat replace a file of their own of about that size.
  MustRun({o.Cli, "export", mainCsv.string()}, kelvaroDir);
  const auto pludatBytes = static_cast<std::uint64_t>(fs::file_size(kelvaroDir / "PLUDAT"));
  const std::string inProcessPludat = (inProcessDir / "PLUDAT").string();

  TSeries s;
  for (int run = 0; run < o.Runs; ++run) {
    s.Add("cat", MustRun({"cat", mainCsv.string()}, catDir, {"copy.out", 0}).Seconds);
    // The open against a plain read of the list just before it.
    const double read = ReadListSeconds(mainCsv.string()), open = OpenSeconds(mainCsv.string());
    s.Add("read", read);
    s.Add("open", open);
    s.Add("open/read", open / read);
    std::int64_t records = 0;
    s.Add("walk", WalkSeconds(mainCsv.string(), records));
    if (records != o.Lines) throw std::runtime_error("the walk did not reach every record");
    s.Add("bulk", BulkReadSeconds(mainCsv.string(), records));
    if (records != o.Lines) throw std::runtime_error("the bulk read did not reach every record");
    std::int64_t tenthRecords = 0;
    s.Add("open-bulk-tenth",
          OpenSeconds(tenthCsv.string()) + BulkReadSeconds(tenthCsv.string(), tenthRecords));
    // The same growth on one core, where no thread shares out the larger list's work.
    if (!UseCores(1)) throw std::runtime_error("cannot keep to 1 core");
    s.Add("open-bulk-1",
          OpenSeconds(mainCsv.string()) + BulkReadSeconds(mainCsv.string(), records));
    s.Add("open-bulk-tenth-1",
          OpenSeconds(tenthCsv.string()) + BulkReadSeconds(tenthCsv.string(), tenthRecords));
    UseCores(0);
    // The floor, the export and the check one after the other, each ratio taken within the run:
    // the disk's flush, most of the floor, moves a lot from one minute to the next here.
    const TFloor floor =
        FloorSeconds(mainCsv.string(), pludatBytes, (floorDir / "PLUDAT").string());
    s.Add("floor-read", floor.Read);
    s.Add("floor-write", floor.Write);
    s.Add("floor-flush", floor.Flush);
    s.Add("floor-replace", floor.Replace);
    s.Add("floor", floor.Total());
    const TProcessResult exported = MustRun({o.Cli, "export", mainCsv.string()}, kelvaroDir);
    s.Add("export", exported.Seconds);
    s.Add("export/floor", exported.Seconds / floor.Total());
    s.Add("peak", static_cast<double>(exported.PeakBytes));
    const double checked = MustCheck(o.Cli, mainCsv, kelvaroDir).Seconds;
    s.Add("check", checked);
    s.Add("check/export", checked / exported.Seconds);
    s.Add("export-2", MustRun({o.Cli, "export", mainCsv.string()}, twoCoreDir, {"", 2}).Seconds);
    s.Add("export-tenth", MustRun({o.Cli, "export", tenthCsv.string()}, tenthDir).Seconds);
    const TProcessResult longRun = MustRun({o.Cli, "export", longCsv.string()}, longDir);
    s.Add("export-long", longRun.Seconds);
    s.Add("peak-long", static_cast<double>(longRun.PeakBytes));
    // Today's walk and the bulk reader side by side, on the cores of a small machine.
    if (!UseCores(2)) throw std::runtime_error("cannot keep to 2 cores");
    s.Add("walk-export-2", ExportSeconds(mainCsv.string(), inProcessPludat, true));
    s.Add("bulk-export-2", ExportSeconds(mainCsv.string(), inProcessPludat, false));
    UseCores(0);
    if (compare) {
      s.Add("compare", MustRun({o.Compare, "export", mainCsv.string()}, compareDir).Seconds);
      s.Add("compare-2",
            MustRun({o.Compare, "export", mainCsv.string()}, compareDir, {"", 2}).Seconds);
    }
    if (havePeers && run < o.PeerRuns) {
      s.Add("awk", MustRun({"awk", "-f", awkPeer, mainCsv.string()}, awkDir).Seconds);
      s.Add("python", MustRun({"python3", pyPeer, mainCsv.string()}, pyDir).Seconds);
    }
  }

  const double floor = s.Median("floor"), read = s.Median("read");
  const double open = s.Median("open"), walk = s.Median("walk"), bulk = s.Median("bulk");
  const double exportS = s.Median("export");
  const double peak = s.Max("peak"), budget = 1.3 * fileBytes + 32.0 * 1024 * 1024;
  std::vector<TRow> rows;
  rows.push_back({"cat the list into an existing file (for comparison)", Ms(s.Median("cat")),
                  Fixed(s.Median("cat") / floor, " × floor"), "—", "—"});
  rows.push_back({"floor: read the list, write PLUDAT's bytes, flush, replace (limit)", Ms(floor),
                  "1.00", "—", "—"});
  rows.push_back({"— read the list whole", Ms(s.Median("floor-read")),
                  Fixed(s.Median("floor-read") / floor, " × floor"), "—", "—"});
  rows.push_back({"— write PLUDAT's bytes to a new file", Ms(s.Median("floor-write")),
                  Fixed(s.Median("floor-write") / floor, " × floor"), "—", "—"});
  rows.push_back({"— flush them to the disk", Ms(s.Median("floor-flush")),
                  Fixed(s.Median("floor-flush") / floor, " × floor"), "—", "—"});
  rows.push_back({"— rename over the old file, flush the folder", Ms(s.Median("floor-replace")),
                  Fixed(s.Median("floor-replace") / floor, " × floor"), "—", "—"});
  const double openToRead = s.Median("open/read");
  rows.push_back({"open (against a read of the list just before it: " + Ms(read) + ")", Ms(open),
                  Fixed(openToRead, " × read (median of the runs' ratios)"), "≤ 1.5 × read",
                  Met(openToRead <= 1.5)});
  rows.push_back({"walk, record by record (4 fields per record)", Ms(walk),
                  Fixed(walk / read, " × read"), "—", "—"});
  rows.push_back({"bulk read of the same (the export's reading, " +
                      std::to_string(DefaultWorkThreads()) + " threads)",
                  Ms(bulk), Fixed(bulk / read, " × read"), "—", "—"});
  const double exportToFloor = s.Median("export/floor");
  rows.push_back({"export (kelvaro-cli process)", Ms(exportS),
                  Fixed(exportToFloor, " × floor (median of the runs' ratios)"), "≤ 1.2 × floor",
                  Met(exportToFloor <= 1.2)});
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
  rows.push_back({"export peak memory", Mib(peak), Fixed(peak / budget, " × budget"),
                  "≤ 1.3 × file + 32 MiB = " + Mib(budget), Met(peak <= budget)});
  if (havePeers) {
    const double awk = s.Median("awk"), python = s.Median("python");
    rows.push_back({"awk peer (mawk)", Ms(awk), Fixed(awk / exportS, " × export"), "≥ 7 × export",
                    Met(awk >= 7 * exportS)});
    rows.push_back({"Python peer", Ms(python), Fixed(python / exportS, " × export"), "—", "—"});
  } else {
    rows.push_back({"peers", o.PeerRuns > 0 ? "not found in " + o.Peers : "left out", "", "", "—"});
  }
  // Linear growth without the process's fixed start-up and exit, which a tenth pays in full.
  const double openBulkTenth = s.Median("open-bulk-tenth");
  rows.push_back({"open + bulk read of " + std::to_string(tenthList.Lines) + " lines (in process)",
                  Ms(openBulkTenth),
                  Fixed((open + bulk) / openBulkTenth, " : 1 (full list to tenth)"), "9 to 11",
                  Met(open + bulk >= 9 * openBulkTenth && open + bulk <= 11 * openBulkTenth)});
  const double oneCore = s.Median("open-bulk-1"), tenthOneCore = s.Median("open-bulk-tenth-1");
  rows.push_back({"the same on 1 core: " + Ms(oneCore) + " / " + Ms(tenthOneCore), "—",
                  Fixed(oneCore / tenthOneCore, " : 1 (full list to tenth)"), "9 to 11",
                  Met(oneCore >= 9 * tenthOneCore && oneCore <= 11 * tenthOneCore)});
  const double tenth = s.Median("export-tenth"), longS = s.Median("export-long");
  rows.push_back({"export of " + std::to_string(tenthList.Lines) + " lines (process)", Ms(tenth),
                  Fixed(exportS / tenth, " : 1 (full list to tenth)"), "—", "—"});
  rows.push_back({"export with one 5,000-byte line", Ms(longS), Fixed(longS / exportS, " × export"),
                  "≤ 2 × export", Met(longS <= 2 * exportS)});
  rows.push_back({"its peak memory", Mib(s.Max("peak-long")),
                  Fixed(s.Max("peak-long") / budget, " × budget"), "≤ budget",
                  Met(s.Max("peak-long") <= budget)});
  if (compare) {
    const double c = s.Median("compare"), c2 = s.Median("compare-2");
    rows.push_back(
        {"compared: export by " + o.Compare, Ms(c), Fixed(c / exportS, " × export"), "—", "—"});
    rows.push_back({"compared: the same on 2 cores", Ms(c2), Fixed(c2 / export2, " × export on 2"),
                    "≥ 1 × export on 2", Met(c2 >= export2)});
  }

  if (!o.Window.empty() && fs::exists(o.Window)) {
    // With a build to compare, the two window programs take turns, so that neither is measured
    // only while the machine is busier.
    TSeries w;
    const int turns = o.CompareWindow.empty() ? 1 : o.Runs;
    const int runsPerTurn = o.CompareWindow.empty() ? o.Runs : 3;
    for (int turn = 0; turn < turns; ++turn) {
      for (const auto& [name, value] :
           RunWindowBench(o.Window, mainCsv, runsPerTurn, dir / "window.out"))
        w.Add(name, value);
      if (!o.CompareWindow.empty())
        w.Add("compared", RunWindowBench(o.CompareWindow, mainCsv, runsPerTurn,
                                         dir / "window-compared.out")["reload"]);
    }
    const double reload = w.Median("reload");
    rows.push_back({"window: reload", Ms(reload), Fixed(reload / open, " × open"), "≤ 2 × open",
                    Met(reload <= 2 * open)});
    for (const char* key : {"page-last", "page-middle"}) {
      const double page = w.Median(key);
      rows.push_back({std::string("window: page after a jump to the ") +
                          (std::strcmp(key, "page-last") == 0 ? "last record" : "middle"),
                      Ms(page), Fixed(page / 0.020, " × goal"), "≤ 20 ms", Met(page <= 0.020)});
    }
    const double table = w.Median("table-last");
    rows.push_back({"window: the table read by a screen reader after that jump", Ms(table),
                    Fixed(table / 0.020, " × goal"), "≤ 20 ms", Met(table <= 0.020)});
    if (!o.CompareWindow.empty()) {
      const double compared = w.Median("compared");
      rows.push_back({"compared: window reload by " + o.CompareWindow, Ms(compared),
                      Fixed(compared / reload, " × reload"), "≥ 1 × reload (unchanged or better)",
                      Met(compared >= reload)});
    }
  } else {
    rows.push_back({"window figures", "pending: the main window is not built yet", "", "", "—"});
  }

  std::printf(
      "Kelvaro benchmarks: %lld lines (%.1f MB), PLUDAT %.1f MB, %d runs (peers %d), "
      "%ld cores\n\n",
      o.Lines, fileBytes / 1e6, static_cast<double>(pludatBytes) / 1e6, o.Runs,
      havePeers ? std::min(o.PeerRuns, o.Runs) : 0, ::sysconf(_SC_NPROCESSORS_ONLN));
  if (o.Lines != 1000000)
    std::printf(
        "(The goals are set for a list of 1,000,000 lines; on %lld they only show that every "
        "figure is made.)\n\n",
        o.Lines);
  std::printf("| Figure | Measured (median) | Ratio | Goal | Met? |\n|---|---|---|---|---|\n");
  for (const TRow& r : rows)
    std::printf("| %s | %s | %s | %s | %s |\n", r.Figure.c_str(), r.Measured.c_str(),
                r.Ratio.c_str(), r.Goal.c_str(), r.Met.c_str());

  // The same bytes from every way of writing it: on all cores and on 2, in process by the
  // walk and by the bulk reader, by each peer (both read the list by the dataset's rules) and
  // by the build compared.
  const std::string ours = ReadFileBytes((kelvaroDir / "PLUDAT").string());
  std::vector<std::pair<std::string, fs::path>> others = {
      {"the export on 2 cores", twoCoreDir / "PLUDAT"}, {"the export in process", inProcessPludat}};
  if (havePeers) {
    others.emplace_back("the awk peer", awkDir / "PLUDAT");
    others.emplace_back("the Python peer", pyDir / "PLUDAT");
  }
  if (compare) others.emplace_back("the build compared", compareDir / "PLUDAT");
  bool allSame = true;
  std::printf("\n");
  for (const auto& [who, path] : others) {
    const bool same = ours == ReadFileBytes(path.string());
    std::printf("PLUDAT is byte for byte %s's: %s\n", who.c_str(), same ? "yes" : "NO");
    allSame = allSame && same;
  }
  return allSame ? 0 : 1;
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
