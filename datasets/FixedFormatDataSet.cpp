// TFixedFormatDataSet: properties, the line store, open and close, field definitions,
// record buffers, fetching and field reads.
#include "datasets/FixedFormatDataSet.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "datasets/DelimitedLine.h"
#include "platform/classes/FileStream.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/sysutils/StrUtils.h"

TFixedFormatDataSet::TFixedFormatDataSet() = default;

TFixedFormatDataSet::~TFixedFormatDataSet() { CloseOnDestroy(); }

void TFixedFormatDataSet::SetFileMustExist(bool value) { SetWhileInactive(FFileMustExist, value); }

void TFixedFormatDataSet::SetReadOnly(bool value) { SetWhileInactive(FReadOnly, value); }

void TFixedFormatDataSet::SetFileName(const std::string& value) {
  SetWhileInactive(FFileName, value);
}

void TFixedFormatDataSet::SetSchema(const TStringList& value) { SetWhileInactive(FSchema, value); }

void TFixedFormatDataSet::SetTrimSpace(bool value) { SetWhileInactive(FTrimSpace, value); }

// --- Open and close --------------------------------------------------------------------------

void TFixedFormatDataSet::InternalOpen() {
  CurrentIndex = -1;
  LinesModified_ = false;
  if (!FFileMustExist && !FileExists(FFileName)) {
    if (const int err = CreateFileIfAbsent(FFileName))
      throw EFCreateError(Format("Cannot create file \"%s\". %s", ExpandFileName(FFileName).c_str(),
                                 SysErrorMessage(err).c_str()));
  }
  FTextEndedAtNul = RecordLines.LoadFromFile(FFileName);
  FNulEnd = RecordLines.NulEnd();
  FLoaded = true;
  // The cursor is open (IsCursorOpen: RecordLength above 0) before the definitions are built,
  // so that the update builds them from the lines just loaded instead of opening the cursor
  // for information only. The building sets RecordLength to the sum of the widths; a sum of
  // 0 (no definition, or only empty ones) would close the cursor again, so the default width
  // stands in for it.
  RecordLength = kDefaultRecordLength;
  FieldDefs().SetUpdated(false);
  FieldDefs().Update();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  if (RecordLength == 0) RecordLength = kDefaultRecordLength;
  SetBookmarkSize(static_cast<int>(TRecordInfo::kIdSize));
  RecordInfoOffset = RecordLength + kTerminatorSize + static_cast<std::size_t>(CalcFieldsSize());
  RecordBufferSize = RecordInfoOffset + TRecordInfo::kSize;
  LastRecordId = RecordLines.Count();
  FMetaSize = TBufferMeta::HeaderSize(FieldWidths.size());
}

