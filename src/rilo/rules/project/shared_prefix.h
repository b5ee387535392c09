// Shared-prefix detection: sibling names that share leading "_"-separated tokens point
// at an owner or bucket the layout does not state (order_items and order_returns hide
// an "order" concern). Owner directories, domain directories and declaration files are
// all judged this way.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/records/fault.h"

namespace rilo::project {

struct PrefixItem {
  std::string_view name;
  std::string_view path;  // where a fault about this item is reported
};

struct PrefixCandidate {
  std::string prefix;     // the shared tokens joined by "_"
  std::string_view path;  // of the first item that shares them
  size_t count = 0;       // items that share them

  friend bool operator==(const PrefixCandidate&, const PrefixCandidate&) = default;
};

// Every token prefix at which names branch (two continuations, or one continuation and
// a name ending there) and which at least `minimum` items share; longer prefixes first,
// siblings in byte-wise token order.
std::vector<PrefixCandidate> collect_prefix_candidates(std::span<const PrefixItem> items,
                                                       uint32_t minimum);

// One fault of `rule` per candidate; `noun` names what the items are ("owner
// directories").
void prefix_faults(const RuleMetadata& rule, std::span<const PrefixItem> items,
                   uint32_t minimum, std::string_view noun, std::vector<Fault>& out);

}  // namespace rilo::project
