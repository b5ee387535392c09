// The matcher's unit of text: one Unicode character, or one byte that starts no valid
// UTF-8 sequence (so any byte string can be matched, and `?` eats one such byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace glob {

using Unit = uint32_t;

// Units at and above this value stand for a single invalid byte (base + byte).
inline constexpr Unit kInvalidByteBase = 0x110000;
inline constexpr Unit kSlash = '/';

struct DecodedUnit {
  Unit unit;
  size_t length;
};

inline bool is_invalid_byte_unit(Unit unit) { return unit >= kInvalidByteBase; }

// Decodes the unit that starts at `offset` (< text.size()). Only well-formed UTF-8 makes
// a character, so re-encoding a unit gives back exactly the bytes it came from.
inline DecodedUnit decode_multibyte_unit(std::string_view text, size_t offset) {
  const base::Utf8Char c = base::decode_utf8(text, offset);
  if (!c.valid) return {kInvalidByteBase + static_cast<unsigned char>(text[offset]), 1};
  return {c.value, c.length};
}

inline DecodedUnit decode_unit(std::string_view text, size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return {lead, 1};
  return decode_multibyte_unit(text, offset);
}

// Appends the bytes a unit was decoded from.
inline void append_unit_bytes(std::string& out, Unit unit) {
  if (is_invalid_byte_unit(unit)) {
    out.push_back(static_cast<char>(unit - kInvalidByteBase));
  } else {
    base::append_utf8(out, unit);
  }
}

}  // namespace glob
