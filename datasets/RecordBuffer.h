// Bookkeeping that travels with every record buffer of a text dataset, kept in a hidden
// header in front of the bytes the dataset lays out (record text, terminator, calculated
// fields, record info). It lets a fetch touch only what changed instead of the whole record
// text: a list whose longest line is 5,000 bytes has 21 slots of 5,000 bytes each, yet a
// fetch writes little more than the line's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>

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
