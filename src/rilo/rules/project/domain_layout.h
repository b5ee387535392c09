// The domain layout pass: where models sit in the folder layout, ending with the
// declaration role containers (declaration_containers.h).
#pragma once

#include <vector>

#include "rilo/catalogue/rule_registry.h"
#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo::domain_layout {

// The pass's own rules, besides those of the declaration containers.
inline constexpr RuleCode kRules[] = {
    rule_code("domain-level-layout"),
    rule_code("owner-leaf-or-branch"),
    rule_code("maximum-subdomain-depth"),
    rule_code("shared-owner-prefix"),
};

// The model faults in request order, then the owner trees' by (domain, level), then the
// domain tree's, then the containers'. Never fails.
std::vector<Fault> evaluate_project(const SelectedRuleMap& selected,
                                    const EvaluateRequest& request);

}  // namespace rilo::domain_layout
