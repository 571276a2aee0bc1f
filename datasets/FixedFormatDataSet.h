// TFixedFormatDataSet: a record set over a text file, one line per record, all fields text,
// each field as wide as its definition and laid side by side in the record text.
//
// At open the whole file is read into memory as lines, each with a record id (its 1-based
// line number; an added line gets the highest id issued so far + 1). A line becomes record
// text only when its record is fetched. At close the lines are written back when they were
// changed and the dataset is not ReadOnly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/RecordBuffer.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"

class TFixedFormatDataSet : public TDataSet {
 public:
  TFixedFormatDataSet();
  ~TFixedFormatDataSet() override;

  // The widest record buffer an open allocates. Every field is as wide as the longest line, so
  // one long line multiplies by the field count (a 100 MB line in a 21-column list asks for
  // 2.1 GB a buffer, and the grid holds a buffer per row); such a file fails the open with
  // "Cannot allocate a record buffer of N bytes: the record is too wide" instead.
  static constexpr std::size_t kMaxRecordBufferSize = std::size_t{64} << 20;

  // Published properties. Every setter first runs CheckInactive (so it raises "Cannot
  // perform this operation on an open dataset" on an open dataset), then stores the value.
  bool FileMustExist() const { return FFileMustExist; }
  void SetFileMustExist(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);
  // Field layout: one entry per field, "Name" or "Name=Width".
  const TStringList& Schema() const { return FSchema; }
  void SetSchema(const TStringList& value);
  bool TrimSpace() const { return FTrimSpace; }
  void SetTrimSpace(bool value);

  // Whether the lines differ from the file (set by post, delete and add).
  bool LinesModified() const { return LinesModified_; }

  // Removes every blank line (nothing left after trimming codes 0 to 32) through
  // InternalDelete, from the last line to the first.
  virtual void RemoveBlankRecords();
  // Passes every line through both line conversions, then writes the lines to FileName.
  // Raises "Cannot perform this operation on a closed dataset" when closed, and the
  // cut-text error below.
  virtual void RewriteAndSave();
  // Writes the lines unconverted to fileName, which becomes FileName; clears LinesModified.
  // Raises the cut-text error below when fileName is the file the lines were loaded from.
  virtual void SaveToNewFile(const std::string& fileName);

  // Loading stops at the first NUL byte of the file, so the lines of such a file lack what
  // followed it. Writing them back over that file (at close, RewriteAndSave, SaveToNewFile to
  // it under any name) would silently cut it, so it is refused with EFCreateError
  // "Cannot create file \"%s\". The file holds a NUL byte; writing it back would drop
  // everything from that byte on" (the full path of the name given) and the file stays
  // exactly as it was. At close the dataset is closed all the same and the edits are dropped.
  // SaveToNewFile to another file writes them, and the lines then belong to that file.
  // True from an open of such a file until then.
  bool TextEndedAtNul() const { return FTextEndedAtNul; }
  // Where that NUL stands in the file (TStringList::NulEnd): its line and the bytes after it,
  // which were not read. All 0 when the text did not end at a NUL.
  TStringList::TNulEnd NulEnd() const { return FNulEnd; }

  // When set, the open also takes the size and SHA-256 of the file's bytes as it reads them
  // (TStringList::SetDigestLoads), for a caller that records what the file held; off, the open
  // costs nothing more. FileBytes and FileSha256 are the last open's: -1 and "" without it.
  void SetDigestFile(bool value) { RecordLines.SetDigestLoads(value); }
  std::int64_t FileBytes() const { return RecordLines.LoadedBytes(); }
  const std::string& FileSha256() const { return RecordLines.LoadedSha256(); }

  bool GetFieldData(const TField& field, char* dest) const override;
  void SetFieldData(TField& field, const char* value) override;
  void SetRecNo(int value) override;
  bool BookmarkValid(const TBookmark& bookmark) const override;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
  // Walks the records from First with Next (scroll events, data links and the filter as in any
  // move) to the first whose key fields match; returns true and stays there. Otherwise moves
  // back to the record number it started on and returns false. Texts are compared trimmed;
  // keyValues is one value for every key field or an array with one element per key field.
  // Raises "Field '%s' not found", EVariantError, or a pending post's error, without moving
  // back. With no lines or blank keyFields: false, without moving.
  bool Locate(const std::string& keyFields, const TVariant& keyValues,
              TLocateOptions options) override;

