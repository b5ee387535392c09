// The SQL test pass: where unit tests and scenarios live and how they are named.
#pragma once

#include <vector>

#include "rilo/catalogue/rule_registry.h"
#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo::sql_test_policy {

// The pass's rules, in the order it runs them.
inline constexpr RuleCode kRules[] = {
    rule_code("canonical-test-roots"),    rule_code("test-filename-grammar"),
    rule_code("semantic-test-mirroring"), rule_code("structured-test-name"),
    rule_code("scenario-business-description"),
};

// Rule by rule in the order of kRules; unit tests by source path and block index,
// scenarios by source path. Never fails.
std::vector<Fault> evaluate_project(const SelectedRuleMap& selected,
                                    const EvaluateRequest& request);

}  // namespace rilo::sql_test_policy
