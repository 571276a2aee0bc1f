/*
 * Times the list's dataset in four ways: opening it, walking it record by record, reading it in
 * bulk, and exporting it. Everything but the open starts from a TOpenList, so its set-up and
 * loading stay outside the clock. The walk and the bulk read add up field sizes so that their work
 * has a result that is used.
 */
#include "bench/DataSetBench.h"

#include <vector>

#include "bench/Measure.h"
#include "datasets/SdfData.h"
#include "plu/FieldReader.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"

namespace {

// The list at path, open, as the window opens it.
struct TOpenList {
  explicit TOpenList(const std::string& path) : fields(SetUpPluList(list)) {
    list.SetFileName(path);
    list.Open();
  }
  // Declared before fields: members are initialised in declaration order, and SetUpPluList needs a
  // list that has already been constructed.
  TSdfDataSet list;
  const TPluListFields fields;
};

}  // namespace

double OpenSeconds(const std::string& path) {
  TSdfDataSet list;
  SetUpPluList(list);
  list.SetFileName(path);
  // The set-up and the file name come before the clock starts; list is destroyed after the seconds
  // are taken.
  return SecondsOf([&] { list.Open(); });
}

double WalkSeconds(const std::string& path, std::int64_t& records) {
  TOpenList open(path);
  const TPluListFields& fields = open.fields;
  std::uint64_t bytes = 0;
  records = 0;
  const double seconds = SecondsOf([&] {
    open.list.First();
    while (!open.list.Eof()) {
      bytes += fields.Name.AsString().size() + fields.Code.AsString().size() +
               fields.Price.AsString().size() + fields.Flag.AsString().size();
      ++records;
      open.list.Next();
    }
  });
  // Keeps the reads from being optimised away.
  if (bytes == 1) records = -1;
  return seconds;
}

double BulkReadSeconds(const std::string& path, std::int64_t& records) {
  TOpenList open(path);
  const std::vector<const TField*> fields = {&open.fields.Name, &open.fields.Code,
                                             &open.fields.Price, &open.fields.Flag};
  struct TCount {
    std::int64_t Records = 0;
    std::uint64_t Bytes = 0;
  };
  TCount total;
  const double seconds = SecondsOf([&] {
    ReadRecords<TCount>(
        open.list, fields, 0, {},
        [](const TReadRecord& record, TCount& chunk) {
          ++chunk.Records;
          for (int k = 0; k < 4; ++k) chunk.Bytes += record.Values[k].size();
        },
        [&](TCount& chunk) {
          total.Records += chunk.Records;
          total.Bytes += chunk.Bytes;
          // Emptied once added, so that a chunk used again does not bring its earlier counts into
          // total a second time.
          chunk = {};
        });
  });
  records = total.Bytes == 1 ? -1 : total.Records;
  return seconds;
}

double ExportSeconds(const std::string& path, const std::string& out, bool byWalk) {
  TOpenList open(path);
  if (byWalk) open.list.AfterScroll = [](TDataSet&) {};
  return SecondsOf([&] { WritePluDat(open.list, out); });
}
