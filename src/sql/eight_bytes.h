// Eight bytes of text in one 64-bit word, tested or compared at once. Byte i of the text
// is bits 8i to 8i+7 on every machine, so that the first byte is the lowest one and words
// built at compile time agree with those loaded at run time.
//
//   uint64_t bytes = load_bytes<8>(at);
//   uint64_t digits = bytes_in_range(bytes & ~kHighBits, '0', '9');  // a high bit per digit
//   size_t first_other = first_nonzero_byte(~digits & kHighBits);    // must not be 0
//
// The tests mark a byte by its high bit and read the low seven bits of each byte, for
// ASCII bounds: mask the high bits away first (UTF-8 bytes must not pass for ASCII).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sql {

inline constexpr uint64_t kEachByte = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = 0x80 * kEachByte;

// kCount bytes from `at` (1 to 8), the rest zero.
template <size_t kCount>
constexpr uint64_t load_bytes(const char* at) {
  static_assert(kCount >= 1 && kCount <= 8);
  uint64_t value = 0;
  if consteval {
    for (size_t i = 0; i < kCount; ++i) value |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  } else {
    std::memcpy(&value, at, kCount);
    if constexpr (std::endian::native == std::endian::big) value = std::byteswap(value);
  }
  return value;
}

// The index of the first byte that is not zero (a marked one, say); `bytes` must not be 0.
constexpr size_t first_nonzero_byte(uint64_t bytes) { return static_cast<size_t>(std::countr_zero(bytes)) / 8; }

// The high bit of each byte of `seven_bits` (high bits clear) that lies in [low, high].
constexpr uint64_t bytes_in_range(uint64_t seven_bits, unsigned char low, unsigned char high) {
  const uint64_t from_low = seven_bits + (0x80 - low) * kEachByte;       // high bit: low or above
  const uint64_t past_high = seven_bits + (0x7F - high) * kEachByte;     // high bit: above high
  return from_low & ~past_high & kHighBits;
}

// The high bit of each byte of `seven_bits` (high bits clear) that equals `c`.
constexpr uint64_t bytes_equal(uint64_t seven_bits, unsigned char c) {
  return ~((seven_bits ^ (c * kEachByte)) + 0x7F * kEachByte) & kHighBits;
}

}  // namespace sql
