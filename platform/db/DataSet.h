// TDataSet: the record-set base. It owns the field objects, the window of record buffers that
// the attached data links look at, the dataset state and the navigation commands, and it
// drives a concrete dataset through the protected overrides below.
//
// The buffer window: BufferCount() buffers plus one spare. FRecordCount of them are filled,
// FActiveRecord is the current one, FCurrentRecord the one the dataset's own cursor stands on
// (-1 when the cursor is on none of them). Moving past the filled buffers fetches into the
// spare and rotates it in; First and Last refill the window from an end; Resync refills it
// around the cursor.
//
// An error text marked "(named)" is raised through DatabaseError with the dataset: it comes
// after the dataset's Name and ": " when the dataset has a name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/BulkRecords.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Variant.h"

class TDataSource;
class TDataLink;

class TDataSet : public TComponent {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
  using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

  TDataSet();
  ~TDataSet() override;

  // --- Opening and closing -----------------------------------------------------------------
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }

  // --- Navigation ----------------------------------------------------------------------------
  // Each REQUIRES an active dataset ("Cannot perform this operation on a closed dataset") and
  // first ends a pending edit (CheckBrowseMode).
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves by distance records; returns how far it got. Stops at either end.
  int MoveBy(int distance);
  bool Eof() const { return FEOF; }
  bool Bof() const { return FBOF; }
  // True when no record is buffered.
  bool IsEmpty() const { return FRecordCount == 0; }

  int RecordCount() const { return GetRecordCount(); }
  int RecNo() const { return GetRecNo(); }
  // Moves to a record number; the base ignores it.
  virtual void SetRecNo(int /*value*/) {}

  // --- Editing -------------------------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool CanModify() const { return GetCanModify(); }
  bool Modified() const { return FModified; }

  // --- Bookmarks -----------------------------------------------------------------------------
  // Empty when no record is available (see Bookmark()).
  TBookmark GetBookmark() const;
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
  void GotoBookmark(const TBookmark& bookmark);
  virtual bool BookmarkValid(const TBookmark& bookmark) const;
  // <0, 0, >0 as a comes before, with or after b.
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

  // --- Search --------------------------------------------------------------------------------
  // Moves to the first record whose key fields match; the base finds nothing.
  virtual bool Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options);

  // --- Fields --------------------------------------------------------------------------------
  TFields& Fields() { return FFields; }
  const TFields& Fields() const { return FFields; }
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  // Adds a persistent field; the dataset owns it. REQUIRES: the dataset is closed.
  TField& AddField(std::unique_ptr<TField> field);
  // The field of this name (letter case ignored), or nullptr.
  TField* FindField(const std::string& name) const { return FFields.Find(name); }
  // The field of this name (letter case ignored); raises EDatabaseError "Field '%s' not found"
  // (named) when there is none.
  TField& FieldByName(const std::string& name) const;

  // Reads a field's value from the buffer the state selects into dest (at least the field's
  // DataSize() bytes; nullptr: only ask whether there is a value). Returns whether it has one;
  // false when the state selects no buffer. Called by the fields at any time; must not move
  // the cursor.
  virtual bool GetFieldData(const TField& field, char* dest) const = 0;
  // Writes a field's value (a zero-ended text; nullptr: a null assignment) into the buffer the
  // state selects, then tells the links (deFieldChange) outside the temporary states. Raises
  // "Dataset not in edit or insert mode" (named) outside dsEdit, dsInsert and the states that
  // own a buffer. The base, for a dataset that cannot be written, raises "Field '%s' cannot
  // be modified".
  virtual void SetFieldData(TField& field, const char* value);

  // A reader of fields' values on every record, for a caller that would otherwise walk from
  // First to the end doing nothing but read those fields (see BulkRecords.h). Given only where
  // such a walk would do nothing else: the dataset is browsing (not editing or inserting), not
  // Filtered, without BeforeScroll, AfterScroll, OnCalcFields or calculated fields, no data
  // link would be told of the moves (controls disabled, or no link at all), every field is a
  // string data field of this dataset whose AsString is its stored text, and the dataset's own
  // InternalBulkRecords offers one; otherwise null, and the caller walks. countFieldsUpTo > 0 asks
  // each record's FieldCount, counted no further than that. The reader leaves the dataset where it
  // is: a caller that stands in for a walk ends with Last(), where the walk would have left it.
  // REQUIRES: while the reader lives the dataset is neither moved, changed nor closed.
  std::unique_ptr<TBulkRecords> BulkRecords(const std::vector<const TField*>& fields,
                                            int countFieldsUpTo = 0);
  // How many fields the active record's stored line reaches, counting no further than upTo,
  // for a dataset that keeps its records as lines of fields; -1 where it cannot say (the base:
  // always -1).
  virtual int ActiveRecordFieldCount(int /*upTo*/) const { return -1; }

  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }
  bool Filtered() const { return FFiltered; }
  // Only stores the value; nothing is fetched again.
  void SetFiltered(bool value) { FFiltered = value; }

  // --- Data links ----------------------------------------------------------------------------
  // Nest; while disabled no data link is told anything; the last EnableControls tells them
  // of the change.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // --- Checks --------------------------------------------------------------------------------
  // When active: with csDesigning or csUpdating in the component state, closes the dataset;
  // otherwise raises "Cannot perform this operation on an open dataset" (named).
  void CheckInactive();
  // Raises "Cannot perform this operation on a closed dataset" (named) when inactive.
  void CheckActive() const;
  // CheckActive; then posts a changed edit, cancels an unchanged one, posts in dsSetKey.
  void CheckBrowseMode();

  // Refetches the cursor's record and refills the window around it (rmExact: raise
  // "Record not found" when it is gone; rmCenter: put it in the middle of the window).
  void Resync(TResyncMode mode);

  // --- Events --------------------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
      BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
      AfterDelete, BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields,
      OnNewRecord;
  TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // A property that may change only while the dataset is closed: CheckInactive, then the value.
  template <typename T, typename V>
  void SetWhileInactive(T& property, V&& value) {
    CheckInactive();
    property = std::forward<V>(value);
  }

  // --- Overrides a concrete dataset provides --------------------------------------------------
  // The host calls these; a dataset never calls the public navigation from them. "The cursor"
  // is the dataset's own position, which the host moves only through these calls. An error
  // raised from any of them reaches the caller of the public operation that led to it, after
  // the host has put its own state back (the failed open runs the close; a failed post,
  // delete or edit goes through the error events first).

  // Buffers. AllocRecordBuffer: once per buffer the window holds, after InternalOpen and
  // while the layout of the open stands; returns a zero-filled buffer of the dataset's own
  // layout, or raises (the open then fails and closes). FreeRecordBuffer: for every buffer
  // before InternalClose, and when the window shrinks; frees it and leaves buffer null.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  // Fetches the record at the cursor (gmCurrent) or next to it into buffer and leaves the
  // cursor on it: grOK with the record, its bookmark and the flag bfCurrent in buffer;
  // grBOF / grEOF when there is none before / after (the cursor stays); grError when the
  // cursor stands on no record. With doCheck, grError raises instead. The buffer is left as
  // it was unless the result is grOK. Called while browsing, after a move, by Resync and when
  // the window fills; the dataset's filter, if any, runs inside it.
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  // InternalOpen: in Open, before any buffer exists; loads the data, builds the field
  // definitions, makes or binds the fields, sets BookmarkSize; leaves the cursor before the
  // first record and IsCursorOpen true. May raise; the host then calls InternalClose.
  // InternalClose: on Close, on destruction and after a failed open, with no buffer left;
  // writes back what it must, unbinds (and for DefaultFields destroys) the fields and leaves
  // IsCursorOpen false. A failure it raises ends the close all the same: the dataset is
  // inactive.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // Builds FieldDefs: from the open cursor (IsCursorOpen), or on a closed dataset opened for
  // information only, after which the host runs InternalClose. Called by FieldDefs().Update()
  // and by InternalOpen. May raise the field-definition errors. A dataset whose buffers
  // depend on its definitions refuses it while active.
  virtual void InternalInitFieldDefs() = 0;
  // True while the data is there to be fetched; asked at any time, so it must not raise.
  virtual bool IsCursorOpen() const = 0;
  // Put the cursor before the first record / after the last; no fetch, no error.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  // Reports an error that may not leave the call it happened in (an open that form loading
  // started); the base hands it to HandleApplicationException.
  virtual void InternalHandleException(const std::exception& e);
  // InternalInitRecord: for the new record's buffer in Insert and Append, before the
  // bookmark flag is set; empties the record's own data. ClearCalcFields: then, and before
  // OnCalcFields; zeroes the calculated-field area. Neither touches the record info.
  virtual void InternalInitRecord(TRecordBuffer buffer);
  virtual void ClearCalcFields(TRecordBuffer buffer);
  // The number of records (-1: unknown); asked at any time while active, so cheap.
  virtual int GetRecordCount() const { return -1; }
  // The active record's number from 1 (-1: none or unknown).
  virtual int GetRecNo() const { return -1; }
  // False refuses Edit, Insert and Append with "Cannot modify a read-only dataset".
  virtual bool GetCanModify() const { return true; }
  // The record info of a buffer the dataset filled: its bookmark (BookmarkSize bytes, copied
  // to or from data) and its bookmark flag. The host sets them on the new record in Insert
  // and Append (bfInserted with the bookmark of the record it goes in front of, bfBOF, bfEOF)
  // and reads the flag to put the cursor back on a buffer. No errors.
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) const;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data);
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag);
  // Puts the cursor on the record of a bookmark (GotoBookmark, then Resync); raises when the
  // record is gone.
  virtual void InternalGotoBookmark(const void* bookmark);
  // Puts the cursor on the record in buffer (flag bfCurrent or bfInserted), before the host
  // fetches next to it or posts or deletes it. Raises when the record is gone.
  virtual void InternalSetToRecord(TRecordBuffer buffer);
  // InternalAddRecord: stores buffer as a new record, at the cursor or (append) at the end.
  // InternalPost: in Post, with the cursor on the edited record (dsEdit) or where the new one
  // goes (dsInsert); stores the active buffer. InternalDelete: in Delete, with the cursor on
  // the active record; removes it and leaves the cursor on the record that takes its place
  // (the new last one at the end). The host resyncs the window after each; a raise goes
  // through OnPostError / OnDeleteError and leaves the state as it was. Where the base gives
  // a body (these and the record-info calls above), it does nothing.
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append);
  virtual void InternalDelete();
  virtual void InternalPost();
  // The dataset's part of BulkRecords, asked once the host's conditions hold: a reader whose
  // values are exactly those a walk would read, or null (the base: always null).
  virtual std::unique_ptr<TBulkRecords> InternalBulkRecords(
      const std::vector<const TField*>& /*fields*/, int /*countFieldsUpTo*/) {
    return nullptr;
  }
  // Hooks at the start of an edit, an insert or append (after the new buffer is set up) and
  // a cancel (with the cursor on the active record, before the host resyncs).
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}

  // --- What the base offers its subclasses ----------------------------------------------------
  // The active record's buffer (nullptr when none is buffered).
  TRecordBuffer ActiveBuffer() const;
  TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
  int CalcFieldsSize() const { return FCalcFieldsSize; }
  int BookmarkSize() const { return FBookmarkSize; }
  void SetBookmarkSize(int size) { FBookmarkSize = size; }
  // True during an open when the dataset had no persistent fields.
  bool DefaultFields() const { return FDefaultFields; }
  void CreateFields();
  void DestroyFields();
  void BindFields(bool binding);
  // Computes the calculated fields of buffer (state dsCalcFields, OnCalcFields).
  void GetCalcFields(TRecordBuffer buffer);
  TDataSetState SetTempState(TDataSetState state);
  void RestoreState(TDataSetState state);
  void SetState(TDataSetState state);
  void DataEvent(TDataEvent event, const void* info = nullptr);
  void DoBeforeScroll() { Fire(BeforeScroll); }
  void DoAfterScroll() { Fire(AfterScroll); }
  // Closes the dataset as destruction does: no BeforeClose/AfterClose; a failure goes to the
  // application's exception handler. A concrete dataset's destructor calls it, while its own
  // overrides still exist.
  void CloseOnDestroy() noexcept;
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }

 private:
  friend class TFieldDefs;
  friend class TDataSource;
  friend class TDataLink;

  // Field definitions wanted: from the open cursor, or by opening it for information only.
  void InitFieldDefs();
  void OpenCursor();
  void CloseCursor();
  // The close sequence after a failed open or information query, which runs it too.
  void CloseCursorAfterFailure() noexcept;
  void AllocateBuffers();
  void FreeBuffers();
  void ClearBuffers();
  void SetCurrentRecord(int index);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  // First (the window filled from the first record on) or Last (up to the last).
  void RefillFromEnd(bool last);
  void ActivateBuffers();
  void CursorPosChanged() { FCurrentRecord = -1; }
  void UpdateCursorPos();
  void SetBufferCount(int count);
  void UpdateBufferCount();
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& onError);
  void DoInternalPost();
  void DoInternalDelete();
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  void NotifyLinks(TDataEvent event, const void* info);
  TRecordBuffer Buffer(int i) const { return FBuffers[static_cast<std::size_t>(i)]; }

  TDataSetState FState = dsInactive;
  TFields FFields;
  TFieldDefs FFieldDefs{*this};
  std::vector<TDataSource*> FDataSources;

  std::vector<TRecordBuffer> FBuffers;  // FBufferCount + 1 while active
  int FBufferCount = 1;
  int FRecordCount = 0;
  int FActiveRecord = 0;
  int FCurrentRecord = -1;
  bool FBOF = true;
  bool FEOF = true;
  TRecordBuffer FCalcBuffer = nullptr;
  int FCalcFieldsSize = 0;
  int FBookmarkSize = 0;
  bool FDefaultFields = false;
  bool FModified = false;
  bool FAutoCalcFields = true;
  bool FFiltered = false;
  int FDisableCount = 0;
  int FTempStateDepth = 0;            // while above 0 no data link is told anything
  std::vector<bool> FSavedModified;   // the record-changed mark of each outer state
  bool FPendingChange = false;        // an event while controls were disabled
  bool FPendingActiveChange = false;  // the dataset opened or closed meanwhile
  bool FDestroying = false;
};
