/*
 * Decodes one multibyte UTF-8 sequence into a Unit and encodes a Unit back into bytes. Only
 * well-formed sequences become characters; any other lead yields one invalid-byte unit of length
 * 1, so the caller moves on by a single byte and the original bytes can be written back unchanged.
 */
#include "glob/utf8.h"

namespace glob {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The allowed range of the second byte after a given lead byte; this rules out overlong
// forms, surrogates and values above U+10FFFF.
struct SecondByteRange {
  unsigned char low;
  unsigned char high;
};

SecondByteRange second_byte_range(unsigned char lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

size_t sequence_length(unsigned char lead) {
  // 0xC0 and 0xC1 would only start overlong forms, and leads above 0xF4 exceed U+10FFFF, so they
  // give 0.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

DecodedUnit decode_multibyte_unit(std::string_view text, size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  const DecodedUnit invalid{kInvalidByteBase + lead, 1};
  const size_t length = sequence_length(lead);
  // Checking the full length first also keeps the read of the second byte inside the text.
  if (length == 0 || offset + length > text.size()) return invalid;

  const auto second = static_cast<unsigned char>(text[offset + 1]);
  const SecondByteRange range = second_byte_range(lead);
  if (second < range.low || second > range.high) return invalid;

  // The mask keeps the lead's payload bits. Example E2 82 AC: length 3, 0xE2 & 0x0F = 0x02, then
  // (0x02 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
  Unit value = lead & (0xFF >> (length + 1));
  value = (value << 6) | (second & 0x3F);
  for (size_t i = 2; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[offset + i]);
    if (!is_continuation(byte)) return invalid;
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, length};
}

void append_unit_bytes(std::string& out, Unit unit) {
  // An invalid-byte unit writes back the byte it stands for; other units take the shortest UTF-8
  // form for their value, e.g. 0x20AC gives E2 82 AC.
  if (is_invalid_byte_unit(unit)) {
    out.push_back(static_cast<char>(unit - kInvalidByteBase));
  } else if (unit < 0x80) {
    out.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else if (unit < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (unit >> 18)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
}

}  // namespace glob
