/*
 * Looks up threshold values by name, by configuration and per model path. Configured values fall
 * back to the table defaults. resolve_threshold_overrides compiles each override's globs once, and
 * model_threshold then applies the matching overrides in order on top of the configured value.
 */
#include "rilo/config/thresholds.h"

#include "base/pass_error.h"
#include "glob/options.h"

namespace rilo {

// Checked at compile time: each entry sits at the index of its enumerator, which threshold_spec
// relies on to index the table directly.
static_assert([] {
  for (size_t i = 0; i < kThresholds.size(); ++i) {
    if (static_cast<size_t>(kThresholds[i].threshold) != i) return false;
  }
  return true;
}());

// A linear search by exact name; an unknown name gives nullopt.
std::optional<Threshold> find_threshold(std::string_view name) {
  for (const ThresholdSpec& entry : kThresholds) {
    if (entry.name == name) return entry.threshold;
  }
  return std::nullopt;
}

uint32_t configured_threshold(const RiloConfig& config, Threshold threshold) {
  const ThresholdSpec& entry = threshold_spec(threshold);
  const auto found = config.thresholds.find(std::string(entry.name));
  return found == config.thresholds.end() ? entry.default_value : found->second;
}

std::expected<std::vector<ResolvedThresholdOverride>, std::string> resolve_threshold_overrides(
    const RiloConfig& config) {
  std::vector<ResolvedThresholdOverride> resolved;
  resolved.reserve(config.threshold_overrides.size());
  for (const ThresholdOverride& entry : config.threshold_overrides) {
    // The first override whose globs fail to compile aborts the whole resolution.
    ASSIGN_OR_RETURN(glob::GlobSet paths,
                     glob::GlobSet::compile(entry.paths, glob::kDefaultOptions),
                     &glob::SetError::text);
    resolved.push_back({std::move(paths), entry.thresholds});
  }
  return resolved;
}

uint32_t model_threshold(const RiloConfig& config,
                         std::span<const ResolvedThresholdOverride> overrides,
                         Threshold threshold, std::string_view relative_path) {
  uint32_t value = configured_threshold(config, threshold);
  const std::string name(threshold_spec(threshold).name);
  for (const ResolvedThresholdOverride& entry : overrides) {
    const auto named = entry.thresholds.find(name);
    // A later match overwrites an earlier one: overrides setting 3 and then 5 for a matching path
    // yield 5.
    if (named != entry.thresholds.end() && entry.paths.is_match(relative_path)) {
      value = named->second;
    }
  }
  return value;
}

}  // namespace rilo
