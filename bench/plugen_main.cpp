// kelvaro-plugen: writes a generated PLU list (see PluListGenerator.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "bench/PluListGenerator.h"

namespace {

// Turns the command line into generator options, has the list written, and prints its line and
// byte counts. Nothing is written until every argument has parsed. The exit status is 2 for bad
// usage, 1 when an exception is caught, otherwise 0.
const char kUsage[] =
    "Usage: kelvaro-plugen [--lines N] [--seed S] [--long-line [AT]] OUT.CSV\n"
    "  --lines N        number of lines (default 1000000)\n"
    "  --seed S         seed of the generator (default 20240611)\n"
    "  --long-line [AT] make line AT (0-based; default the middle one) 5000 bytes long\n";

// Takes the whole text or fails: "12x" stops at the x, "" has no digits, "-1" is negative. value
// is overwritten even on failure.
bool ParseInt(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return *text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  TPluListOptions options;
  bool longLine = false;
  long long longLineAt = -1;
  const char* out = nullptr;
  for (int i = 1; i < argc; ++i) {
    long long n = 0;
    // A missing or bad number fails this test, and the leading '-' then leads to the usage text.
    if (!std::strcmp(argv[i], "--lines") && i + 1 < argc && ParseInt(argv[i + 1], n)) {
      options.Lines = n;
      ++i;
    } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc && ParseInt(argv[i + 1], n)) {
      options.Seed = static_cast<std::uint64_t>(n);
      ++i;
    } else if (!std::strcmp(argv[i], "--long-line")) {
      longLine = true;
      // AT is optional: in "--long-line OUT.CSV" the name does not parse and stays for the next
      // turn.
      if (i + 1 < argc && ParseInt(argv[i + 1], n)) {
        longLineAt = n;
        ++i;
      }
    } else if (argv[i][0] != '-' && !out) {
      out = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!out) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (longLine) options.LongLineAt = longLineAt >= 0 ? longLineAt : options.Lines / 2;
  try {
    const std::uint64_t bytes = WritePluList(out, options);
    std::printf("%s: %lld lines, %llu bytes\n", out, static_cast<long long>(options.Lines),
                static_cast<unsigned long long>(bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvaro-plugen: %s\n", e.what());
    return 1;
  }
  return 0;
}
