// UTF-8, decoded and encoded in one place:
//
//   const base::Utf8Char c = base::decode_utf8(text, at);
//   if (!c.valid) ...  // c.length bytes stand for one replacement character
//   at += c.length;
//
// Only well-formed UTF-8 decodes: shortest forms, no surrogates, nothing above U+10FFFF,
// so re-encoding a decoded character gives back exactly the bytes it came from. Where the
// bytes are ill-formed, `length` is that of the maximal subpart (at least 1): the bytes
// that start a sequence and are valid so far, which the usual replacement practice turns
// into one U+FFFD. A reader that shows bad bytes one by one takes 1 instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

struct Utf8Char {
  char32_t value;  // 0 when not valid
  uint8_t length;  // bytes taken, at least 1
  bool valid;
};

// The character that starts at `at`, which must be < text.size().
constexpr Utf8Char decode_utf8(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  uint8_t length = 0;
  char32_t value = 0;
  // The range of the second byte, narrowed after some leads to rule out overlong forms,
  // surrogates and values above U+10FFFF; later bytes are plain continuation bytes.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (uint8_t taken = 1; taken < length; ++taken) {
    if (at + taken >= text.size()) return {0, taken, false};
    const auto byte = static_cast<unsigned char>(text[at + taken]);
    if (byte < low || byte > high) return {0, taken, false};
    value = (value << 6) | (byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {value, length, true};
}

constexpr bool is_valid_utf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = decode_utf8(text, at);
    if (!c.valid) return false;
    at += c.length;
  }
  return true;
}

// Appends the bytes of a code point up to U+10FFFF. A surrogate is written in the
// three-byte form no well-formed text holds; callers that must not write one check first.
inline void append_utf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

}  // namespace base
