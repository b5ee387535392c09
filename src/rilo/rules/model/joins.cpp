#include "rilo/rules/model/joins.h"

#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/select_facts.h"

namespace rilo {

CheckResult check_joins(const ModelCheckInput& input, const RowRules& rules) {
  // A null entry means that rule is not selected, and its faults are skipped.
  const RuleMetadata* comma_join = rules[0];
  const RuleMetadata* cross_join = rules[1];
  const RuleMetadata* join_key = rules[2];
  for (const SelectFacts& select : model_select_facts(input.facts)) {
    if (comma_join != nullptr && select.from_count > 1) {
      input.faults.push(fault(input.model, *comma_join, select.position));
    }
    // Each offending join adds its own fault at the SELECT's position, so one SELECT can repeat a
    // rule.
    for (const JoinFact join : select.joins) {
      const RuleMetadata* rule = nullptr;
      switch (join) {
        case JoinFact::Cross: rule = cross_join; break;
        case JoinFact::Unconstrained:
        // A missing constraint and a constant-true one both count as a join without a key.
        case JoinFact::ConstantTrue: rule = join_key; break;
        case JoinFact::Constrained: break;
      }
      if (rule != nullptr) input.faults.push(fault(input.model, *rule, select.position));
    }
  }
  return {};
}

}  // namespace rilo
