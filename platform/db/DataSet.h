// TDataSet: the record-set base. It owns the field objects, the window of record buffers that
// the attached data links look at, the dataset state and the navigation commands, and it
// drives a concrete dataset through the protected overrides below.
//
// The buffer window: BufferCount() buffers plus one spare. FRecordCount of them are filled,
// FActiveRecord is the current one, FCurrentRecord the one the dataset's own cursor stands on
// (-1 when the cursor is on none of them). Moving past the filled buffers fetches into the
// spare and rotates it in; First and Last refill the window from an end; Resync refills it
// around the cursor.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Component.h"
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
  // The field of this name, or nullptr / or EDatabaseError "Field '%s' not found" (named).
  TField* FindField(const std::string& name) const { return FFields.Find(name); }
  TField& FieldByName(const std::string& name) const;

  // Reads a field's value from the buffer the state selects into dest (at least the field's
  // DataSize() bytes; nullptr: only ask whether there is a value). Returns whether it has one.
  virtual bool GetFieldData(const TField& field, char* dest) const = 0;
  // Writes a field's value (a zero-ended text; nullptr: a null assignment).
  virtual void SetFieldData(TField& field, const char* value);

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
  // When active: in the designer or while updating, closes the dataset; otherwise raises
  // "Cannot perform this operation on an open dataset" (named).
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
  // --- Overrides a concrete dataset provides --------------------------------------------------
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalHandleException(const std::exception& e);
  virtual void InternalInitRecord(TRecordBuffer buffer);
  virtual void ClearCalcFields(TRecordBuffer buffer);
  virtual int GetRecordCount() const { return -1; }
  virtual int GetRecNo() const { return -1; }
  virtual bool GetCanModify() const { return true; }
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) const;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data);
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag);
  virtual void InternalGotoBookmark(const void* bookmark);
  virtual void InternalSetToRecord(TRecordBuffer buffer);
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append);
  virtual void InternalDelete();
  virtual void InternalPost();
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
  void AllocateBuffers();
  void FreeBuffers();
  void ClearBuffers();
  void SetCurrentRecord(int index);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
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
