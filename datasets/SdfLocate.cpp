// TFixedFormatDataSet: record search.
#include "datasets/SdfData.h"

// Hands the record search unchanged to the general one in TDataSet and returns its answer.
bool TFixedFormatDataSet::Locate(const std::string& keyFields, const TVariant& keyValues,
                                 TLocateOptions options) {
  return TDataSet::Locate(keyFields, keyValues, options);
}
