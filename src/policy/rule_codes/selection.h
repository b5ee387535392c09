// The inputs and outputs of policy resolution. Selections are positions in the caller's
// rule list, each list in rule-list order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace policy {

struct PolicySelectors {
  std::vector<std::string> select;
  std::vector<std::string> warn;
  std::vector<std::string> ignore;
};

struct PolicyTiers {
  std::vector<size_t> blocking;
  std::vector<size_t> warning;
  std::vector<size_t> ignored;

  friend bool operator==(const PolicyTiers&, const PolicyTiers&) = default;
};

struct PolicySelection {
  std::vector<size_t> rules;  // the applicable rules that were considered
  std::vector<size_t> blocking;
  std::vector<size_t> warning;
  std::vector<size_t> ignored;

  friend bool operator==(const PolicySelection&, const PolicySelection&) = default;
};

}  // namespace policy
