// The matcher's unit of text: one Unicode character, or one byte that starts no valid
// UTF-8 sequence (so any byte string can be matched, and `?` eats one such byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glob {

using Unit = uint32_t;

// Units at and above this value stand for a single invalid byte (base + byte).
inline constexpr Unit kInvalidByteBase = 0x110000;
inline constexpr Unit kSlash = '/';

struct DecodedUnit {
  Unit unit;
  size_t length;
};

// Decodes the unit that starts at `offset` (< text.size()). Only shortest forms of scalar
// values are accepted, so re-encoding a unit gives back exactly the bytes it came from.
DecodedUnit decode_multibyte_unit(std::string_view text, size_t offset);

inline DecodedUnit decode_unit(std::string_view text, size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return {lead, 1};
  return decode_multibyte_unit(text, offset);
}

// Appends the bytes a unit was decoded from.
void append_unit_bytes(std::string& out, Unit unit);

inline bool is_invalid_byte_unit(Unit unit) { return unit >= kInvalidByteBase; }

}  // namespace glob