void TFixedFormatDataSet::InternalClose() {
  // Only lines that an open loaded are written back: an information query has none.
  const bool writeBack = !FReadOnly && LinesModified_ && FLoaded;
  FLoaded = false;
  // A failed write-back still ends the close: the lines that were not written are dropped (the
  // next open reads the file afresh), and fields made for this open must not outlive it.
  const auto finish = [this] {
    RecordLines.Clear();
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    CurrentIndex = -1;
    LastRecordId = 0;
    RecordLength = 0;
  };
  try {
    if (writeBack) WriteLines(FFileName);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TFixedFormatDataSet::WriteLines(const std::string& fileName) const {
  if (FTextEndedAtNul) {
    // The file itself is what would lose bytes, whatever name reaches it.
    std::error_code ignored;
    if (fileName == FFileName || std::filesystem::equivalent(fileName, FFileName, ignored))
      throw EFCreateError(
          Format("Cannot create file \"%s\". The file holds a NUL byte; writing it back would drop "
                 "everything from that byte on",
                 ExpandFileName(fileName).c_str()));
  }
  RecordLines.SaveToFile(fileName);
}

void TFixedFormatDataSet::InternalHandleException(const std::exception& e) {
  HandleApplicationException(e);
}

// --- Field definitions -----------------------------------------------------------------------

void TFixedFormatDataSet::CheckLayoutUnchanged() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TFixedFormatDataSet::InternalInitFieldDefs() {
  CheckLayoutUnchanged();
  RecordLength = 0;
  FieldDefs().Clear();
  FieldWidths.clear();
  FieldStarts.clear();
  // Each line's id is its number, from 1.
  const std::size_t longest = RecordLines.NumberLines(1);
  const int defaultWidth = longest == 0 ? kDefaultRecordLength
                                        : static_cast<int>(std::min<std::size_t>(longest, INT_MAX));

  TStringList list;
  BuildFieldList(list, defaultWidth);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string_view entry = list.Get(i);
    const auto eq = entry.find('=');
    const std::string_view name = entry.substr(0, eq);
    const std::string_view widthText =
        eq == std::string_view::npos ? std::string_view() : entry.substr(eq + 1);
    const int width = StrToIntDef(widthText, defaultWidth);
    FieldDefs().Add(Trim(name), ftString, width);
    FieldStarts.push_back(RecordLength);
    FieldWidths.push_back(static_cast<std::size_t>(width));
    RecordLength += static_cast<std::size_t>(width);
  }
}

void TFixedFormatDataSet::BuildFieldList(TStringList& list, int defaultWidth) const {
  TStringList source;
  if (FSchema.Empty()) {
    source.Add("Line");
  } else {
    source = FSchema;
    RemoveBlankLines(source);
  }
  for (int i = 0; i < source.Count(); ++i) {
    if (!source.Names(i).empty())
      list.Add(source.Get(i));
    else
      list.Add(Format("%s=%d", source.Strings(i).c_str(), defaultWidth));
  }
}

void TFixedFormatDataSet::RemoveBlankLines(TStringList& list) {
  for (int i = list.Count() - 1; i >= 0; --i)
    if (TrimView(list.Get(i)).empty()) list.Delete(i);
}

std::size_t TFixedFormatDataSet::FieldPosition(int fieldNo) const {
  // The sum of the widths in front of the field's own, recorded as each definition was built;
  // a number past the last definition adds up those in front of the last one.
  if (fieldNo < 1 || FieldStarts.empty()) return 0;
  const auto k = std::min(static_cast<std::size_t>(fieldNo), FieldStarts.size());
  return FieldStarts[k - 1];
}

std::size_t TFixedFormatDataSet::FieldWidth(int fieldNo) const {
  return fieldNo >= 1 && fieldNo <= static_cast<int>(FieldWidths.size())
             ? FieldWidths[static_cast<std::size_t>(fieldNo - 1)]
             : 0;
}

// --- Record buffers --------------------------------------------------------------------------

TRecordBuffer TFixedFormatDataSet::AllocRecordBuffer() {
  if (RecordBufferSize == 0) return nullptr;
  void* block = RecordBufferSize <= kMaxRecordBufferSize
                    ? std::calloc(1, FMetaSize + RecordBufferSize)
                    : nullptr;
  if (!block)
    DatabaseError(Format("Cannot allocate a record buffer of %zu bytes: the record is too wide",
                         RecordBufferSize),
                  this);
  return static_cast<char*>(block) + FMetaSize;
}

void TFixedFormatDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  if (buffer) std::free(buffer - FMetaSize);
  buffer = nullptr;
}

void TFixedFormatDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer, 0, RecordLength);
  TBufferMeta& meta = Meta(buffer);
  meta.TextEnd = 0;
  meta.DirtyEnd = 0;
  meta.Layout = TBufferMeta::kZeroTail;
}

void TFixedFormatDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + RecordLength + kTerminatorSize, 0,
              static_cast<std::size_t>(CalcFieldsSize()));
}

// --- Fetching --------------------------------------------------------------------------------

