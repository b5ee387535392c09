#include "policy/text/blank_text.h"

#include <algorithm>
#include <cstdint>

namespace policy {
namespace {

// The Unicode White_Space property.
bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Decodes the character at `i` and advances past it. A byte that starts no sequence
// decodes as U+FFFD, which is not white space (a stray 0x85 is no NEL).
uint32_t next_character(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if ((lead >= 0x80 && lead < 0xC0) || lead >= 0xF8) return 0xFFFD;
  size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0 && i < text.size(); --extra) {
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

bool is_blank(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!is_white_space(next_character(text, i))) return false;
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  size_t begin = text.size();
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (!is_white_space(next_character(text, i))) {
      begin = std::min(begin, start);
      end = i;
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace policy
