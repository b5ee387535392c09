#include "rilo/rules/project/model_placement.h"

#include <algorithm>
#include <span>

#include "rilo/rules/project/text_parts.h"

namespace rilo::project {
namespace {

using Components = std::vector<std::string_view>;

bool matches_at(const Components& path, size_t start, const Components& configured) {
  // Both callers ensure `configured` fits in `path` from `start`, since std::equal reads as many
  // path components as `configured` has.
  return std::equal(configured.begin(), configured.end(),
                    path.begin() + static_cast<std::ptrdiff_t>(start));
}

// The candidate whose level of `level.components.size()` components starts at `start`;
// nothing when the domain before it would be empty.
void add_model_path_candidate(const Components& path, size_t start, const ConfiguredPath& level,
                              std::vector<ResolvedModelPath>& candidates) {
  const std::string_view domain =
      span_of(std::span(path).subspan(1, start - 1));  // components 1 .. start - 1
  if (domain.empty()) return;
  // For models/sales/mart/orders/x.sql with level mart at start 2, the domain is sales and the
  // owners run from index 3 up to the file at index 4, giving [orders].
  const size_t owners_begin = start + level.components.size();
  const size_t file = path.size() - 1;
  candidates.push_back({domain, level.text,
                        Components(path.begin() + static_cast<std::ptrdiff_t>(owners_begin),
                                   path.begin() + static_cast<std::ptrdiff_t>(file))});
}

ConfiguredPath configured(std::string_view text) { return {text, split(text, '/')}; }

}  // namespace

LayoutPaths layout_paths(const LayoutConfig& layout) {
  LayoutPaths paths;
  for (const std::string& level : layout.levels) paths.levels.push_back(configured(level));
  for (const std::string& root : layout.domain_roots) {
    paths.domain_roots.push_back(configured(root));
  }
  return paths;
}

ModelPlacement resolve_model_path(std::string_view relative_path, const LayoutPaths& layout) {
  const Components path = split(relative_path, '/');
  const size_t n = path.size();
  // Paths with fewer than three components, such as models/x.sql, and paths outside models leave
  // no room for a domain and level, so they stay Unresolved.
  if (n <= 2 || path[0] != "models") return {};
  const size_t directories = n - 1;  // components before the file name

  std::vector<ResolvedModelPath> candidates;
  if (layout.domain_roots.empty()) {
    for (size_t start = 2; start < directories; ++start) {
      for (const ConfiguredPath& level : layout.levels) {
        // Keeps the level within the directories, so it can never take the file name.
        if (level.components.size() <= directories - start &&
            matches_at(path, start, level.components)) {
          add_model_path_candidate(path, start, level, candidates);
        }
      }
    }
  } else {
    for (const ConfiguredPath& root : layout.domain_roots) {
      const size_t r = root.components.size();
      // Requiring r <= n - 2 leaves room for at least the file after the root, which also keeps
      // the unsigned subtraction below from wrapping.
      if (r > n - 2 || !matches_at(path, 1, root.components)) continue;
      for (const ConfiguredPath& level : layout.levels) {
        if (level.components.size() <= directories - (r + 1) &&
            matches_at(path, r + 1, level.components)) {
          add_model_path_candidate(path, r + 1, level, candidates);
        }
      }
    }
  }

  // A set keyed by (domain, level, owners): a repeated candidate counts once.
  std::ranges::sort(candidates);
  const auto repeated = std::ranges::unique(candidates);
  candidates.erase(repeated.begin(), repeated.end());

  ModelPlacement placement;
  if (candidates.empty()) return placement;
  if (candidates.size() == 1) {
    placement.outcome = PlacementOutcome::Resolved;
    placement.resolved = std::move(candidates.front());
    return placement;
  }
  placement.outcome = PlacementOutcome::Ambiguous;
  for (const ResolvedModelPath& candidate : candidates) {
    placement.candidate_labels.push_back(std::string(candidate.domain) + " at " +
                                         std::string(candidate.level));
  }
  return placement;
}

}  // namespace rilo::project
