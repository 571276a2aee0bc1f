#include "plu/PluList.h"

#include <memory>
#include <string>

namespace {

TStringField& AddStringField(TDataSet& dataSet, TPluRole role, int displayWidth) {
  auto& field = static_cast<TStringField&>(
      dataSet.AddField(std::make_unique<TStringField>(PluFieldName(role), 65)));
  field.SetDisplayWidth(displayWidth);
  return field;
}

}  // namespace

const char* PluFieldName(TPluRole role) {
  switch (role) {
    case TPluRole::Sequence:
      return "Field1";
    case TPluRole::Name:
      return "Field2";
    case TPluRole::Code:
      return "Field4";
    case TPluRole::Flag:
      return "Field8";
    case TPluRole::Price:
      break;
  }
  return "Field6";
}

TStringField& TPluListFields::operator[](TPluRole role) const {
  switch (role) {
    case TPluRole::Sequence:
      return Sequence;
    case TPluRole::Name:
      return Name;
    case TPluRole::Code:
      return Code;
    case TPluRole::Flag:
      return Flag;
    case TPluRole::Price:
      break;
  }
  return Price;
}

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
      AddStringField(dataSet, TPluRole::Sequence, 10), AddStringField(dataSet, TPluRole::Name, 22),
      AddStringField(dataSet, TPluRole::Code, 15),     AddStringField(dataSet, TPluRole::Flag, 13),
      AddStringField(dataSet, TPluRole::Price, 11),
  };
}
