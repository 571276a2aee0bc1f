// Timing and process measurement for the benchmarks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Wall-clock seconds that body takes.
template <typename Body>
double SecondsOf(Body&& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of values (the mean of the middle two for an even count); 0 when empty.
double Median(std::vector<double> values);

struct TProcessResult {
  double Seconds = 0;           // wall clock, from the start to the end of the program
  std::uint64_t PeakBytes = 0;  // its resident set's peak (wait4's ru_maxrss)
  int Status = -1;              // exit status; -1 when it did not exit normally
};

// How RunMeasured runs a program besides its arguments.
struct TRunOptions {
  // The file (relative to the directory) its output goes to, emptied first; empty: thrown away.
  std::string Stdout;
  // The cores it may use: the first Cores of those this process may use; 0: all of them.
  int Cores = 0;
};

// Runs argv[0] (looked up along PATH) with argv in directory dir, its errors thrown away, and
// measures it. The run goes through a fresh copy of this program (see RunMeasuredChild), so
// that the peak that the system reports is the program's own and not this process's: Linux
// carries a parent's peak over into a child that it forks.
// REQUIRES: InitMeasure was called with main's argv[0]. Raises std::runtime_error when the
// helper cannot be started or reports nothing.
TProcessResult RunMeasured(const std::vector<std::string>& argv, const std::string& dir,
                           const TRunOptions& options = {});

// Remembers how to start this program again (from /proc/self/exe).
void InitMeasure();

// The helper's side: when args are "--measure-child DIR STDOUT CORES -- PROGRAM ARGS...", runs
// the program as RunMeasured describes, prints "<seconds> <peak bytes> <status>" and returns
// true.
bool RunMeasuredChild(int argc, char** argv);

// Restricts the calling thread, and the threads it starts from now on, to the first `cores`
// of the cores it may use (all of them for 0). Returns false when the system refuses.
bool UseCores(int cores);
