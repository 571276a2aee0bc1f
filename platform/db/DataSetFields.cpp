// TDataSet: field objects, binding, the bulk reader's conditions, calculated fields and
// bookmarks.
#include <cstring>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

// Takes ownership of a field that must not be null. The returned reference stays good as more
// fields are added, because the list holds pointers. Unlike CheckInactive, this raises on an
// active dataset even at design time and does not close it.
TField& TDataSet::AddField(std::unique_ptr<TField> field) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
  field->FDataSet = this;
  FFields.FItems.push_back(std::move(field));
  return *FFields.FItems.back();
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* field = FFields.Find(name);
  if (!field) DatabaseError(Format("Field '%s' not found", name.c_str()), this);
  return *field;
}

// Makes one string field per definition, in definition order. The definitions must be built before
// this call, and BindFields(true) must follow, since the field numbers are set there.
void TDataSet::CreateFields() {
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = FFieldDefs.Items(i);
    auto field = std::make_unique<TStringField>(def.Name(), def.Size());
    field->FDataSet = this;
    FFields.FItems.push_back(std::move(field));
  }
}

// Destroys persistent fields too, so a dataset calls it only when DefaultFields() is true.
void TDataSet::DestroyFields() { FFields.FItems.clear(); }

// Ties the fields to the definitions, or unties them. Afterwards a field number is 0 when unbound,
// -1 for a calculated or lookup field, and otherwise the definition's index plus one. A raise part
// of the way leaves the earlier fields bound until BindFields(false) runs.
void TDataSet::BindFields(bool binding) {
  FCalcFieldsSize = 0;
  for (const auto& field : FFields.FItems) {
    if (!binding) {
      field->FFieldNo = 0;
      continue;
    }
    const TFieldKind kind = field->FieldKind();
    if (kind == fkCalculated || kind == fkLookup) {
      field->FFieldNo = -1;
      // Calculated fields are laid end to end, each taking DataSize() + 1 bytes. Sizes of 10 and
      // 20 give offsets 0 and 11 and a total of 32.
      field->FOffset = FCalcFieldsSize;
      FCalcFieldsSize += field->DataSize() + 1;
      continue;
    }
    const int index = FFieldDefs.IndexOf(field->FieldName());
    if (index < 0) DatabaseError(Format("Field '%s' not found", field->FieldName().c_str()), this);
    const TFieldDef& def = FFieldDefs.Items(index);
    // A string field binds whatever its Size: only the data types must agree.
    if (def.DataType() != field->DataType())
      DatabaseError(Format("Type mismatch for field '%s', expecting: %s actual: %s",
                           field->DisplayName().c_str(), FieldTypeName(field->DataType()),
                           FieldTypeName(def.DataType())),
                    this);
    field->FFieldNo = index + 1;
  }
}

std::unique_ptr<TBulkRecords> TDataSet::BulkRecords(const std::vector<const TField*>& fields,
                                                    int countFieldsUpTo) {
  // Each condition is something a walk would do besides fetching and reading: post or cancel
  // an edit, run the filter, fire the scroll or calculation events, tell the views.
  bool linked = false;
  // A data source without links has no view to tell, so it does not count.
  for (const TDataSource* source : FDataSources) linked = linked || !source->FLinks.empty();
  const bool onlyFetchAndRead = FState == dsBrowse && !FFiltered && !BeforeScroll && !AfterScroll &&
                                !OnCalcFields && FCalcFieldsSize == 0 &&
                                (FDisableCount > 0 || !linked);
  if (!onlyFetchAndRead) return nullptr;
  for (const TField* field : fields) {
    // A field may give AsString a text of its own.
    if (!field || !field->AsStringIsStoredText() || field->DataSet() != this ||
        field->FieldKind() != fkData || field->FieldNo() <= 0)
      return nullptr;
  }
  return InternalBulkRecords(fields, countFieldsUpTo);
}

// Clearing comes before the event, so a field that OnCalcFields leaves alone does not keep the
// value of an earlier record. Both ways out restore the old state, because SetTempState nests.
void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (FCalcFieldsSize <= 0) return;
  const TDataSetState old = SetTempState(dsCalcFields);
  FCalcBuffer = buffer;
  try {
    ClearCalcFields(buffer);
    Fire(OnCalcFields);
  } catch (...) {
    RestoreState(old);
    throw;
  }
  RestoreState(old);
}

void TDataSet::InternalInitRecord(TRecordBuffer) {}
void TDataSet::ClearCalcFields(TRecordBuffer) {}

// Raised without the dataset, so the message does not start with its name.
void TDataSet::SetFieldData(TField& field, const char*) {
  DatabaseError(Format("Field '%s' cannot be modified", field.DisplayName().c_str()));
}

bool TDataSet::Locate(const std::string&, const TVariant&, TLocateOptions) { return false; }

// --- Bookmarks -------------------------------------------------------------------------------

void TDataSet::GetBookmarkData(TRecordBuffer, void*) const {}
void TDataSet::SetBookmarkData(TRecordBuffer, const void*) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer) const { return bfCurrent; }
void TDataSet::SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
void TDataSet::InternalGotoBookmark(const void*) {}
void TDataSet::InternalSetToRecord(TRecordBuffer) {}

TBookmark TDataSet::GetBookmark() const {
  // The record count is tested before the flag, because GetBookmarkFlag needs a buffer to read. A
  // new record that is not posted carries another flag than bfCurrent and so yields an empty
  // bookmark.
  const bool available = (FState == dsBrowse || FState == dsEdit || FState == dsInsert) &&
                         FRecordCount > 0 && FBookmarkSize > 0 &&
                         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
  if (!available) return {};
  TBookmark bookmark(static_cast<std::size_t>(FBookmarkSize));
  GetBookmarkData(ActiveBuffer(), bookmark.data());
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  // An empty bookmark, as GetBookmark gives for an empty dataset, is ignored before any check,
  // even on a closed dataset.
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  // Only the cursor moves here; the window still shows the old records until Resync. If either
  // call raises, AfterScroll does not fire although BeforeScroll did.
  InternalGotoBookmark(bookmark.data());
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) const { return false; }
int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) const { return 0; }
