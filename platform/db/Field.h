// Field objects: the named, typed view of one column of the dataset's current record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DbTypes.h"

class TDataSet;

class TField {
 public:
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;
  virtual ~TField() = default;

  TDataSet* DataSet() const { return FDataSet; }
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(std::string name) { FFieldName = std::move(name); }
  TFieldType DataType() const { return FDataType; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind kind) { FFieldKind = kind; }

  // Number of characters (string fields) or bytes the value holds.
  int Size() const { return FSize; }
  void SetSize(int size) { FSize = size; }
  // Bytes a record buffer gives the value (a string: Size + 1, for its zero byte).
  virtual int DataSize() const { return FSize; }

  // Given at binding: the definition index + 1 for a data field, -1 for a calculated or
  // lookup field, 0 while unbound.
  int FieldNo() const { return FFieldNo; }
  // Offset of a calculated field's slot within the calculated-field area.
  int Offset() const { return FOffset; }

  const std::string& DisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(std::string label) { FDisplayLabel = std::move(label); }
  // DisplayLabel when set, else FieldName.
  const std::string& DisplayName() const {
    return FDisplayLabel.empty() ? FFieldName : FDisplayLabel;
  }
  int DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int width) { FDisplayWidth = width; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible) { FVisible = visible; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  // Whether the value may be changed: not ReadOnly, and the dataset can modify.
  bool CanModify() const;

  // The value as text ("" when it has none). Raises what the dataset raises.
  std::string AsString() const { return GetAsString(); }
  // Whether AsString is the value's bytes as GetFieldData gives them, up to the first zero
  // byte, so that a reader may take them from there without AsString. A field whose text is its
  // own (a subclass that replaces GetAsString) answers false.
  virtual bool AsStringIsStoredText() const { return false; }
  // Assigns text. REQUIRES: the dataset is in a state that takes writes (else it raises).
  void SetAsString(const std::string& value) { SetAsStringImpl(value); }
  // A null assignment.
  void Clear();
  bool IsNull() const;

  // The text to show (DisplayText) or to edit (Text): OnGetText when assigned, else AsString.
  std::string DisplayText() const { return GetText(true); }
  std::string Text() const { return GetText(false); }

  // Runs OnValidate with value readable through the field (AsString) while it runs.
  void Validate(const char* value);
  // Runs OnChange.
  void Change();

  std::function<void(TField& sender, std::string& text, bool displayText)> OnGetText;
  std::function<void(TField& sender)> OnChange;
  std::function<void(TField& sender)> OnValidate;

 protected:
  TField(TFieldType type, int size) : FDataType(type), FSize(size) {}
  virtual std::string GetAsString() const = 0;
  virtual void SetAsStringImpl(const std::string& value) = 0;
  std::string GetText(bool displayText) const;

  // While Validate runs: the value being validated (nullptr: a null assignment).
  bool FValidating = false;
  const char* FValidateValue = nullptr;

 private:
  friend class TDataSet;
  TDataSet* FDataSet = nullptr;
  std::string FFieldName;
  TFieldType FDataType;
  TFieldKind FFieldKind = fkData;
  int FSize;
  int FFieldNo = 0;
  int FOffset = 0;
  std::string FDisplayLabel;
  int FDisplayWidth = 0;
  bool FVisible = true;
  bool FReadOnly = false;
};

class TStringField : public TField {
 public:
  explicit TStringField(std::string fieldName = {}, int size = 20) : TField(ftString, size) {
    SetFieldName(std::move(fieldName));
  }
  int DataSize() const override { return Size() + 1; }
  // True for the field itself; a subclass that gives AsString a text of its own says false.
  bool AsStringIsStoredText() const override { return true; }

 protected:
  std::string GetAsString() const override;
  // The text cut to Size characters.
  void SetAsStringImpl(const std::string& value) override;
};

// The dataset's field objects, in order; owns them.
class TFields {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TField& operator[](int i) const { return *FItems[static_cast<std::size_t>(i)]; }
  // The field of this name (letter case ignored), or nullptr.
  TField* Find(const std::string& name) const;

 private:
  friend class TDataSet;
  std::vector<std::unique_ptr<TField>> FItems;
};
