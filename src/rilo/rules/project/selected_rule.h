// A project rule runs only when its code is selected; its faults take the selected
// entry's code.
#pragma once

#include <string>
#include <string_view>

#include "rilo/catalogue/rule_registry.h"
#include "rilo/catalogue/selection.h"

namespace rilo::project {

// The selected entry of `code`, or nullptr when the rule does not run.
inline const RuleMetadata* selected_rule(const SelectedRuleMap& selected, RuleCode code) {
  const auto found = selected.find(std::string(code.text()));
  return found == selected.end() ? nullptr : &found->second;
}

}  // namespace rilo::project
