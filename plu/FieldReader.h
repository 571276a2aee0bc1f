// The one way the list's walks (the export, the check) read values: field by field on the
// current record (TFieldReader), or every record's at once (ReadRecords), which uses the
// dataset's bulk reader on a few threads where the dataset offers one, else walks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TBulkRecords;
class TDataSet;
class TField;

class TFieldReader {
 public:
  // REQUIRES: field is bound to a dataset, and outlives the reader.
  explicit TFieldReader(const TField& field);
  TFieldReader(const TFieldReader&) = delete;
  TFieldReader& operator=(const TFieldReader&) = delete;

  // The field's value on the current record, as AsString gives it. A plain string field is
  // read straight from the dataset; any other goes through AsString. The view lives until the
  // next Read. Raises what the dataset raises.
  std::string_view Read();

 private:
  const TField& FField;
  const bool FDirect;
  std::vector<char> FBuffer;
  std::string FText;
};

// One record as a walk reads it.
struct TReadRecord {
  int RecNo;  // RecNo() on the record
  // The dataset's ActiveRecordFieldCount(countUpTo) on the record; -1 when countUpTo is 0 or
  // the dataset cannot say.
  int FieldCount;
  const std::string_view* Values;  // one per field asked for, as TFieldReader::Read gives it
};

// The most records a chunk holds by default: with 8 threads, 16 chunks of a PLU list's lines
// in hand at once take about 13 MB.
inline constexpr std::size_t kMaxChunkRecords = 8192;

// How ReadRecords shares the work out. The records are the same whatever these say.
struct TRecordReadOptions {
  unsigned Threads = 0;  // at most; 0: DefaultWorkThreads() (the cores, at most 8)
  // Records in a chunk; 0: enough for a few chunks per thread, from 256 to kMaxChunkRecords.
  std::size_t ChunkRecords = 0;
};

// ReadRecords<Chunk>: reads `fields` on every record of dataSet, from the first to the last,
// exactly as a walk over it with its controls disabled reads them, and leaves the dataset where
// that walk leaves it: open on its last record, the controls enabled again.
//
// The records go into chunks: take(record, chunk) puts a record into its chunk, and every chunk
// then goes to finish(chunk) on the calling thread, in record order. Where the dataset offers
// its bulk reader (TDataSet::BulkRecords), take runs for chunks of options.ChunkRecords records
// on up to options.Threads threads at once, each thread on a chunk of its own, a few chunks
// ahead of finish; otherwise the walk calls take and then finish for each record on the calling
// thread. The views of a record stay valid until finish returns for its chunk. Chunk objects
// are reused: finish leaves its chunk empty.
//
// Raises what the dataset, take or finish raise, on whatever thread; the first error stops the
// reading and no later chunk is finished.
// REQUIRES: dataSet is open; the fields are its own and are not changed meanwhile.
//
// ReadRecordSlots is the same with the chunks kept by the caller as numbered slots:
// prepare(slots) comes first, once, with how many there are.
void ReadRecordSlots(TDataSet& dataSet, const std::vector<const TField*>& fields, int countUpTo,
                     const TRecordReadOptions& options,
                     const std::function<void(std::size_t slots)>& prepare,
                     const std::function<void(const TReadRecord&, std::size_t slot)>& take,
                     const std::function<void(std::size_t slot)>& finish);

// ReadRecordSlots over a bulk reader already made (TDataSet::BulkRecords, with fieldCount
// fields): for a reader on threads of its own while the dataset's thread moves the dataset.
void ReadBulkSlots(const TBulkRecords& bulk, std::size_t fieldCount,
                   const TRecordReadOptions& options,
                   const std::function<void(std::size_t slots)>& prepare,
                   const std::function<void(const TReadRecord&, std::size_t slot)>& take,
                   const std::function<void(std::size_t slot)>& finish);

template <typename Chunk>
void ReadRecords(TDataSet& dataSet, const std::vector<const TField*>& fields, int countUpTo,
                 const TRecordReadOptions& options,
                 const std::function<void(const TReadRecord&, Chunk&)>& take,
                 const std::function<void(Chunk&)>& finish) {
  // A cache line each: threads filling neighbouring chunks record by record must not write to
  // the same line, or they take turns at it.
  struct alignas(64) TOwnLine {
    Chunk Of;
  };
  std::vector<TOwnLine> chunks;
  ReadRecordSlots(
      dataSet, fields, countUpTo, options, [&](std::size_t slots) { chunks.resize(slots); },
      [&](const TReadRecord& record, std::size_t slot) { take(record, chunks[slot].Of); },
      [&](std::size_t slot) { finish(chunks[slot].Of); });
}
