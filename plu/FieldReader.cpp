#include "plu/FieldReader.h"

#include <algorithm>
#include <typeinfo>

#include "platform/db/DataSet.h"

TFieldReader::TFieldReader(const TField& field)
    : FField(field),
      // A subclass may give AsString a text of its own, which only AsString makes.
      FDirect(typeid(field) == typeid(TStringField)),
      FBuffer(FDirect ? static_cast<std::size_t>(std::max(field.DataSize(), 0)) + 1 : 0) {}

std::string_view TFieldReader::Read() {
  if (!FDirect) {
    FText = FField.AsString();
    return FText;
  }
  if (!FField.DataSet()->GetFieldData(FField, FBuffer.data())) return {};
  return std::string_view(FBuffer.data());
}
