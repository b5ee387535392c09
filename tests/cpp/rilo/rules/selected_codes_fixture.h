// The selected-rule map of chosen catalogue codes, as the model and project rule tests
// hand it to the rules.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"

namespace rules_test {

inline rilo::SelectedRuleMap selected_codes(const std::vector<std::string>& codes) {
  rilo::SelectedRuleMap selected;
  for (rilo::RuleMetadata& rule : rilo::catalogue()) {
    for (const std::string& code : codes) {
      if (rule.code == code) selected.emplace(code, rule);
    }
  }
  EXPECT_EQ(selected.size(), codes.size()) << "a code missing from the catalogue";
  return selected;
}

}  // namespace rules_test
