#include "policy/text/white_space.h"

#include <cstddef>

namespace policy {
namespace {

unsigned char byte_at(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Every white space character outside ASCII is U+0085 or U+00A0 (two bytes, lead 0xC2)
// or lies between U+1680 and U+3000 (three bytes, lead 0xE1 to 0xE3). Texts are mostly
// ASCII, so the bytes are matched here instead of decoding every character.
size_t white_space_length(unsigned char lead, std::string_view rest) {
  if (lead < 0x80) return (lead >= 0x09 && lead <= 0x0D) || lead == 0x20 ? 1 : 0;
  if (lead == 0xC2) {
    return !rest.empty() && (byte_at(rest, 0) == 0x85 || byte_at(rest, 0) == 0xA0) ? 2 : 0;
  }
  if (lead < 0xE1 || lead > 0xE3 || rest.size() < 2) return 0;
  const unsigned char second = byte_at(rest, 0);
  const unsigned char third = byte_at(rest, 1);
  if (!is_continuation(second) || !is_continuation(third)) return 0;
  const uint32_t code_point = (uint32_t{lead} & 0x0F) << 12 | (uint32_t{second} & 0x3F) << 6 |
                              (uint32_t{third} & 0x3F);
  return is_white_space(code_point) ? 3 : 0;
}

// Bytes of the white space character the text starts with, or 0.
size_t white_space_prefix(std::string_view text) {
  return text.empty() ? 0 : white_space_length(byte_at(text, 0), text.substr(1));
}

// Bytes of the white space character the text ends with, or 0.
size_t white_space_suffix(std::string_view text) {
  const size_t size = text.size();
  if (size == 0) return 0;
  if (byte_at(text, size - 1) < 0x80) return white_space_prefix(text.substr(size - 1));
  for (const size_t length : {size_t{2}, size_t{3}}) {
    if (size >= length && white_space_prefix(text.substr(size - length)) == length) {
      return length;
    }
  }
  return 0;
}

}  // namespace

bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space_start(std::string_view text) {
  while (const size_t length = white_space_prefix(text)) text.remove_prefix(length);
  return text;
}

std::string_view trim_white_space_end(std::string_view text) {
  while (const size_t length = white_space_suffix(text)) text.remove_suffix(length);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

std::string_view last_word(std::string_view text) {
  const std::string_view words = trim_white_space_end(text);
  size_t start = words.size();
  while (start > 0 && white_space_suffix(words.substr(0, start)) == 0) --start;
  return words.substr(start);
}

}  // namespace policy
