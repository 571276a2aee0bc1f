// TFixedFormatDataSet: record numbers, bookmarks and the record filter.
#include <cstring>

#include "datasets/FixedFormatDataSet.h"
#include "platform/sysutils/ScopeGuard.h"

namespace {

std::int32_t ReadId(const void* data) { return TRecordInfo::Id(static_cast<const char*>(data)); }

constexpr std::size_t kBookmarkSize = TRecordInfo::kIdSize;

}  // namespace

int TFixedFormatDataSet::GetRecNo() const {
  TRecordBuffer buffer = ActiveRecordBuffer();
  return buffer ? ReadId(buffer + RecordInfoOffset) : -1;
}

void TFixedFormatDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value < 0 || value > RecordLines.Count() || value == GetRecNo()) return;
  DoBeforeScroll();
  CurrentIndex = value - 1;
  Resync(0);
  DoAfterScroll();
}

void TFixedFormatDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) const {
  std::memcpy(data, buffer + RecordInfoOffset, kBookmarkSize);
}

void TFixedFormatDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + RecordInfoOffset, data, kBookmarkSize);
}

TBookmarkFlag TFixedFormatDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
  return TRecordInfo::Flag(buffer + RecordInfoOffset);
}

void TFixedFormatDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  TRecordInfo::SetFlag(buffer + RecordInfoOffset, flag);
}

void TFixedFormatDataSet::InternalGotoBookmark(const void* bookmark) {
  const int index = RecordLines.IndexOfObject(ReadId(bookmark));
  if (index < 0) DatabaseError("Bookmark not found");
  CurrentIndex = index;
}

void TFixedFormatDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  // During an insert the cursor stays where the last fetch left it: the new line goes there.
  if (State() == dsInsert) return;
  InternalGotoBookmark(buffer + RecordInfoOffset);
}

bool TFixedFormatDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return Active() && bookmark.size() == kBookmarkSize &&
         RecordLines.IndexOfObject(ReadId(bookmark.data())) >= 0;
}

int TFixedFormatDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  const int ia = a.size() == kBookmarkSize ? RecordLines.IndexOfObject(ReadId(a.data())) : -1;
  const int ib = b.size() == kBookmarkSize ? RecordLines.IndexOfObject(ReadId(b.data())) : -1;
  return (ia > ib) - (ia < ib);
}

bool TFixedFormatDataSet::FilterRecord(TRecordBuffer buffer, int number) {
  const TScopeGuard restore{[this, old = SetTempState(dsFilter)] { RestoreState(old); }};
  FilterBuffer = buffer;
  // While the filter looks, the id's place holds the record number (what RecNo reports).
  TRecordInfo::SetId(buffer + RecordInfoOffset, number);
  bool accept = true;
  if (OnFilterRecord) {
    try {
      OnFilterRecord(*this, accept);
    } catch (const std::exception& e) {
      // Reported, never passed on: the fetch goes on with the flag as the handler left it.
      HandleApplicationException(e);
    }
  }
  return accept;
}
