/*
 * Sets up a closed dataset to read comma-separated lines of 21 fields and gives access by role to
 * the five columns of kPluListColumns. Field names come from the column numbers in that table, and
 * the schema uses the same "Field" plus number form, so the two must stay in step.
 */
#include "plu/PluList.h"

#include <array>
#include <memory>
#include <string>

namespace {

TStringField& AddStringField(TDataSet& dataSet, const TPluListColumn& column) {
  auto& field = static_cast<TStringField&>(
      dataSet.AddField(std::make_unique<TStringField>(PluFieldName(column.Role), column.Size)));
  field.SetDisplayWidth(column.DisplayWidth);
  return field;
}

}  // namespace

const char* PluFieldName(TPluRole role) {
  // Built once, on the first call, and kept until the program ends, so the returned pointers stay
  // valid. The code column, number 4, becomes "Field4".
  static const std::array<std::string, std::size(kPluListColumns)> names = [] {
    std::array<std::string, std::size(kPluListColumns)> made;
    for (const TPluListColumn& column : kPluListColumns)
      made[static_cast<std::size_t>(column.Role)] = "Field" + std::to_string(column.Number);
    return made;
  }();
  return names[static_cast<std::size_t>(role)].c_str();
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
  for (int i = 1; i <= kPluListFieldCount; ++i) schema.Add("Field" + std::to_string(i));
  dataSet.SetSchema(schema);
  // Indexed by role, so the table's order decides only the order of adding. Each slot is
  // dereferenced below, which is sound because the header asserts a row for every role.
  std::array<TStringField*, std::size(kPluListColumns)> added{};
  for (const TPluListColumn& column : kPluListColumns)
    added[static_cast<std::size_t>(column.Role)] = &AddStringField(dataSet, column);
  const auto of = [&added](TPluRole role) -> TStringField& {
    return *added[static_cast<std::size_t>(role)];
  };
  return TPluListFields{of(TPluRole::Sequence), of(TPluRole::Name), of(TPluRole::Code),
                        of(TPluRole::Flag), of(TPluRole::Price)};
}
