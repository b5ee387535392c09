// The ten thresholds with their defaults, and their lookup for a model, where threshold
// overrides (globs over model paths) may replace the configured value.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glob/glob_set.h"
#include "rilo/config/config.h"

namespace rilo {

enum class Threshold {
  MaxSubdomainDepth,
  MinSharedOwnerPrefixDirectories,
  MaxRoleContainerDepth,
  MinSharedContainerPrefixFiles,
  MaxMacroContainerFiles,
  MaxEnumContainerFiles,
  MaxConstantContainerFiles,
  MinCustomRuleTestCases,
  MinAuditsPerModel,
  MinTestsPerModel,
};

struct ThresholdSpec {
  Threshold threshold;
  std::string_view name;
  uint32_t default_value;
  // Whether a threshold override may name it.
  bool overridable;
};

// In the order of the enumeration.
inline constexpr std::array<ThresholdSpec, 10> kThresholds = {{
    {Threshold::MaxSubdomainDepth, "max_subdomain_depth", 1, false},
    {Threshold::MinSharedOwnerPrefixDirectories, "min_shared_owner_prefix_directories", 2, false},
    {Threshold::MaxRoleContainerDepth, "max_role_container_depth", 1, false},
    {Threshold::MinSharedContainerPrefixFiles, "min_shared_container_prefix_files", 2, false},
    {Threshold::MaxMacroContainerFiles, "max_macro_container_files", 10, false},
    {Threshold::MaxEnumContainerFiles, "max_enum_container_files", 10, false},
    {Threshold::MaxConstantContainerFiles, "max_constant_container_files", 10, false},
    {Threshold::MinCustomRuleTestCases, "min_custom_rule_test_cases", 1, false},
    {Threshold::MinAuditsPerModel, "min_audits_per_model", 1, true},
    {Threshold::MinTestsPerModel, "min_tests_per_model", 1, true},
}};

constexpr const ThresholdSpec& threshold_spec(Threshold threshold) {
  return kThresholds[static_cast<size_t>(threshold)];
}

std::optional<Threshold> find_threshold(std::string_view name);

// The configured value, or the default when `thresholds` does not name it.
uint32_t configured_threshold(const RiloConfig& config, Threshold threshold);

// One `threshold_overrides` entry, ready to match model paths.
struct ResolvedThresholdOverride {
  glob::GlobSet paths;  // all of the entry's globs, default matcher mode
  std::map<std::string, uint32_t> thresholds;
};

// One per entry, in configuration order; the error is the glob compiler's text.
std::expected<std::vector<ResolvedThresholdOverride>, std::string> resolve_threshold_overrides(
    const RiloConfig& config);

// The configured value, then each override whose globs match `relative_path` and which
// names the threshold, in order: the last such override wins.
uint32_t model_threshold(const RiloConfig& config,
                         std::span<const ResolvedThresholdOverride> overrides,
                         Threshold threshold, std::string_view relative_path);

}  // namespace rilo
