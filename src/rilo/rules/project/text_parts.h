// Splitting names and paths into their parts. The parts are views into the text they
// came from, so they live as long as it does.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rilo::project {

// Every occurrence of `separator` splits, so empty parts count: "a//b" has three and ""
// has one.
std::vector<std::string_view> split(std::string_view text, char separator);

// Any range of texts, with `separator` between neighbours.
template <class Parts>
std::string join(const Parts& parts, std::string_view separator) {
  std::string joined;
  bool first = true;
  for (const auto& part : parts) {
    if (!first) joined += separator;
    joined += part;
    first = false;
  }
  return joined;
}

// The text from the start of the first part to the end of the last: the parts joined by
// their original separators. All parts must be views into one text, in order.
std::string_view span_of(std::span<const std::string_view> parts);

}  // namespace rilo::project