TGetResult TFixedFormatDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  if (RecordLines.Empty()) return grEOF;
  const TGetResult result = FetchRecord(buffer, mode);
  if (result == grOK) {
    if (CalcFieldsSize() > 0) GetCalcFields(buffer);
    TRecordInfo::SetId(buffer + RecordInfoOffset, RecordLines.Objects(CurrentIndex));
    TRecordInfo::SetFlag(buffer + RecordInfoOffset, bfCurrent);
  } else if (result == grError && doCheck) {
    DatabaseError("No Records");
  }
  return result;
}

TGetResult TFixedFormatDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode) {
  for (;;) {
    const int count = RecordLines.Count();
    switch (mode) {
      case gmCurrent:
        if (CurrentIndex < 0 || CurrentIndex >= count) return grError;
        break;
      case gmNext:
        if (CurrentIndex >= count - 1) return grEOF;
        ++CurrentIndex;
        break;
      case gmPrior:
        if (CurrentIndex <= 0) return grBOF;
        --CurrentIndex;
        break;
    }
    LineToBuffer(RecordLines.Get(CurrentIndex), buffer);
    if (!Filtered() || FilterRecord(buffer, CurrentIndex + 1)) return grOK;
    if (mode == gmCurrent) ++CurrentIndex;
  }
}

void TFixedFormatDataSet::LineToBuffer(std::string_view line, TRecordBuffer buffer) {
  const std::string text = LineToRecord(line);
  const std::size_t copied = std::min(text.size(), RecordLength);
  std::memcpy(buffer, text.data(), copied);
  TBufferMeta& meta = Meta(buffer);
  // Zero only what an earlier record may have left behind.
  const std::size_t dirtyEnd = meta.Layout == TBufferMeta::kZeroTail ? meta.DirtyEnd : RecordLength;
  if (dirtyEnd > copied) std::memset(buffer + copied, 0, dirtyEnd - copied);
  const void* zero = std::memchr(buffer, 0, copied);
  meta.TextEnd = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer) : copied;
  meta.DirtyEnd = copied;
  meta.Layout = TBufferMeta::kZeroTail;
}

std::string TFixedFormatDataSet::LineToRecord(std::string_view line) const {
  return std::string(line);
}

std::string TFixedFormatDataSet::RecordToLine(const char* recordText) const {
  return std::string(recordText, ::strnlen(recordText, RecordLength));
}

// --- Field reads -----------------------------------------------------------------------------

TRecordBuffer TFixedFormatDataSet::ActiveRecordBuffer() const {
  switch (State()) {
    case dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
      return CalcBuffer();
    case dsFilter:
      return FilterBuffer;
    default:
      return nullptr;
  }
}

bool TFixedFormatDataSet::GetFieldData(const TField& field, char* dest) const {
  TRecordBuffer buffer = ActiveRecordBuffer();
  if (!buffer) return false;
  const char* source;
  std::size_t limit = static_cast<std::size_t>(std::max(field.Size(), 0));
  bool hasValue;
  if (field.FieldNo() > 0) {
    const std::size_t position = FieldPosition(field.FieldNo());
    source = buffer + position;
    const TBufferMeta& meta = Meta(buffer);
    hasValue = position < meta.TextEnd;
    limit = std::min(limit, FieldWidth(field.FieldNo()));
    // A split record has no zero byte and blanks after each slot's used bytes: once trimmed,
    // the value ends there at the latest, so neither the terminator search nor the blank trim
    // walks the rest of a wide slot.
    if (FTrimSpace && meta.Layout == TBufferMeta::kSlotted)
      limit = std::min<std::size_t>(limit, meta.Used()[field.FieldNo() - 1]);
  } else {
    const TDataSetState state = State();
    // A calculated value exists only once the record is accepted, so none while filtering.
    if (state != dsBrowse && state != dsEdit && state != dsInsert && state != dsCalcFields)
      return false;
    source = buffer + RecordLength + kTerminatorSize + field.Offset();
    hasValue = *source != '\0';
  }
  if (hasValue && dest) {
    const std::string_view text = FieldText(source, limit, FTrimSpace);
    std::memcpy(dest, text.data(), text.size());
    dest[text.size()] = '\0';
  }
  return hasValue;
}
