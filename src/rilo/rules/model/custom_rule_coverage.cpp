/*
 * Runs once per evaluation over the request's custom rules, not per model. It reads the configured
 * minimum without path overrides, and a minimum of 0 turns the check off. Each selected custom
 * rule with fewer harness cases than the minimum gets a fault at its own source position.
 */
#include "rilo/rules/model/custom_rule_coverage.h"

#include <cstdint>
#include <string>

#include "rilo/config/thresholds.h"
#include "rilo/records/fault.h"

namespace rilo {
namespace {

// A rule without a known source file or position is reported at the tool's name and 1:1.
Fault coverage_fault(const CustomRule& custom, const RuleMetadata& rule, uint32_t required) {
  // A source line or column of 0 is reported as 1.
  return Fault{rule.code,
               custom.source.value_or("rilo"),
               custom.source_line == 0 ? 1 : custom.source_line,
               custom.source_column == 0 ? 1 : custom.source_column,
               "custom rule " + custom.code + " has " + std::to_string(custom.test_case_count) +
                   " harness cases; " + std::to_string(required) + " required",
               rule.remediation};
}

}  // namespace

void check_custom_rule_coverage(const ModelEvaluationContext& context, const RuleMetadata& rule,
                                FaultCollector& faults) {
  const uint32_t required = configured_threshold(context.config, Threshold::MinCustomRuleTestCases);
  // With nothing required, no rule can fall short, so the loop is skipped.
  if (required == 0) return;
  for (const CustomRule& custom : context.request.custom_rules) {
    if (!context.selected.contains(custom.code)) continue;
    if (custom.test_case_count < required) {
      faults.push(coverage_fault(custom, rule, required));
    }
  }
}

}  // namespace rilo
