// TSdfDataSet: the delimited text dataset. A stored line is split into the fixed-width record
// text by the delimiter (a value in double quotes may hold it), and a posted record is joined
// back into a line; the field names may come from the first line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/FixedFormatDataSet.h"

// The names that the header line holds, in scanning order. Characters of codes 1 to 32 in front
// of a name are passed over. A name that begins with a quote ends at the very next quote, and
// whatever follows that quote up to the next delimiter is dropped; without a later quote it is
// the rest of the line, quote included. Any other name runs up to the next delimiter, blanks
// in front of it included. A delimiter that ends the line, or that only such characters
// follow, adds no name; two delimiters in a row add an empty one.
std::vector<std::string> HeaderLineNames(std::string_view line, char delimiter);

class TSdfDataSet : public TFixedFormatDataSet {
 public:
  TSdfDataSet();

  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char value);
  // Take the field names from the first line, which is then no record.
  bool FirstLineAsSchema() const { return FFirstLineAsSchema; }
  void SetFirstLineAsSchema(bool value);

  // How many fields the split of the active record's stored line reaches, counting no further
  // than upTo nor than the field definitions: 0 for a line of nothing but codes 1 to 32, as
  // a line "a,b," reaches two. The stored line is the one loaded or last written, not the
  // edits of a record being edited. -1 when there is no active stored record (closed, empty,
  // or inserting).
  int ActiveRecordFieldCount(int upTo) const override;

 protected:
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void InternalInitFieldDefs() override;
  std::string RecordToLine(const char* recordText) const override;
  std::string LineToRecord(std::string_view line) const override;
  // Offered where FetchSplitsInPlace() and TrimSpace are on.
  // The reader reads the stored lines: a header line is passed over as the fetch passes it.
  // It reads nothing else (no cursor, no record buffer), so moving the dataset and fetching its
  // records on its own thread meanwhile disturbs it not; changing a line or closing does.
  std::unique_ptr<TBulkRecords> InternalBulkRecords(const std::vector<const TField*>& fields,
                                                    int countFieldsUpTo) override;
  // Splits the line straight into the buffer when FetchSplitsInPlace(), else fetches through
  // LineToRecord as the base does.
  void LineToBuffer(std::string_view line, TRecordBuffer buffer) override;
  // Whether LineToRecord is this class's split, so that a fetch (and the bulk reader) may do
  // that split in place. True for a TSdfDataSet; a subclass that replaces LineToRecord with a
  // reading of its own says false, and then every record goes through its LineToRecord.
  virtual bool FetchSplitsInPlace() const { return true; }

 private:
  char FDelimiter = ',';
  bool FFirstLineAsSchema = false;
};
