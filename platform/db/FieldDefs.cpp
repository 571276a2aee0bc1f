/*
 * Maintains a dataset's list of field definitions, keeping non-empty names unique without regard
 * to case, and has the dataset fill the list on demand.
 */
#include "platform/db/FieldDefs.h"

#include "platform/db/DataSet.h"
#include "platform/sysutils/StrUtils.h"

void TFieldDef::SetName(const std::string& name) {
  if (!name.empty()) {
    for (int i = 0; i < FOwner.Count(); ++i) {
      const TFieldDef& other = FOwner.Items(i);
      if (&other != this && SameText(other.Name(), name))
        throw EComponentError(Format("A component named %s already exists", name.c_str()));
    }
  }
  FName = name;
}

void TFieldDef::SetDataType(TFieldType type) {
  FDataType = type;
  FSize = type == ftString ? 20 : 0;
}

void TFieldDef::SetSize(int size) {
  if (FDataType == ftString && size < 0) DatabaseError("Invalid field size");
  FSize = size;
}

TFieldDef& TFieldDefs::AddFieldDef() {
  // Field numbers start at 1: Count() is read before the push, so the first definition gets 1.
  FItems.push_back(std::unique_ptr<TFieldDef>(new TFieldDef(*this, Count() + 1)));
  return *FItems.back();
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size) {
  TFieldDef& def = AddFieldDef();
  try {
    def.SetName(name);
    // Must come before SetSize, because it resets the size.
    def.SetDataType(type);
    def.SetSize(size);
  } catch (...) {
    // A rejected name or size takes the half-built definition off the list again.
    FItems.pop_back();
    throw;
  }
  return def;
}

int TFieldDefs::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Items(i).Name(), name)) return i;
  return -1;
}

void TFieldDefs::Update() {
  if (FUpdated) return;
  FDataSet.InitFieldDefs();
  // Set only after InitFieldDefs returns, so if it throws, the next Update tries again.
  FUpdated = true;
}
