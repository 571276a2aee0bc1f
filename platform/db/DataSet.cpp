/*
 * Holds a sliding window of records over a cursor that the Internal methods and GetRecord move,
 * and tells the data sources what changed. FBuffers has one buffer more than the window: a fetch
 * fills the spare at index FRecordCount, and a rotation then brings it into place. FActiveRecord
 * is the window index of the record the user stands on, FCurrentRecord the index the cursor stands
 * on, or -1 when that is not known. Navigation first settles a pending edit through
 * CheckBrowseMode, then fetches, and reports through DataEvent.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/db/DataSource.h"

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  // The loop runs over a copy, so a source may leave the list during the call.
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->DataSetGone();
}

// --- Opening and closing ---------------------------------------------------------------------

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    // The state becomes dsBrowse only after the first window is filled. If filling fails, the
    // cursor is closed again, an error from that close is dropped, and the first error goes to the
    // caller.
    Fire(BeforeOpen);
    OpenCursor();
    try {
      AllocateBuffers();
      ClearBuffers();
      GetNextRecords();
      FBOF = true;
      FEOF = FRecordCount == 0;
    } catch (...) {
      try {
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    SetState(dsBrowse);
    Fire(AfterOpen);
  } else {
    if (!FDestroying) Fire(BeforeClose);
    // The state changes before the cursor closes, so links hear of it while the buffers still
    // exist. If the close raises, the dataset is inactive all the same and AfterClose does not
    // fire.
    SetState(dsInactive);
    CloseCursor();
    if (!FDestroying) Fire(AfterClose);
  }
}

void TDataSet::OpenCursor() {
  // Must be read before InternalOpen, which may add fields of its own.
  FDefaultFields = FFields.Count() == 0;
  try {
    InternalOpen();
  } catch (...) {
    CloseCursorAfterFailure();
    throw;
  }
}

void TDataSet::CloseCursorAfterFailure() noexcept {
  // The error that led here is the one reported, not the close's.
  try {
    CloseCursor();
  } catch (...) {
  }
}

void TDataSet::CloseCursor() {
  // The buffers go back through FreeRecordBuffer before InternalClose ends the cursor they came
  // from.
  FreeBuffers();
  // Whether the fields were made for the open ends with it, however the close goes: a later
  // information query must not take persistent fields added since for default ones.
  try {
    InternalClose();
  } catch (...) {
    FDefaultFields = false;
    throw;
  }
  FDefaultFields = false;
}

void TDataSet::CloseOnDestroy() noexcept {
  // Keeps SetActive from firing BeforeClose and AfterClose during destruction.
  FDestroying = true;
  try {
    if (Active()) SetActive(false);
  } catch (const std::exception& e) {
    HandleApplicationException(e);
  }
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // Opened for information only: the definitions, then the close sequence.
  try {
    InternalInitFieldDefs();
  } catch (...) {
    CloseCursorAfterFailure();
    throw;
  }
  CloseCursor();
}

void TDataSet::InternalHandleException(const std::exception& e) { HandleApplicationException(e); }

// --- Buffers ---------------------------------------------------------------------------------

void TDataSet::AllocateBuffers() {
  FreeBuffers();
  FBuffers.reserve(static_cast<std::size_t>(FBufferCount) + 1);
  while (static_cast<int>(FBuffers.size()) < FBufferCount + 1)
    FBuffers.push_back(AllocRecordBuffer());
}

void TDataSet::FreeBuffers() {
  for (TRecordBuffer& buffer : FBuffers) FreeRecordBuffer(buffer);
  FBuffers.clear();
  ClearBuffers();
}

void TDataSet::ClearBuffers() {
  // Only the bookkeeping is reset; the buffers stay allocated. An empty window counts as both BOF
  // and EOF.
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  return FRecordCount > 0 ? Buffer(FActiveRecord) : nullptr;
}

void TDataSet::SetCurrentRecord(int index) {
  // Saves a reposition when the cursor is already there. FCurrentRecord is updated only after the
  // move, so a move that raises does not leave it naming a record that was not reached.
  if (FCurrentRecord == index) return;
  TRecordBuffer buffer = Buffer(index);
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  FCurrentRecord = index;
}

void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

bool TDataSet::GetNextRecord() {
  // The next record is the one after the window's last, so the cursor must stand there first. With
  // an empty window the fetch goes on from wherever the cursor is.
  if (FRecordCount > 0 && FCurrentRecord != FRecordCount - 1) SetCurrentRecord(FRecordCount - 1);
  if (GetRecord(Buffer(FRecordCount), gmNext, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount < FBufferCount) {
    ++FRecordCount;
  } else {
    // The window is full: the first buffer drops out and becomes the spare.
    std::rotate(FBuffers.begin(), FBuffers.begin() + 1, FBuffers.end());
    // The active record slides down one index with its buffer. At index 0 it has just dropped out,
    // and the record after it becomes active.
    FActiveRecord = std::max(FActiveRecord - 1, 0);
  }
  FCurrentRecord = FRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0 && FCurrentRecord != 0) SetCurrentRecord(0);
  if (GetRecord(Buffer(FRecordCount), gmPrior, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  const bool hadRecords = FRecordCount > 0;
  // The new record goes in front; when the window is full its last buffer becomes the spare.
  std::rotate(FBuffers.begin(), FBuffers.begin() + FRecordCount,
              FBuffers.begin() + FRecordCount + 1);
  if (FRecordCount < FBufferCount) ++FRecordCount;
  // With a window of 3 holding A B C, fetching P gives P A B and C becomes the spare. Active B
  // moves from index 1 to 2; active C would get index 3 and is held at 2, which is now B.
  if (hadRecords) FActiveRecord = std::min(FActiveRecord + 1, FRecordCount - 1);
  FCurrentRecord = 0;
  return true;
}

int TDataSet::GetNextRecords() {
  // Fills free places only: the loop ends when the window is full, so no record is pushed out.
  int fetched = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++fetched;
  return fetched;
}

int TDataSet::GetPriorRecords() {
  int fetched = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++fetched;
  return fetched;
}

void TDataSet::UpdateBufferCount() {
  // The window must serve the link that asks for the most records, and holds at least one even
  // without links.
  int count = 1;
  for (const TDataSource* source : FDataSources)
    for (const TDataLink* link : source->FLinks) count = std::max(count, link->BufferCount());
  SetBufferCount(count);
}

void TDataSet::SetBufferCount(int count) {
  if (count == FBufferCount) return;
  // With no buffers allocated the size is only noted, for AllocateBuffers to use at the next open.
  if (FBuffers.empty()) {
    FBufferCount = count;
    return;
  }
  if (count < FBufferCount) {
    // Keep the active record inside the smaller window: drop from the front first if needed.
    const int dropFront = std::max(0, FActiveRecord - (count - 1));
    // Shrinking from 5 to 3 with index 4 active drops 4 - 2 = 2 from the front: those buffers go
    // to the back, where the loop below frees them, and the active index becomes 2.
    std::rotate(FBuffers.begin(), FBuffers.begin() + dropFront, FBuffers.end());
    FRecordCount = std::min(FRecordCount - dropFront, count);
    FActiveRecord -= dropFront;
    // The indexes have shifted, so the next SetCurrentRecord must position the cursor anew.
    FCurrentRecord = -1;
    while (static_cast<int>(FBuffers.size()) > count + 1) {
      FreeRecordBuffer(FBuffers.back());
      FBuffers.pop_back();
    }
    FBufferCount = count;
  } else {
    while (static_cast<int>(FBuffers.size()) < count + 1) FBuffers.push_back(AllocRecordBuffer());
    FBufferCount = count;
    // Records after the window are fetched first, and those before it only fill what is left. In
    // other states the new places stay empty.
    if (FState == dsBrowse && FRecordCount > 0) {
      GetNextRecords();
      GetPriorRecords();
    }
  }
  DataEvent(deDataSetChange);
}

// --- Navigation ------------------------------------------------------------------------------

void TDataSet::First() { RefillFromEnd(false); }

void TDataSet::Last() { RefillFromEnd(true); }

void TDataSet::RefillFromEnd(bool last) {
  // May post, cancel or raise, so it comes before anything is cleared.
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    if (last) {
      InternalLast();
      GetPriorRecords();
    } else {
      InternalFirst();
      GetNextRecords();
    }
  } catch (...) {
    DataEvent(deDataSetChange);
    throw;
  }
  FBOF = !last || FRecordCount == 0;
  FEOF = last || FRecordCount == 0;
  // With a window of 3 over records 1 to 10, Last leaves 8, 9 and 10 in it and index 2 active.
  if (last) FActiveRecord = std::max(FRecordCount - 1, 0);
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  DoBeforeScroll();
  // Already at the end in that direction, the call returns 0 and sends no scroll event, though
  // DoBeforeScroll has run.
  if ((distance > 0 && !FEOF) || (distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    int scrolled = 0;  // how far the window's content moved up
    try {
      while (distance > 0) {
        if (FActiveRecord < FRecordCount - 1) {
          ++FActiveRecord;
        } else {
          // Content moves up only when a full window takes another record. With records 1 2 3 of 5
          // in the window and 2 active, MoveBy(3) steps to 3, then fetches 4 and 5: scrolled is 2
          // and the result 3.
          const bool full = FRecordCount == FBufferCount;
          if (!GetNextRecord()) {
            FEOF = true;
            break;
          }
          if (full) ++scrolled;
          FActiveRecord = FRecordCount - 1;
        }
        --distance;
        ++moved;
      }
      while (distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          // A record put in front shifts the others down even when the window is not full, unlike
          // one added at the back.
          const bool hadRecords = FRecordCount > 0;
          if (!GetPriorRecord()) {
            FBOF = true;
            break;
          }
          if (hadRecords) --scrolled;
          FActiveRecord = 0;
        }
        ++distance;
        --moved;
      }
    } catch (...) {
      DataEvent(deDataSetChange);
      throw;
    }
    // Links get a pointer to a local variable, valid only during the call.
    DataEvent(deDataSetScroll, &scrolled);
    DoAfterScroll();
  }
  return moved;
}

void TDataSet::Resync(TResyncMode mode) {
  TRecordBuffer spare = Buffer(FRecordCount);
  if (mode & rmExact) {
    // An exact resync accepts no neighbour: if the current record is gone it raises. Otherwise the
    // next record, then the prior one, takes its place, and if neither exists the window is left
    // empty.
    CursorPosChanged();
    if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError("Record not found", this);
  } else if (GetRecord(spare, gmCurrent, false) != grOK &&
             GetRecord(spare, gmNext, false) != grOK && GetRecord(spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange);
    return;
  }
  // The number of records wanted above the current one: (5 - 1) / 2 = 2 when centring in a window
  // of 5, else as many as before, so that the record keeps its row.
  int before = (mode & rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  std::rotate(FBuffers.begin(), FBuffers.begin() + FRecordCount,
              FBuffers.begin() + FRecordCount + 1);
  ActivateBuffers();
  try {
    while (before > 0 && GetPriorRecord()) --before;
    // Too few records below leave free places, which GetPriorRecords then fills from above.
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange);
    throw;
  }
  DataEvent(deDataSetChange);
}

// --- Checks ----------------------------------------------------------------------------------

void TDataSet::CheckInactive() {
  if (!Active()) return;
  if (HasState(csDesigning) || HasState(csUpdating))
    Close();
  else
    DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      // Must precede the test of FModified: a data field that a link changes in answer sets that
      // mark.
      DataEvent(deUpdateRecord);
      if (FModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// --- States and events -----------------------------------------------------------------------

void TDataSet::SetState(TDataSetState state) {
  if (state == FState) return;
  FState = state;
  FModified = false;
  DataEvent(deUpdateState);
}

TDataSetState TDataSet::SetTempState(TDataSetState state) {
  const TDataSetState old = FState;
  // A stack, so that temporary states can nest. Each SetTempState needs its RestoreState, in
  // reverse order; neither notifies the links.
  FSavedModified.push_back(FModified);
  FState = state;
  ++FTempStateDepth;
  FModified = false;
  return old;
}

void TDataSet::RestoreState(TDataSetState state) {
  FState = state;
  --FTempStateDepth;
  // The mark is cleared for the temporary state only: the record being edited keeps its own.
  FModified = FSavedModified.back();
  FSavedModified.pop_back();
}

void TDataSet::DataEvent(TDataEvent event, const void* info) {
  if (event == deFieldChange) {
    auto* field = static_cast<TField*>(const_cast<void*>(info));
    const TFieldKind kind = field->FieldKind();
    // Changes to fields of other kinds, such as calculated ones, do not make the record count as
    // modified.
    if (kind == fkData || kind == fkInternalCalc) FModified = true;
    if (FState != dsSetKey) {
      // Calculated fields are brought up to date before Change, so that whatever it triggers sees
      // the new values.
      if (kind == fkData && FAutoCalcFields && FCalcFieldsSize > 0) GetCalcFields(ActiveBuffer());
      field->Change();
    }
  }
  // Events in a temporary state are dropped for good, whereas a state change while controls are
  // disabled is remembered for EnableControls.
  if (FTempStateDepth > 0) return;
  if (FDisableCount > 0) {
    FPendingChange = true;
    if (event == deUpdateState) FPendingActiveChange = true;
    return;
  }
  NotifyLinks(event, info);
}

void TDataSet::NotifyLinks(TDataEvent event, const void* info) {
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources))
    source->NotifyLinks(event, info);
}

void TDataSet::DisableControls() {
  if (FDisableCount++ == 0) {
    FPendingChange = false;
    FPendingActiveChange = false;
  }
}

void TDataSet::EnableControls() {
  // Calls nest, and only the one matching the first DisableControls notifies; a surplus call does
  // nothing. Links learn of a new state before they are told to reread the data.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  if (FPendingActiveChange) NotifyLinks(deUpdateState, nullptr);
  NotifyLinks(deDataSetChange, nullptr);
}

void TDataSet::AddDataSource(TDataSource* source) {
  FDataSources.push_back(source);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source),
                     FDataSources.end());
  // Without this source's links a smaller window may do.
  UpdateBufferCount();
}
