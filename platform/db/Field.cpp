/*
 * Routes field reads and writes to the owning dataset's GetFieldData and SetFieldData. A null
 * buffer stands for a null value on a write, and on a read it asks only whether there is a value.
 * Handlers can replace the shown text, check a value or react to a change.
 */
#include "platform/db/Field.h"

#include <cstring>

#include "platform/db/DataSet.h"
#include "platform/sysutils/StrUtils.h"

bool TField::CanModify() const { return !FReadOnly && FDataSet && FDataSet->CanModify(); }

void TField::Clear() { FDataSet->SetFieldData(*this, nullptr); }

bool TField::IsNull() const { return !FDataSet->GetFieldData(*this, nullptr); }

std::string TField::GetText(bool displayText) const {
  if (!OnGetText) return AsString();
  std::string text;
  OnGetText(const_cast<TField&>(*this), text, displayText);
  return text;
}

void TField::Validate(const char* value) {
  if (!OnValidate) return;
  // The destructor clears both members even when OnValidate throws, so later reads go back to the
  // dataset.
  struct Reset {
    TField& f;
    ~Reset() {
      f.FValidating = false;
      f.FValidateValue = nullptr;
    }
  } reset{*this};
  FValidating = true;
  FValidateValue = value;
  OnValidate(*this);
}

void TField::Change() {
  if (OnChange) OnChange(*this);
}

std::string TStringField::GetAsString() const {
  // A handler reading the field gets the pending value; strnlen stops at Size, so that value needs
  // no zero byte.
  if (FValidating)
    return FValidateValue ? std::string(FValidateValue, ::strnlen(FValidateValue, Size()))
                          : std::string();
  // One scratch buffer per thread: a field read allocates nothing but the text it returns.
  thread_local std::string scratch;
  const std::size_t need = static_cast<std::size_t>(DataSize());
  if (scratch.size() < need) scratch.resize(need);
  if (!DataSet()->GetFieldData(*this, scratch.data())) return std::string();
  return std::string(scratch.data());
}

void TStringField::SetAsStringImpl(const std::string& value) {
  if (static_cast<int>(value.size()) <= Size()) {
    DataSet()->SetFieldData(*this, value.c_str());
  } else {
    // With Size 3, "abcd" is stored as "abc"; size() counts bytes.
    const std::string cut = value.substr(0, static_cast<std::size_t>(Size()));
    DataSet()->SetFieldData(*this, cut.c_str());
  }
}

TField* TFields::Find(const std::string& name) const {
  for (const auto& field : FItems)
    if (SameText(field->FieldName(), name)) return field.get();
  return nullptr;
}
