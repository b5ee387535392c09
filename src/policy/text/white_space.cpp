#include "policy/text/white_space.h"

#include <cstddef>

#include "base/utf8.h"

namespace policy {
namespace {

unsigned char byte_at(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool is_ascii_white_space(unsigned char byte) {
  return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20;
}

// Bytes of the white space character the text starts with, or 0. Texts are mostly ASCII,
// so only a byte from 0x80 up starts a decoding.
size_t white_space_prefix(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char lead = byte_at(text, 0);
  if (lead < 0x80) return is_ascii_white_space(lead) ? 1 : 0;
  const base::Utf8Char c = base::decode_utf8(text, 0);
  return c.valid && is_white_space(c.value) ? c.length : 0;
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

// Indentation is runs of ASCII spaces and tabs: they are stepped over byte by byte
// before any character is decoded.
std::string_view trim_white_space_start(std::string_view text) {
  for (;;) {
    size_t ascii = 0;
    while (ascii < text.size() && is_ascii_white_space(byte_at(text, ascii))) ++ascii;
    text.remove_prefix(ascii);
    const size_t length = white_space_prefix(text);
    if (length == 0) return text;
    text.remove_prefix(length);
  }
}

std::string_view trim_white_space_end(std::string_view text) {
  for (;;) {
    size_t kept = text.size();
    while (kept > 0 && is_ascii_white_space(byte_at(text, kept - 1))) --kept;
    text = text.substr(0, kept);
    const size_t length = white_space_suffix(text);
    if (length == 0) return text;
    text.remove_suffix(length);
  }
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
