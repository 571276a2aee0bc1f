// Field definitions: what the dataset says its records hold (name, type, size).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DbTypes.h"

class TDataSet;
class TFieldDefs;

class TFieldDef {
 public:
  const std::string& Name() const { return FName; }
  // Raises EComponentError "A component named %s already exists" when another definition of
  // the same list has this non-empty name, compared without regard to letter case.
  void SetName(const std::string& name);

  TFieldType DataType() const { return FDataType; }
  // Also resets Size to the type's default (20 for a string), so set the size afterwards.
  void SetDataType(TFieldType type);

  int Size() const { return FSize; }
  // Raises EDatabaseError "Invalid field size" for a string definition below 0.
  void SetSize(int size);

  int FieldNo() const { return FFieldNo; }

 private:
  friend class TFieldDefs;
  explicit TFieldDef(TFieldDefs& owner, int fieldNo) : FOwner(owner), FFieldNo(fieldNo) {}

  TFieldDefs& FOwner;
  std::string FName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FFieldNo;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet& dataSet) : FDataSet(dataSet) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // REQUIRES: 0 <= i < Count().
  TFieldDef& Items(int i) { return *FItems[static_cast<std::size_t>(i)]; }
  const TFieldDef& Items(int i) const { return *FItems[static_cast<std::size_t>(i)]; }

  void Clear() { FItems.clear(); }
  // Appends an empty definition (field number Count() + 1) and returns it.
  TFieldDef& AddFieldDef();
  // Appends a definition with these settings; raises as the setters do.
  TFieldDef& Add(const std::string& name, TFieldType type, int size);
  // Index of the definition with this name (letter case ignored), or -1.
  int IndexOf(const std::string& name) const;

  bool Updated() const { return FUpdated; }
  void SetUpdated(bool updated) { FUpdated = updated; }
  // When not up to date, has the dataset rebuild the definitions (TDataSet::InitFieldDefs).
  void Update();

 private:
  TDataSet& FDataSet;
  std::vector<std::unique_ptr<TFieldDef>> FItems;
  bool FUpdated = false;
};
