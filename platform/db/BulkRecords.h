// The values of a dataset's records read in bulk, for a reader that would otherwise walk the
// records from the first to the last and do nothing but read some fields of each (an export, a
// check). A dataset offers one (TDataSet::BulkRecords) only where that reading gives every
// value exactly as the walk would; the reader may then read the records in any order and on
// several threads at once.
#pragma once

#include <cstddef>
#include <string_view>

struct TBulkRecord {
  int RecNo;       // what RecNo() gives while the walk stands on the record
  int FieldCount;  // how many fields the record's stored data reaches, counted no further than
                   // the reader was asked to count (TDataSet::BulkRecords); -1 when not asked
};

class TBulkRecords {
 public:
  TBulkRecords() = default;
  TBulkRecords(const TBulkRecords&) = delete;
  TBulkRecords& operator=(const TBulkRecords&) = delete;
  virtual ~TBulkRecords() = default;

  // The records the walk would visit, First to the last.
  virtual std::size_t Count() const = 0;
  // Record `record` (0 is the walk's first): values[k] gets the text that field k of the ones
  // the reader was made for gives on it (AsString). The views stay valid while the dataset's
  // data stays as it is. Safe to call from several threads at once.
  // REQUIRES: record < Count(); values holds one element per field.
  virtual TBulkRecord Read(std::size_t record, std::string_view* values) const = 0;
};