 protected:
  // Record text of a stored line (fixed width: the line itself).
  virtual std::string LineToRecord(std::string_view line) const;
  // Stored line of a record text that ends at its first zero byte (fixed width: the text up to
  // that byte, at most RecordLength characters).
  virtual std::string RecordToLine(const char* recordText) const;
  // The fetch's conversion: writes the record text of line into the buffer's first
  // RecordLength bytes, as LineToRecord makes it. The default copies LineToRecord's result;
  // TSdfDataSet splits in place, and only for itself: a subclass gets the default.
  virtual void LineToBuffer(std::string_view line, TRecordBuffer buffer);

  // Overrides of TDataSet (contracts in platform/db/DataSet.h).
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  // Builds the definitions from Schema and the longest line. Refused on an active dataset with
  // "Cannot perform this operation on an open dataset" (named): its buffers are laid out for
  // the definitions of the open.
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() const override { return RecordLength > 0; }
  void InternalFirst() override { CurrentIndex = -1; }
  void InternalLast() override { CurrentIndex = RecordLines.Count(); }
  void InternalHandleException(const std::exception& e) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  int GetRecordCount() const override { return RecordLines.Count(); }
  int GetRecNo() const override;
  bool GetCanModify() const override { return !FReadOnly; }
  void GetBookmarkData(TRecordBuffer buffer, void* data) const override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalPost() override;

  // The cursor step, line conversion and filter loop of GetRecord.
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode);
  // The buffer that field access uses in the current state, or nullptr.
  TRecordBuffer ActiveRecordBuffer() const;
  // Fills list with one "name=width" entry per field.
  void BuildFieldList(TStringList& list, int defaultWidth) const;
  // Deletes the blank entries (nothing left after trimming codes 0 to 32) of list.
  static void RemoveBlankLines(TStringList& list);
  // Raises "Cannot perform this operation on an open dataset" (named) when active.
  void CheckLayoutUnchanged() const;
  // Offset in the record text of field number fieldNo (1-based).
  std::size_t FieldPosition(int fieldNo) const;

  // State shared with TSdfDataSet.
  TStringList RecordLines;  // the file's lines; each line's value is its record id
  int CurrentIndex = -1;    // -1 before the first line, Count() after the last
  std::size_t RecordLength = 0;
  std::int32_t LastRecordId = 0;
  std::size_t RecordInfoOffset = 0;
  std::size_t RecordBufferSize = 0;
  bool LinesModified_ = false;
  TRecordBuffer FilterBuffer = nullptr;

  // The widths and record-text offsets of the field definitions, in order, as of the last
  // definition building.
  std::vector<std::size_t> FieldWidths;
  std::vector<std::size_t> FieldStarts;
  // The hidden bookkeeping of a buffer (see RecordBuffer.h).
  TBufferMeta& Meta(TRecordBuffer buffer) const {
    return *reinterpret_cast<TBufferMeta*>(buffer - FMetaSize);
  }

 private:
  bool FilterRecord(TRecordBuffer buffer, int number);
  // Whether key field index (named fieldName) of the current record matches its key value.
  bool MatchKeyField(const std::string& fieldName, int index, TLocateOptions options,
                     const TVariant& keyValues) const;
  // Writes RecordLines to fileName; raises the cut-text error for the file they came from.
  void WriteLines(const std::string& fileName) const;
  std::size_t FieldWidth(int fieldNo) const;

  bool FFileMustExist = true;
  bool FReadOnly = false;
  std::string FFileName;
  TStringList FSchema;
  bool FTrimSpace = true;
  bool FLoaded = false;          // RecordLines came from an open (not from an information query)
  bool FTextEndedAtNul = false;  // see TextEndedAtNul()
  TStringList::TNulEnd FNulEnd;  // see NulEnd()
  std::size_t FMetaSize = 0;     // hidden header in front of each buffer allocated in this open
};
