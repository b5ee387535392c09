// A repository path as its `/`-separated components, empty ones kept: "a//b.sql" has
// three, "" has one.
#pragma once

#include <string_view>
#include <vector>

namespace rilo {

inline std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = path.find('/');
    parts.push_back(path.substr(0, at));
    if (at == std::string_view::npos) return parts;
    path.remove_prefix(at + 1);
  }
}

}  // namespace rilo
