// The one way the list's walks (the export, the check) read a value per record: into a buffer
// of the reader's own that lives for the whole walk, so that no text is made and freed per
// record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
