// Byte searches over SQL texts, 16 bytes at a time where the target has SSE2.
//
// A byte written twice in a row, such as the "__" that opens a dependency call: in SQL a
// single '_' comes every few bytes (column_1, order_id), so a search that stops at each
// one, as a search for its first byte does, spends its time stopping.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/simd.h"

namespace base {

// The first offset at or after `from` where `text` holds `byte` followed by `byte`, or
// std::string_view::npos.
inline size_t find_doubled(std::string_view text, size_t from, char byte) {
  if (text.size() < 2 || from > text.size() - 2) return std::string_view::npos;
  const char* const data = text.data();
  const size_t last = text.size() - 2;  // the last offset a pair can start at
  size_t at = from;
#if BASE_SSE2
  // Each lane compares a byte and the one after it, so a pair shows as one bit.
  const __m128i wanted = _mm_set1_epi8(byte);
  while (last - at >= 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    const int mask = _mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, wanted), _mm_cmpeq_epi8(next, wanted)));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    at += 16;
  }
#endif
  // Two bytes a step: where the second byte of the step is not `byte`, no pair starts at
  // either of them.
  for (; at < last; at += 2) {
    if (data[at + 1] != byte) continue;
    if (data[at] == byte) return at;
    if (data[at + 2] == byte) return at + 1;
  }
  if (at == last && data[at] == byte && data[at + 1] == byte) return at;
  return std::string_view::npos;
}

// The first offset at or after `from` where `text` holds `first` or `second`, or
// std::string_view::npos.
inline size_t find_either(std::string_view text, size_t from, char first, char second) {
  const char* const data = text.data();
  const size_t size = text.size();
  size_t at = from;
#if BASE_SSE2
  const __m128i first_wanted = _mm_set1_epi8(first);
  const __m128i second_wanted = _mm_set1_epi8(second);
  while (at + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, first_wanted), _mm_cmpeq_epi8(chunk, second_wanted)));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    at += 16;
  }
#endif
  for (; at < size; ++at) {
    if (data[at] == first || data[at] == second) return at;
  }
  return std::string_view::npos;
}

}  // namespace base
