#include "bench/DataSetBench.h"

#include "bench/Measure.h"
#include "datasets/SdfData.h"
#include "plu/PluList.h"

double OpenSeconds(const std::string& path) {
  TSdfDataSet list;
  SetUpPluList(list);
  list.SetFileName(path);
  return SecondsOf([&] { list.Open(); });
}

double WalkSeconds(const std::string& path, std::int64_t& records) {
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(path);
  list.Open();
  std::uint64_t bytes = 0;
  records = 0;
  const double seconds = SecondsOf([&] {
    list.First();
    while (!list.Eof()) {
      bytes += fields.Name.AsString().size() + fields.Code.AsString().size() +
               fields.Price.AsString().size() + fields.Flag.AsString().size();
      ++records;
      list.Next();
    }
  });
  // Keeps the reads from being optimised away.
  if (bytes == 1) records = -1;
  return seconds;
}
