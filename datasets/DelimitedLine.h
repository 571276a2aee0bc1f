// The delimited line's split and a field value's rule, each written once: the fetch
// (TSdfDataSet's in-place split), LineToRecord, the field read and the bulk reader all call
// these, so that every path gives the same values byte for byte.
//
// The split is pure: it reads only the line and never writes, so it may run on several
// threads at once over lines that do not change meanwhile.
#pragma once

#include <cstddef>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace delimited_line {

inline constexpr char kQuote = '"';

// The characters passed over in front of each field: codes 1 to 32.
inline bool IsSkipped(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// The first c in [p, end), or end. Most values are a few bytes long, so this looks at 16 bytes
// at a time inline rather than paying a library call per field.
inline const char* FindByte(const char* p, const char* end, char c) {
#ifdef __SSE2__
  const __m128i needle = _mm_set1_epi8(c);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle));
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != c) ++p;
  return p;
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

// Finds one byte in a line again and again, further on each time: a line of many short fields
// is compared 16 bytes at a time once, not once per field.
class TByteScan {
 public:
  TByteScan(const char* begin, const char* end, char c) : FBegin(begin), FEnd(end), FByte(c) {}

  // The first c at or after p, or the line's end. REQUIRES: p does not go back.
  const char* Next(const char* p) {
    while (p < FEnd) {
      if (FWindow && p >= FWindow && p < FWindow + 16) {
        const unsigned rest = FMask >> (p - FWindow);
        if (rest) return p + __builtin_ctz(rest);
        p = FWindow + 16;
        continue;
      }
#ifdef __SSE2__
      // The next 16 bytes; near the end of a line of 16 or more, its last 16.
      const char* window = FEnd - p >= 16 ? p : FEnd - FBegin >= 16 ? FEnd - 16 : nullptr;
      if (window) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
        FMask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(FByte))));
        FWindow = window;
        continue;
      }
#endif
      while (p < FEnd && *p != FByte) ++p;
      return p;
    }
    return FEnd;
  }

 private:
  const char* const FBegin;
  const char* const FEnd;
  const char FByte;
  const char* FWindow = nullptr;  // the 16 bytes that FMask describes, bit i for byte i
  unsigned FMask = 0;
};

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
  TByteScan delimiters(p, end, delimiter);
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
