// TFixedFormatDataSet: field writes, post, add and delete, and the operations on all lines.
#include <algorithm>
#include <cstring>

#include "datasets/FixedFormatDataSet.h"
#include "platform/sysutils/StrUtils.h"

void TFixedFormatDataSet::SetFieldData(TField& field, const char* value) {
  const TDataSetState state = State();
  switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
      break;
    default:
      DatabaseError("Dataset not in edit or insert mode", this);
  }
  TRecordBuffer buffer = ActiveRecordBuffer();
  // States without a buffer of their own take no writes.
  if (!buffer) DatabaseError("Dataset not in edit or insert mode", this);
  const char* text = value ? value : "";  // a null assignment writes the empty text

  if (field.FieldNo() <= 0) {
    char* slot = buffer + RecordLength + kTerminatorSize + field.Offset();
    const std::size_t size = static_cast<std::size_t>(std::max(field.Size(), 0));
    const std::size_t n = ::strnlen(text, size);
    std::memcpy(slot, text, n);
    if (n < size) slot[n] = '\0';
  } else {
    if (state == dsCalcFields) DatabaseError("Dataset not in edit or insert mode", this);
    if (field.ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseError(Format("Field '%s' cannot be modified", field.DisplayName().c_str()));
    field.Validate(value);
    if (field.FieldKind() != fkInternalCalc) {
      const std::size_t start = FieldPosition(field.FieldNo());
      const std::size_t width = FieldWidth(field.FieldNo());
      const std::size_t end = start + width;
      TBufferMeta& meta = Meta(buffer);
      const std::size_t fillStart = std::min(start, meta.TextEnd);
      std::memset(buffer + fillStart, ' ', end - fillStart);
      const std::size_t n =
          ::strnlen(text, std::min(width, static_cast<std::size_t>(std::max(field.Size(), 0))));
      std::memcpy(buffer + start, text, n);
      if (meta.TextEnd < end) {
        buffer[end] = '\0';  // the record text now runs to the end of this slot
        meta.TextEnd = end;
      }
      if (meta.Layout == TBufferMeta::kSlotted)
        meta.Used()[field.FieldNo() - 1] = static_cast<std::uint32_t>(n);
      else if (meta.Layout == TBufferMeta::kZeroTail)
        meta.DirtyEnd = std::max(meta.DirtyEnd, end);
    }
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, &field);
}

void TFixedFormatDataSet::InternalPost() {
  LinesModified_ = true;
  if (State() == dsEdit)
    RecordLines.Put(CurrentIndex, RecordToLine(ActiveBuffer()));
  else
    InternalAddRecord(ActiveBuffer(), false);
}

void TFixedFormatDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  LinesModified_ = true;
  ++LastRecordId;
  if (append) InternalLast();
  const std::string line = RecordToLine(buffer);
  if (CurrentIndex < 0)
    RecordLines.Add(line, LastRecordId);
  else
    RecordLines.Insert(CurrentIndex, line, LastRecordId);
}

void TFixedFormatDataSet::InternalDelete() {
  LinesModified_ = true;
  RecordLines.Delete(CurrentIndex);
  if (CurrentIndex >= RecordLines.Count()) --CurrentIndex;
}

void TFixedFormatDataSet::RemoveBlankRecords() {
  // Last to first, each through InternalDelete, so that the cursor and LinesModified follow.
  for (int i = RecordLines.Count() - 1; i >= 0; --i) {
    if (!TrimView(RecordLines.Get(i)).empty()) continue;
    CurrentIndex = i;
    InternalDelete();
  }
}

void TFixedFormatDataSet::RewriteAndSave() {
  // Closed, there are no lines in memory, and writing would empty the file.
  CheckActive();
  for (int i = RecordLines.Count() - 1; i >= 0; --i) {
    const std::string text = LineToRecord(RecordLines.Get(i));
    RecordLines.Put(i, RecordToLine(text.c_str()));
  }
  WriteLines(FFileName);
}

void TFixedFormatDataSet::SaveToNewFile(const std::string& fileName) {
  WriteLines(fileName);
  FFileName = fileName;
  LinesModified_ = false;
  FTextEndedAtNul = false;  // the new file holds every line
  FNulEnd = {};
}
