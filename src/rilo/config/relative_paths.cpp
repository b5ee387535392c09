#include "rilo/config/relative_paths.h"

#include <map>
#include <optional>
#include <utility>

#include "policy/text/blank_text.h"

namespace rilo {
namespace {

bool is_normalized_relative(std::string_view path) {
  if (policy::is_blank(path)) return false;
  if (path.find('\\') != std::string_view::npos || path.find("//") != std::string_view::npos ||
      path.ends_with('/') || path.starts_with('/')) {
    return false;
  }
  // A drive prefix such as `c:`.
  if (path.substr(0, path.find('/')).ends_with(':')) return false;
  // Walking the components: `..` anywhere or a leading `.` leaves the project; a later
  // `.` is skipped by the walk.
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end - start);
    if (part == ".." || (first && part == ".")) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::expected<void, std::string> validate_relative_path(std::string_view path,
                                                        std::string_view label) {
  if (is_normalized_relative(path)) return {};
  return std::unexpected(std::string(label) + " entries must be normalized project-relative paths");
}

// Entry j lies below entry i when i is the text of j up to one of its `/`. So every
// overlapping pair is found from the `/` positions of each entry, and only the first
// index of each text can start the earliest pair: linear in the total text, not
// quadratic in the number of entries.
std::expected<void, std::string> validate_non_overlapping_paths(std::span<const std::string> paths,
                                                                std::string_view label) {
  std::map<std::string_view, size_t> first_index;
  for (size_t i = 0; i < paths.size(); ++i) first_index.try_emplace(paths[i], i);
  std::optional<std::pair<size_t, size_t>> earliest;
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::string_view path = paths[k];
    for (size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
      const auto above = first_index.find(path.substr(0, slash));
      if (above == first_index.end()) continue;
      const size_t a = above->second;
      const std::pair<size_t, size_t> pair = a < k ? std::pair{a, k} : std::pair{k, a};
      if (!earliest || pair < *earliest) earliest = pair;
    }
  }
  if (!earliest) return {};
  return std::unexpected(std::string(label) + " entries must not overlap: " +
                         paths[earliest->first] + ", " + paths[earliest->second]);
}

}  // namespace rilo
