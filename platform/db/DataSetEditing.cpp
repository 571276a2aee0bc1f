// TDataSet: Edit, Insert, Append, Post, Cancel and Delete.
#include <algorithm>

#include "platform/db/DataSet.h"

namespace {

void CheckCanModify(const TDataSet& dataSet, bool canModify) {
  if (!canModify) DatabaseError("Cannot modify a read-only dataset", &dataSet);
}

}  // namespace

void TDataSet::InternalAddRecord(TRecordBuffer, bool) {}
void TDataSet::InternalDelete() {}
void TDataSet::InternalPost() {}

// Runs one step of an edit, post or delete until it succeeds or the error event gives up. The
// action starts as daFail, so a handler that sets nothing lets the original error through; daAbort
// raises EAbort in its place, and another action runs the step again. Exceptions other than
// EDatabaseError bypass the event.
void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& onError) {
  for (;;) {
    try {
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      if (!onError) throw;
      TDataAction action = daFail;
      onError(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
    }
  }
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify(*this, GetCanModify());
  Fire(BeforeEdit);
  UpdateCursorPos();
  // Runs before SetState, so a failure here leaves the dataset out of dsEdit.
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify(*this, GetCanModify());
  Fire(BeforeInsert);
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    Fire(OnNewRecord);
  } catch (...) {
    // A failing OnNewRecord takes the insert back: Resync refills the window from the data, which
    // drops the new buffer.
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync(0);
    throw;
  }
  // Values set by OnNewRecord do not count as a change, so leaving an otherwise untouched new
  // record cancels it instead of posting it.
  FModified = false;
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  const TBookmark current = GetBookmark();
  const bool hadRecords = FRecordCount > 0;
  // The spare moves in at the active position; when the window is full its last record drops.
  std::rotate(FBuffers.begin() + FActiveRecord, FBuffers.begin() + FRecordCount,
              FBuffers.begin() + FRecordCount + 1);
  // The buffers from the active position on have shifted by one. With 3 full buffers and active
  // record 1, a cursor on buffer 1 is now on 2; one on buffer 2 would be on 3, the spare, so it
  // becomes -1.
  if (FCurrentRecord >= FActiveRecord) {
    ++FCurrentRecord;
    if (FCurrentRecord >= std::min(FRecordCount + 1, FBufferCount)) FCurrentRecord = -1;
  }
  TRecordBuffer buffer = ActiveBuffer() ? Buffer(FActiveRecord) : Buffer(0);
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
  if (hadRecords && !current.empty())
    SetBookmarkData(buffer, current.data());
  else
    SetBookmarkFlag(buffer, bfBOF);
  if (FRecordCount < FBufferCount) ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = Buffer(0);
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  FRecordCount = 1;
  FBOF = false;
  // The new record is buffer 0 for now; the records before it are fetched in front of it.
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

// Positioning belongs to the repeated step, so each retry starts by putting the cursor back in
// place.
void TDataSet::DoInternalPost() {
  UpdateCursorPos();
  InternalPost();
}

void TDataSet::Post() {
  DataEvent(deUpdateRecord);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      DataEvent(deCheckBrowseMode);
      Fire(BeforePost);
      CheckOperation(&TDataSet::DoInternalPost, OnPostError);
      SetState(dsBrowse);
      Resync(0);
      Fire(AfterPost);
      break;
    case dsSetKey:
      SetState(dsBrowse);
      break;
    default:
      DatabaseError("Dataset not in edit or insert mode", this);
  }
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforeCancel);
  // Kept because SetState overwrites it. Giving up an insert changes the current record, hence the
  // scroll events for that case alone.
  const bool wasInsert = FState == dsInsert;
  if (wasInsert) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  Fire(AfterCancel);
  if (wasInsert) DoAfterScroll();
}

void TDataSet::DoInternalDelete() {
  UpdateCursorPos();
  InternalDelete();
}

void TDataSet::Delete() {
  CheckActive();
  // The new record is not stored yet, so deleting it means cancelling the insert.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
  DataEvent(deCheckBrowseMode);
  Fire(BeforeDelete);
  DoBeforeScroll();
  CheckOperation(&TDataSet::DoInternalDelete, OnDeleteError);
  SetState(dsBrowse);
  Resync(0);
  Fire(AfterDelete);
  DoAfterScroll();
}
