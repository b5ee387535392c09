// The owner-directory rules over the ownership trees: ZEMTR501 (an owner holds models
// or child owners, not both) and ZEMTR503 (siblings sharing a token prefix).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/records/fault.h"
#include "rilo/rules/project/owner_tree.h"

namespace rilo::project {

struct OwnerRules {
  const RuleMetadata* mixed_owner = nullptr;    // ZEMTR501, when selected
  const RuleMetadata* shared_prefix = nullptr;  // ZEMTR503, when selected and its minimum is not 0
  uint32_t min_shared_prefix = 0;
};

// One owner tree of a (domain, level) pair; a node's faults precede its descendants'.
void inspect_owner(const OwnerTree& tree, std::string_view domain, std::string_view level,
                   const OwnerRules& rules, std::vector<Fault>& out);

// The domain tree, shared prefixes only; a node's faults follow its descendants'.
void inspect_prefix_owners(const OwnerTree& tree, const RuleMetadata& rule, uint32_t minimum,
                           std::vector<Fault>& out);

}  // namespace rilo::project
