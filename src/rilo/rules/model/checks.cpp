#include "rilo/rules/model/checks.h"

#include <iterator>
#include <type_traits>

#include "rilo/rules/model/comment_placement.h"
#include "rilo/rules/model/contracts_and_tests.h"
#include "rilo/rules/model/cte_names.h"
#include "rilo/rules/model/dependencies.h"
#include "rilo/rules/model/query_shape.h"
#include "rilo/rules/model/select_star.h"

namespace rilo {
namespace {

template <class Check>
CheckResult run_rule(Check check, const ModelCheckInput& input, const RuleMetadata* rule) {
  if (rule == nullptr) return {};
  if constexpr (std::is_void_v<std::invoke_result_t<Check, const ModelCheckInput&,
                                                    const RuleMetadata&>>) {
    check(input, *rule);
    return {};
  } else {
    return check(input, *rule);
  }
}

// A row whose rules are independent: each runs in the row's order when selected.
template <auto... Checks>
CheckResult each_rule(const ModelCheckInput& input, const RowRules& rules) {
  CheckResult result;
  size_t index = 0;
  (void)(((result = run_rule(Checks, input, rules[index++])).has_value() && ...));
  return result;
}

// The order of the model checks, stated once. Rows without a function are filled by
// later work; until then they do nothing, whatever is selected.
constexpr ModelCheck kModelChecks[] = {
    {{"ZEMTS000"}, CheckGate::Always, each_rule<check_comment_placement>},
    {{"ZEMTS001"}, CheckGate::Always, each_rule<check_terminal_select_logic>},
    {{"ZEMTS002"}, CheckGate::Always, each_rule<check_terminal_select_source>},
    {{"ZEMTS101"}, CheckGate::Always, each_rule<check_dependency_imports>},
    {{"ZEMTS201"}, CheckGate::Always, each_rule<check_select_star>},
    {{"ZEMTS202"}, CheckGate::Always, each_rule<check_set_operation_star>},
    {{"ZEMTS301"}, CheckGate::Always, each_rule<check_nested_with>},
    {{"ZEMTS302"}, CheckGate::Always, each_rule<check_recursive_with>},
    {{"ZEMTS401"}, CheckGate::Always, nullptr},
    {{"ZEMTS501"}, CheckGate::Always, each_rule<check_cte_names>},
    {{"ZEMTL001"}, CheckGate::Always, nullptr},
    {{"ZEMTL101"}, CheckGate::Always, each_rule<check_qualified_tables>},
    {{"ZEMTR001"}, CheckGate::Always, nullptr},
    {{"ZEMTR002"}, CheckGate::Always, nullptr},
    {{"ZEMTR201"}, CheckGate::Always, nullptr},
    {{"ZEMTR301"}, CheckGate::Always, nullptr},
    {{"ZEMTR401"}, CheckGate::Always, each_rule<check_enforced_contract>},
    {{"ZEMTJ001", "ZEMTJ002", "ZEMTJ101"}, CheckGate::Always, nullptr},
    {{"ZEMTN001", "ZEMTN002", "ZEMTN003"}, CheckGate::Always, nullptr},
    {{"ZEMTH001", "ZEMTH002"}, CheckGate::Always, nullptr},
    {{"ZEMTX001", "ZEMTX002"}, CheckGate::NonPassthrough,
     each_rule<check_minimum_audits, check_minimum_tests>},
    {{"ZEMTH101", "ZEMTH201", "ZEMTX201"}, CheckGate::ProjectFlag, nullptr},
};

RowRules row_rules(const ModelCheck& row, const SelectedRuleMap& selected) {
  RowRules rules{};
  for (size_t i = 0; i < kMaxRowCodes && !row.codes[i].empty(); ++i) {
    const auto found = selected.find(std::string(row.codes[i]));
    if (found != selected.end()) rules[i] = &found->second;
  }
  return rules;
}

bool any_rule(const RowRules& rules) {
  for (const RuleMetadata* rule : rules) {
    if (rule != nullptr) return true;
  }
  return false;
}

}  // namespace

std::span<const ModelCheck> model_checks() { return kModelChecks; }

std::vector<ScheduledCheck> scheduled_checks(const SelectedRuleMap& selected, bool project_flag) {
  std::vector<ScheduledCheck> scheduled;
  if (selected.empty()) return scheduled;
  for (const ModelCheck& row : kModelChecks) {
    if (row.check == nullptr) continue;
    if (row.gate == CheckGate::ProjectFlag && !project_flag) continue;
    const RowRules rules = row_rules(row, selected);
    if (any_rule(rules)) scheduled.push_back(ScheduledCheck{&row, rules});
  }
  return scheduled;
}

CheckResult run_checks(std::span<const ScheduledCheck> checks, const ModelCheckInput& input) {
  for (const ScheduledCheck& scheduled : checks) {
    if (scheduled.row->gate == CheckGate::NonPassthrough &&
        input.facts.classification.passthrough) {
      continue;
    }
    if (CheckResult result = scheduled.row->check(input, scheduled.rules); !result) {
      return result;
    }
  }
  return {};
}

}  // namespace rilo
