// Where a model sits in the folder layout: models/<domain>/<level>/<owners...>/<file>,
// found by matching the configured levels (and domain roots, when configured) against
// the components of its path.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "rilo/config/config.h"

namespace rilo::project {

// Views into the model path and the configuration, which outlive the pass.
struct ResolvedModelPath {
  std::string_view domain;  // never empty; may span several components
  std::string_view level;   // as configured
  std::vector<std::string_view> owners;  // directories below the level: the ownership depth

  // Byte-wise: domain, then level, then owners.
  friend auto operator<=>(const ResolvedModelPath&, const ResolvedModelPath&) = default;
  friend bool operator==(const ResolvedModelPath&, const ResolvedModelPath&) = default;
};

// A configured level or domain root, split into components once per pass.
struct ConfiguredPath {
  std::string_view text;
  std::vector<std::string_view> components;
};

struct LayoutPaths {
  std::vector<ConfiguredPath> levels;
  std::vector<ConfiguredPath> domain_roots;
};

LayoutPaths layout_paths(const LayoutConfig& layout);

enum class PlacementOutcome { Resolved, Unresolved, Ambiguous };

struct ModelPlacement {
  PlacementOutcome outcome = PlacementOutcome::Unresolved;
  ResolvedModelPath resolved;                 // when Resolved
  std::vector<std::string> candidate_labels;  // when Ambiguous: "<domain> at <level>", in key order
};

ModelPlacement resolve_model_path(std::string_view relative_path, const LayoutPaths& layout);

}  // namespace rilo::project
