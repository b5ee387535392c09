// ZEMTX201: every selected project-defined rule comes with enough test cases. Runs once
// per evaluation (project_wide_checks.h) and reports at the rule's own source position.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/records/fault_collector.h"
#include "rilo/rules/model/evaluation_context.h"

namespace rilo {

// `custom_rule_test_coverage`: at least `min_custom_rule_test_cases` cases for each
// selected custom rule, in request order; threshold overrides do not apply.
void check_custom_rule_coverage(const ModelEvaluationContext& context, const RuleMetadata& rule,
                                FaultCollector& faults);

}  // namespace rilo
