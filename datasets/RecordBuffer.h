// The record buffer of a text dataset, and the bookkeeping that travels with it.
//
// Layout of one buffer, from the pointer the dataset hands the host:
//
//   0                    RecordLength bytes of record text: the fields side by side
//   RecordLength         the terminator, always zero (kTerminatorSize byte)
//   RecordLength + 1     the calculated-field area, CalcFieldsSize bytes
//   RecordInfoOffset     the record info (TRecordInfo): record id, then the bookmark flag
//
// In front of that pointer lies a hidden header (TBufferMeta) that says what is known of the
// record text's bytes. It lets a fetch touch only what changed instead of the whole record
// text: a list whose longest line is 5,000 bytes has 21 slots of 5,000 bytes each, yet a fetch
// writes little more than the line's own bytes.
//
// The rule every writer of record-text bytes keeps: after the write the header describes the
// bytes again. TextEnd is the first zero byte (RecordLength when none); under kZeroTail every
// byte from DirtyEnd to RecordLength is zero; under kSlotted there is no zero byte before
// RecordLength and slot i is blank after its first Used()[i] bytes. A writer that cannot say
// which holds sets kUnknown (and TextEnd), which makes the next fetch write the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/db/DbTypes.h"

// The record text's width when the field definitions give none (an empty file, a Schema of
// blank entries only), and the default width of a field in an empty file.
inline constexpr int kDefaultRecordLength = 250;

// The zero byte that ends the record text at the latest.
inline constexpr std::size_t kTerminatorSize = 1;

// The record info at RecordInfoOffset: the record id (signed 32-bit), which is also the
// record's bookmark, then one byte of bookmark flag. Read and written unaligned.
struct TRecordInfo {
  static constexpr std::size_t kIdSize = sizeof(std::int32_t);  // == the dataset's BookmarkSize
  static constexpr std::size_t kFlagOffset = kIdSize;
  static constexpr std::size_t kSize = kFlagOffset + 1;

  static std::int32_t Id(const char* info) {
    std::int32_t id;
    std::memcpy(&id, info, kIdSize);
    return id;
  }
  static void SetId(char* info, std::int32_t id) { std::memcpy(info, &id, kIdSize); }
  static TBookmarkFlag Flag(const char* info) {
    return static_cast<TBookmarkFlag>(info[kFlagOffset]);
  }
  static void SetFlag(char* info, TBookmarkFlag flag) {
    info[kFlagOffset] = static_cast<char>(flag);
  }
};

struct TBufferMeta {
  enum TLayout : std::uint8_t {
    kUnknown,   // nothing known beyond TextEnd
    kZeroTail,  // bytes from DirtyEnd to the end of the record text are zero
    kSlotted,   // no zero byte in the text; slot i is blank after its first Used[i] bytes
  };
  std::size_t TextEnd;   // first zero byte of the record text (its length when none)
  std::size_t DirtyEnd;  // kZeroTail only
  TLayout Layout;

  // kSlotted only: one count per field definition, stored right after this header.
  std::uint32_t* Used() { return reinterpret_cast<std::uint32_t*>(this + 1); }
  const std::uint32_t* Used() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }

  // Bytes the header takes in front of a buffer for fieldCount slots (16-byte aligned).
  static std::size_t HeaderSize(std::size_t fieldCount) {
    const std::size_t bytes = sizeof(TBufferMeta) + sizeof(std::uint32_t) * fieldCount;
    return (bytes + 15) & ~std::size_t{15};
  }
};
