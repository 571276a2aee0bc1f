#include "plu/FieldReader.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/sysutils/OrderedWork.h"
#include "plu/ControlsDisabled.h"

TFieldReader::TFieldReader(const TField& field)
    : FField(field),
      // A field whose text is its own has it made only by AsString.
      FDirect(field.AsStringIsStoredText()),
      FBuffer(FDirect ? static_cast<std::size_t>(std::max(field.DataSize(), 0)) + 1 : 0) {}

std::string_view TFieldReader::Read() {
  if (!FDirect) {
    FText = FField.AsString();
    return FText;
  }
  if (!FField.DataSet()->GetFieldData(FField, FBuffer.data())) return {};
  return std::string_view(FBuffer.data());
}

// Chunks of records from the bulk reader, made on a few threads and finished in order.
void ReadBulkSlots(const TBulkRecords& bulk, std::size_t fieldCount,
                   const TRecordReadOptions& options,
                   const std::function<void(std::size_t)>& prepare,
                   const std::function<void(const TReadRecord&, std::size_t)>& take,
                   const std::function<void(std::size_t)>& finish) {
  const std::size_t records = bulk.Count();
  TOrderedWork work;
  work.Threads = options.Threads ? options.Threads : DefaultWorkThreads();
  // By default a few chunks for each thread, so that a short list is shared out evenly too.
  const std::size_t chunk = options.ChunkRecords
                                ? options.ChunkRecords
                                : std::clamp<std::size_t>(records / (8 * std::size_t{work.Threads}),
                                                          256, kMaxChunkRecords);
  work.Pieces = (records + chunk - 1) / chunk;
  prepare(TOrderedWork::SlotCount(work.Threads));
  work.Make = [&](std::size_t piece, std::size_t slot) {
    // Written for every record: on this thread's stack, or with a cache line to spare on either
    // side, so that no two threads write to one line (small blocks of two threads can be
    // neighbours on the heap, and then they take turns at it).
    constexpr std::size_t kOnStack = 8, kSpare = 64 / sizeof(std::string_view);
    std::array<std::string_view, kOnStack> few;
    std::vector<std::string_view> many(fieldCount > kOnStack ? fieldCount + 2 * kSpare : 0);
    std::string_view* const values = fieldCount > kOnStack ? many.data() + kSpare : few.data();
    const std::size_t end = std::min(records, (piece + 1) * chunk);
    for (std::size_t r = piece * chunk; r < end; ++r) {
      const TBulkRecord read = bulk.Read(r, values);
      take(TReadRecord{read.RecNo, read.FieldCount, values}, slot);
    }
  };
  work.Use = [&](std::size_t, std::size_t slot) { finish(slot); };
  RunOrderedWork(work);
}

namespace {

// The walk, First to the end; a chunk is one record.
void ReadByWalk(TDataSet& dataSet, const std::vector<const TField*>& fields, int countUpTo,
                const std::function<void(std::size_t)>& prepare,
                const std::function<void(const TReadRecord&, std::size_t)>& take,
                const std::function<void(std::size_t)>& finish) {
  std::vector<std::unique_ptr<TFieldReader>> readers;
  for (const TField* field : fields) readers.push_back(std::make_unique<TFieldReader>(*field));
  std::vector<std::string_view> values(fields.size());
  prepare(1);
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    for (std::size_t k = 0; k < readers.size(); ++k) values[k] = readers[k]->Read();
    const int fieldCount = countUpTo > 0 ? dataSet.ActiveRecordFieldCount(countUpTo) : -1;
    take(TReadRecord{dataSet.RecNo(), fieldCount, values.data()}, 0);
    finish(0);
  }
}

}  // namespace

void ReadRecordSlots(TDataSet& dataSet, const std::vector<const TField*>& fields, int countUpTo,
                     const TRecordReadOptions& options,
                     const std::function<void(std::size_t)>& prepare,
                     const std::function<void(const TReadRecord&, std::size_t)>& take,
                     const std::function<void(std::size_t)>& finish) {
  // Disabled first: the bulk reader is offered only where no view would follow the walk.
  TControlsDisabled controls(dataSet);
  if (const std::unique_ptr<TBulkRecords> bulk = dataSet.BulkRecords(fields, countUpTo)) {
    ReadBulkSlots(*bulk, fields.size(), options, prepare, take, finish);
    // Where the walk would have ended.
    dataSet.Last();
  } else {
    ReadByWalk(dataSet, fields, countUpTo, prepare, take, finish);
  }
  controls.Enable();
}
