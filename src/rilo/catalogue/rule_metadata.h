// The description of one rule, built-in or project-defined, and the catalogue answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rilo/records/fault_text.h"

namespace rilo {

// Extra authoring help; only a few rules carry it.
struct RuleGuidance {
  std::string good_example;
  std::string anti_tautology;
  std::string mutation_check;

  friend bool operator==(const RuleGuidance&, const RuleGuidance&) = default;
};

// Field order is the JSON order; the ruleset fingerprint depends on it.
struct RuleMetadata {
  std::string code;
  std::string family;
  std::string slug;
  // What the rule's faults say unless they say more; built-in rules' texts are lasting.
  FaultText message;
  FaultText remediation;
  std::optional<RuleGuidance> guidance;
  std::string implementation_fingerprint;
  // False: only a selector naming the exact code selects the rule.
  bool enabled_by_default = true;
  // The verdict depends on more than one model's own facts.
  bool project_wide = false;
  bool custom = false;

  friend bool operator==(const RuleMetadata&, const RuleMetadata&) = default;
};

inline constexpr uint32_t kCatalogueVersion = 1;

struct CatalogueResponse {
  uint32_t version = kCatalogueVersion;
  std::vector<RuleMetadata> rules;
};

}  // namespace rilo
