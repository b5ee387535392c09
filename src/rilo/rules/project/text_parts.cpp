/*
 * Splits text into views and recovers the text a run of views covers. split searches for each
 * separator in turn and always emits the final segment, so a trailing separator yields a last
 * empty part.
 */
#include "rilo/rules/project/text_parts.h"

namespace rilo::project {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view span_of(std::span<const std::string_view> parts) {
  if (parts.empty()) return {};
  const char* begin = parts.front().data();
  const char* end = parts.back().data() + parts.back().size();
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace rilo::project
