/*
 * Keeps a dataset, the sources attached to it and the links hanging on those sources in step.
 * Events go from a source through NotifyLinks to each link's DataEvent, which updates the link's
 * own state before it calls a virtual handler. A link shows a window of FBufferCount rows that
 * starts at dataset buffer FFirstRecord. When a link joins, leaves or resizes, UpdateBufferCount
 * is called on the dataset, if there is one.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/db/DataSet.h"

TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  // SetDataSource erases the link from FLinks, so the loop walks a copy.
  for (TDataLink* link : std::vector<TDataLink*>(FLinks)) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  if (FDataSet) FDataSet->RemoveDataSource(this);
  FDataSet = dataSet;
  if (FDataSet) FDataSet->AddDataSource(this);
  NotifyLinks(deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const { return FDataSet ? FDataSet->State() : dsInactive; }

void TDataSource::NotifyLinks(TDataEvent event, const void* info) {
  // Handlers may attach or detach links and so change FLinks; the pass runs over a copy, and a
  // link added meanwhile is not told in this pass.
  for (TDataLink* link : std::vector<TDataLink*>(FLinks)) link->DataEvent(event, info);
}

// Unlike SetDataSet, drops the pointer without calling RemoveDataSource on the dataset.
void TDataSource::DataSetGone() {
  FDataSet = nullptr;
  NotifyLinks(deUpdateState, nullptr);
}

TDataLink::~TDataLink() {
  // Detaching by hand instead of through SetDataSource keeps DataEvent from running during
  // destruction.
  if (FDataSource) {
    auto& links = FDataSource->FLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (TDataSet* ds = FDataSource->DataSet()) ds->UpdateBufferCount();
  }
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) {
    auto& links = FDataSource->FLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (TDataSet* ds = FDataSource->DataSet()) ds->UpdateBufferCount();
  }
  FDataSource = source;
  if (FDataSource) {
    FDataSource->FLinks.push_back(this);
    if (TDataSet* ds = FDataSource->DataSet()) ds->UpdateBufferCount();
  }
  DataEvent(deUpdateState, nullptr);
}

void TDataLink::SetBufferCount(int count) {
  count = std::max(count, 1);
  if (count == FBufferCount) return;
  FBufferCount = count;
  if (TDataSet* ds = DataSet()) ds->UpdateBufferCount();
}

int TDataLink::RecordCount() const {
  const TDataSet* ds = DataSet();
  if (!FActive || !ds) return 0;
  // With 10 records, FFirstRecord 8 and a window of 4, only 2 rows hold a record.
  return std::clamp(ds->FRecordCount - FFirstRecord, 0, FBufferCount);
}

int TDataLink::ActiveRecord() const {
  const TDataSet* ds = DataSet();
  return FActive && ds ? ds->FActiveRecord - FFirstRecord : 0;
}

void TDataLink::SetActiveRecord(int i) {
  if (TDataSet* ds = DataSet()) ds->FActiveRecord = FFirstRecord + i;
}

// An inactive link answers false to both questions, so a false Eof does not promise that more rows
// follow.
bool TDataLink::Eof() const { return FActive && DataSet()->Eof(); }
bool TDataLink::Bof() const { return FActive && DataSet()->Bof(); }

void TDataLink::UpdateRange() {
  const TDataSet* ds = DataSet();
  if (!FActive || !ds) {
    FFirstRecord = 0;
    return;
  }
  const int active = ds->FActiveRecord;
  // Show as many rows as the window holds, and always the active one.
  FFirstRecord = std::min(FFirstRecord, std::max(0, ds->FRecordCount - FBufferCount));
  // Moves the window no further than needed to include the active record. With 10 records, a
  // window of 4 and FFirstRecord 8, the step above gives 6; active record 9 keeps 6 (range 6 to
  // 9), while active record 2 pulls it to 2 (range 0 to 2).
  FFirstRecord = std::clamp(FFirstRecord, std::max(0, active - FBufferCount + 1), active);
  FFirstRecord = std::max(FFirstRecord, 0);
}

void TDataLink::DataEvent(TDataEvent event, const void* info) {
  switch (event) {
    case deUpdateState: {
      const TDataSet* ds = DataSet();
      const bool active = ds && ds->Active();
      if (active != FActive) {
        FActive = active;
        FFirstRecord = 0;
        // Opening or closing reports ActiveChanged alone; an edit state is picked up by a later
        // deUpdateState.
        FEditing = false;
        ActiveChanged();
      } else if (active) {
        const bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
        if (editing != FEditing) {
          FEditing = editing;
          EditingChanged();
        }
      }
      break;
    }
    case deDataSetChange:
      UpdateRange();
      DataSetChanged();
      break;
    case deDataSetScroll: {
      const int distance = info ? *static_cast<const int*>(info) : 0;
      // Shifts the window with the buffers: a distance of 2 takes FFirstRecord from 5 to 3 before
      // UpdateRange bounds it.
      FFirstRecord -= distance;
      UpdateRange();
      DataSetScrolled(distance);
      break;
    }
    case deLayoutChange:
      UpdateRange();
      LayoutChanged();
      break;
    case deFieldChange:
      RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
      break;
    case deRecordChange:
      RecordChanged(nullptr);
      break;
    case deUpdateRecord:
    case deCheckBrowseMode:
      break;
  }
}
