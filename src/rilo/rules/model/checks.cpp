/*
 * Holds the fixed, ordered table of model checks and turns a rule selection into the rows to run.
 * scheduled_checks looks up each row's codes in the selected map and keeps rows with at least one
 * hit, together with pointers to the selected metadata; those pointers refer into the map, which
 * must outlive the schedule. run_checks then walks the schedule for one model, skips
 * NonPassthrough rows when the model's classification says passthrough, and stops at the first
 * error. Most rows wrap single checks through each_rule, which calls each check only when its own
 * code was selected.
 */
#include "rilo/rules/model/checks.h"

#include <iterator>
#include <type_traits>

#include "base/pass_error.h"
#include "rilo/rules/model/column_names.h"
#include "rilo/rules/model/comment_placement.h"
#include "rilo/rules/model/contracts_and_tests.h"
#include "rilo/rules/model/cte_names.h"
#include "rilo/rules/model/dependencies.h"
#include "rilo/rules/model/joins.h"
#include "rilo/rules/model/layers.h"
#include "rilo/rules/model/naming.h"
#include "rilo/rules/model/query_shape.h"
#include "rilo/rules/model/select_star.h"
#include "rilo/rules/model/value_comparisons.h"

namespace rilo {
namespace {

// A null rule means this code was not selected, and the check is skipped with an empty
// CheckResult, which counts as success. A check returning void also counts as success, so void and
// result-returning checks can share rows.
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

using enum CheckGate;

// The order of the model checks, stated once.
constexpr ModelCheck kModelChecks[] = {
    {{rule_code("cte-comment-discipline")}, Always, each_rule<check_comment_placement>},
    {{rule_code("cte-only-body")}, Always, each_rule<check_terminal_select_logic>},
    {{rule_code("single-terminal-select")}, Always, each_rule<check_terminal_select_source>},
    {{rule_code("dependency-import-ctes")}, Always, each_rule<check_dependency_imports>},
    {{rule_code("select-star-discipline")}, Always, each_rule<check_select_star>},
    {{rule_code("set-operation-star")}, Always, each_rule<check_set_operation_star>},
    {{rule_code("nested-cte")}, Always, each_rule<check_nested_with>},
    {{rule_code("recursive-cte")}, Always, each_rule<check_recursive_with>},
    {{rule_code("view-marker")}, Always, each_rule<check_view_marker>},
    {{rule_code("descriptive-cte-name")}, Always, each_rule<check_cte_names>},
    {{rule_code("forward-only-references")}, Always, each_rule<check_forward_references>},
    {{rule_code("declared-table-references")}, Always, each_rule<check_qualified_tables>},
    {{rule_code("model-name-grammar")}, Always, each_rule<check_model_name_grammar>},
    {{rule_code("folder-layer")}, Always, each_rule<check_layer_folder>},
    {{rule_code("source-token-policy")}, Always, each_rule<check_source_tokens>},
    {{rule_code("reference-name-policy")}, Always, each_rule<check_reference_names>},
    {{rule_code("contract-enforced-required")}, Always, each_rule<check_enforced_contract>},
    {{rule_code("no-comma-join"), rule_code("no-cross-join"), rule_code("explicit-join-key")},
     Always, check_joins},
    {{rule_code("boolean-column-name"), rule_code("timestamp-column-name"),
      rule_code("date-column-name")},
     Always, check_column_names},
    {{rule_code("named-enum-decisions"), rule_code("named-numeric-decisions")}, Always,
     check_value_comparisons},
    {{rule_code("minimum-audits"), rule_code("minimum-tests")}, NonPassthrough,
     each_rule<check_minimum_audits, check_minimum_tests>},
};

// Builds one row's RowRules by looking up each of its codes in the selection.
RowRules row_rules(const ModelCheck& row, const SelectedRuleMap& selected) {
  RowRules rules{};
  // The scan stops at the first empty code, so a row's used codes must come before any empty slot.
  for (size_t i = 0; i < kMaxRowCodes && !row.codes[i].empty(); ++i) {
    const auto found = selected.find(std::string(row.codes[i].text()));
    // Slots whose code is not selected stay nullptr, which run_rule and the multi-code checks read
    // as not selected.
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

std::vector<ScheduledCheck> scheduled_checks(const SelectedRuleMap& selected) {
  std::vector<ScheduledCheck> scheduled;
  // With nothing selected, no row can qualify, so the table is not scanned.
  if (selected.empty()) return scheduled;
  for (const ModelCheck& row : kModelChecks) {
    const RowRules rules = row_rules(row, selected);
    // Rows keep the table's order, which is the order run_checks runs them in.
    if (any_rule(rules)) scheduled.push_back(ScheduledCheck{&row, rules});
  }
  return scheduled;
}

CheckResult run_checks(std::span<const ScheduledCheck> checks, const ModelCheckInput& input) {
  for (const ScheduledCheck& scheduled : checks) {
    // Only the minimum-audits/minimum-tests row is NonPassthrough, so a passthrough model skips
    // just those two rules.
    if (scheduled.row->gate == CheckGate::NonPassthrough &&
        input.facts.classification().passthrough) {
      continue;
    }
    RETURN_IF_ERROR(scheduled.row->check(input, scheduled.rules));
  }
  return {};
}

}  // namespace rilo
