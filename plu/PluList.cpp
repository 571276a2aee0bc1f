#include "plu/PluList.h"

#include <memory>
#include <string>

namespace {

TStringField& AddStringField(TDataSet& dataSet, const char* name, int displayWidth) {
  auto& field =
      static_cast<TStringField&>(dataSet.AddField(std::make_unique<TStringField>(name, 65)));
  field.SetDisplayWidth(displayWidth);
  return field;
}

}  // namespace

TPluListFields SetUpPluList(TSdfDataSet& dataSet) {
  dataSet.SetName("SdfDataSet1");
  dataSet.SetDelimiter(',');
  dataSet.SetFirstLineAsSchema(false);
  dataSet.SetFileMustExist(true);
  dataSet.SetReadOnly(false);
  TStringList schema;
  for (int i = 1; i <= 21; ++i) schema.Add("Field" + std::to_string(i));
  dataSet.SetSchema(schema);
  // Brace order is evaluation order: the fields are added as listed.
  return TPluListFields{
      AddStringField(dataSet, "Field1", 10), AddStringField(dataSet, "Field2", 22),
      AddStringField(dataSet, "Field4", 15), AddStringField(dataSet, "Field8", 13),
      AddStringField(dataSet, "Field6", 11),
  };
}
