// The delimited line's split and a field value's rule, each written once: the fetch
// (TSdfDataSet's in-place split), LineToRecord, the field read and the bulk reader all call
// these, so that every path gives the same values byte for byte.
//
// The split is pure: it reads only the line and never writes, so it may run on several
// threads at once over lines that do not change meanwhile.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "platform/sysutils/ByteScan.h"

namespace delimited_line {

inline constexpr char kQuote = '"';

// The characters passed over in front of each field: codes 1 to 32.
inline bool IsSkipped(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// The first c in [p, end), or end.
inline const char* FindByte(const char* p, const char* end, char c) {
  return byte_scan::TByteSet(c).Find(p, end);
}

// The closing quote of the quoted field that opens at p: the first later quote followed by
// the end of the line, the delimiter, CR or LF; end when there is none.
inline const char* ClosingQuote(const char* p, const char* end, char delimiter) {
  for (++p;; ++p) {
    p = FindByte(p, end, kQuote);
    if (p == end) return end;
    const char* next = p + 1;
    if (next == end || *next == delimiter || *next == '\r' || *next == '\n') return p;
  }
}

}  // namespace delimited_line

// Splits one stored line into its fields and hands each value to put(fieldIndex, value), for
// the fields 0 to fieldCount - 1 that the line reaches, in order; returns how many it reached.
//
// In front of each field the characters of codes 1 to 32 are passed over; a line that ends
// there reaches no further. A field that begins with a quote runs to the first later quote
// followed by the end of the line, the delimiter, CR or LF: its value is the text between the
// two quotes (two quotes in a row stay two quotes), and whatever follows the closing quote up
// to the next delimiter is dropped; without such a quote the value is the rest of the line,
// opening quote included, and the line reaches no further. Any other field runs up to the
// next delimiter, trailing blanks included. One forward pass that never reads past the line;
// fields beyond fieldCount are not looked at.
template <typename Put>
std::size_t SplitDelimitedLine(std::string_view line, char delimiter, std::size_t fieldCount,
                               Put&& put) {
  using namespace delimited_line;
  const char* p = line.data();
  const char* const end = p + line.size();
  byte_scan::TRepeatedScan delimiters(p, end, byte_scan::TByteSet(delimiter));
  for (std::size_t f = 0; f < fieldCount; ++f) {
    while (p < end && IsSkipped(*p)) ++p;
    if (p == end) return f;
    if (*p != kQuote) {
      const char* const start = p;
      p = delimiters.Next(p);
      put(f, std::string_view(start, static_cast<std::size_t>(p - start)));
    } else {
      const char* const close = ClosingQuote(p, end, delimiter);
      if (close == end) {  // unclosed: the rest of the line, opening quote included
        put(f, std::string_view(p, static_cast<std::size_t>(end - p)));
        return f + 1;
      }
      put(f, std::string_view(p + 1, static_cast<std::size_t>(close - p - 1)));
      p = delimiters.Next(close);  // whatever follows the closing quote is dropped
    }
    if (p == end) return f + 1;
    ++p;  // past the delimiter
  }
  return fieldCount;
}

// What of a field's value its slot in the record text holds: its first width bytes. The rest
// of the slot is blanks.
inline std::string_view SlotPart(std::string_view value, std::size_t width) {
  return value.substr(0, width);
}

// The text that reading a data field gives from the bytes at its slot: at most limit of them
// (the field's Size, and no more than its slot's width), up to the first zero byte, and with
// trimSpace without its trailing blanks (code 32 only; leading blanks and a trailing TAB stay).
inline std::string_view FieldText(const char* slot, std::size_t limit, bool trimSpace) {
  std::size_t n =
      static_cast<std::size_t>(delimited_line::FindByte(slot, slot + limit, '\0') - slot);
  if (trimSpace)
    while (n > 0 && slot[n - 1] == ' ') --n;
  return std::string_view(slot, n);
}

// FieldText of a slot that lies in a text which may be read up to readEnd (a value inside
// its line): the same text, with the zero byte looked for 16 bytes at a time also in a short
// value, as the bytes after it may be read. The reader of every record's values calls it.
// REQUIRES: slot + limit <= readEnd.
inline std::string_view FieldTextWithin(const char* slot, std::size_t limit, bool trimSpace,
                                        const char* readEnd) {
  const byte_scan::TByteSet zero('\0');
  const char* p = slot;
  const char* const stop = slot + limit;
  for (; p < stop && readEnd - p >= 16; p += 16) {
    unsigned mask = zero.Mask16(p);
    if (stop - p < 16) mask |= 1u << (stop - p);  // the limit counts as the end
    if (mask) {
      p += std::countr_zero(mask);
      break;
    }
  }
  if (p > stop) p = stop;
  while (p < stop && *p != '\0') ++p;
  std::size_t n = static_cast<std::size_t>(p - slot);
  if (trimSpace)
    while (n > 0 && slot[n - 1] == ' ') --n;
  return std::string_view(slot, n);
}
