#include "policy/text/white_space.h"

#include <cstddef>

namespace policy {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at `i` and advances past it. A byte that starts no complete
// sequence decodes alone as U+FFFD, which is not white space (a stray 0x85 is no NEL).
uint32_t next_character(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  if (lead < 0xC0 || lead >= 0xF8) return 0xFFFD;
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (text.size() - i < extra) return 0xFFFD;
  uint32_t c = lead & (0x3F >> extra);
  for (size_t k = 0; k < extra; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!is_continuation(byte)) return 0xFFFD;
    c = (c << 6) | (byte & 0x3F);
  }
  i += extra;
  return c;
}

// Byte offsets of the first and past the last character that is not white space.
struct Content {
  size_t begin;
  size_t end;
};

Content content(std::string_view text) {
  Content found{text.size(), 0};
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (is_white_space(next_character(text, i))) continue;
    if (found.begin == text.size()) found.begin = start;
    found.end = i;
  }
  if (found.begin == text.size()) return {0, 0};
  return found;
}

}  // namespace

bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  const Content found = content(text);
  return text.substr(found.begin, found.end - found.begin);
}

std::string_view trim_white_space_end(std::string_view text) {
  return text.substr(0, content(text).end);
}

std::string_view last_word(std::string_view text) {
  size_t word_begin = 0;
  size_t word_end = 0;
  bool in_word = false;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (is_white_space(next_character(text, i))) {
      in_word = false;
      continue;
    }
    if (!in_word) word_begin = start;
    in_word = true;
    word_end = i;
  }
  return text.substr(word_begin, word_end - word_begin);
}

}  // namespace policy
