// Finding a few given bytes in a block, 16 bytes at a time: the one place where the text
// scans (the line index, the delimited split, the field read) use vector instructions. Each
// vector step has its plain loop beside it, which gives the same answer byte for byte and is
// what a machine without SSE2 runs; the test holds the two against each other.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace byte_scan {

// Which of 16 bytes are one of N given bytes, as a mask: bit i for byte i.
template <std::size_t N>
class TByteSet {
 public:
  template <typename... C>
  explicit TByteSet(C... bytes) : FBytes{static_cast<char>(bytes)...} {
    static_assert(sizeof...(C) == N && N > 0);
#ifdef __SSE2__
    for (std::size_t k = 0; k < N; ++k) FVectors[k] = _mm_set1_epi8(FBytes[k]);
#endif
  }

  bool Holds(char c) const {
    for (const char b : FBytes)
      if (c == b) return true;
    return false;
  }

  // The mask of the 16 bytes at p, by the fastest way the build has.
  unsigned Mask16(const char* p) const {
#ifdef __SSE2__
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i match = _mm_cmpeq_epi8(bytes, FVectors[0]);
    for (std::size_t k = 1; k < N; ++k)
      match = _mm_or_si128(match, _mm_cmpeq_epi8(bytes, FVectors[k]));
    return static_cast<unsigned>(_mm_movemask_epi8(match));
#else
    return Mask16Plain(p);
#endif
  }

  // The same mask, byte by byte.
  unsigned Mask16Plain(const char* p) const {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i) mask |= static_cast<unsigned>(Holds(p[i])) << i;
    return mask;
  }

  // The first of the bytes in [p, end), or end. Most values are a few bytes long, so this is
  // inline rather than a library call per field.
  const char* Find(const char* p, const char* end) const {
    for (; end - p >= 16; p += 16)
      if (const unsigned mask = Mask16(p)) return p + std::countr_zero(mask);
    while (p < end && !Holds(*p)) ++p;
    return p;
  }

  // How many of [p, end)'s bytes are one of the bytes.
  std::size_t Count(const char* p, const char* end) const {
    std::size_t count = 0;
    for (; end - p >= 16; p += 16) count += static_cast<std::size_t>(std::popcount(Mask16(p)));
    for (; p < end; ++p) count += Holds(*p);
    return count;
  }

  // Calls at(offset) for every one of the bytes in [base, base + size), in order, as long as
  // it returns true.
  template <typename At>
  void ForEach(const char* base, std::size_t size, At&& at) const {
    std::size_t i = 0;
    for (; size - i >= 16; i += 16)
      for (unsigned mask = Mask16(base + i); mask; mask &= mask - 1)
        if (!at(i + static_cast<std::size_t>(std::countr_zero(mask)))) return;
    for (; i < size; ++i)
      if (Holds(base[i]) && !at(i)) return;
  }

 private:
  std::array<char, N> FBytes;
#ifdef __SSE2__
  __m128i FVectors[N];
#endif
};

template <typename... C>
TByteSet(C...) -> TByteSet<sizeof...(C)>;

// Finds one byte set in a line again and again, further on each time: a line of many short
// fields is compared 16 bytes at a time once, not once per field.
template <std::size_t N>
class TRepeatedScan {
 public:
  TRepeatedScan(const char* begin, const char* end, const TByteSet<N>& bytes)
      : FBegin(begin), FEnd(end), FBytes(bytes) {}

  // The first of the bytes at or after p, or the line's end. REQUIRES: p does not go back.
  const char* Next(const char* p) {
    while (p < FEnd) {
      if (FWindow && p >= FWindow && p < FWindow + 16) {
        const unsigned rest = FMask >> (p - FWindow);
        if (rest) return p + std::countr_zero(rest);
        p = FWindow + 16;
        continue;
      }
      // The next 16 bytes; near the end of a line of 16 or more, its last 16.
      const char* window = FEnd - p >= 16 ? p : FEnd - FBegin >= 16 ? FEnd - 16 : nullptr;
      if (!window) break;
      FMask = FBytes.Mask16(window);
      FWindow = window;
    }
    while (p < FEnd && !FBytes.Holds(*p)) ++p;
    return p;
  }

 private:
  const char* const FBegin;
  const char* const FEnd;
  const TByteSet<N> FBytes;
  const char* FWindow = nullptr;  // the 16 bytes that FMask describes, bit i for byte i
  unsigned FMask = 0;
};

// What StorePadded16 does, by two library calls.
inline void StorePadded16Plain(char* to, const char* from, std::size_t n) {
  std::memcpy(to, from, n);
  std::memset(to + n, ' ', 16 - n);
}

// Writes the first n bytes at from into the 16 at to and blanks after them, in one step.
// REQUIRES: n < 16, and 16 bytes may be read at from and written at to.
inline void StorePadded16(char* to, const char* from, std::size_t n) {
#ifdef __SSE2__
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), lanes);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i blanks = _mm_set1_epi8(' ');
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, blanks)));
#else
  StorePadded16Plain(to, from, n);
#endif
}

}  // namespace byte_scan
