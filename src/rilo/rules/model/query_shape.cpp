/*
 * Four checks of the model's root query, read from the shared model facts. They test whether the
 * terminal SELECT holds logic, whether it reads the last top-level CTE, whether WITH appears below
 * the root, and whether the root WITH is recursive. Each check pushes at most one fault.
 */
#include "rilo/rules/model/query_shape.h"

#include <algorithm>
#include <optional>
#include <string>

#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/query_facts.h"

namespace rilo {
namespace {

bool has_ctes(const sql::Query& query) {
  return query.with != nullptr && !query.with->ctes.empty();
}

bool has_joins(const sql::Select& select) {
  for (const sql::TableWithJoins* item : select.from) {
    if (!item->joins.empty()) return true;
  }
  return false;
}

// HAVING, QUALIFY, DISTINCT and the SELECT list are left to other rules.
bool terminal_select_has_logic(const sql::Query& root) {
  const sql::Select* select = root_select(root);
  // A root that is not a plain SELECT, such as a set operation, or a root without CTEs counts as
  // logic, so every CTE-less model faults here.
  return select == nullptr || !has_ctes(root) || select->where != nullptr ||
         has_group_by(*select) || has_joins(*select);
}

}  // namespace

void check_terminal_select_logic(const ModelCheckInput& input, const RuleMetadata& rule) {
  if (terminal_select_has_logic(input.facts.root)) input.faults.push(fault(input.model, rule));
}

void check_terminal_select_source(const ModelCheckInput& input, const RuleMetadata& rule) {
  const sql::Query& root = input.facts.root;
  // Models without CTEs are left to ZEMTS001.
  if (!has_ctes(root)) return;
  // The name is compared by exact rendered text in reads_only_table.
  const std::string_view final_cte = root.with->ctes.back()->name.value;
  const sql::Select* select = root_select(root);
  if (select != nullptr && reads_only_table(*select, final_cte)) {
    // A read of the final CTE that filters or groups gets the "logic outside" message; any other
    // source gets the "must read" one.
    if (is_simple_select(*select)) return;
    input.faults.push(custom_fault_impl(input.model, rule, std::nullopt,
                                        "terminal SELECT contains logic outside the final CTE"));
    return;
  }
  input.faults.push(custom_fault_impl(input.model, rule, std::nullopt,
                                      "terminal SELECT must read from the final top-level CTE"));
}

void check_nested_with(const ModelCheckInput& input, const RuleMetadata& rule) {
  // The query list holds CTE queries and parenthesized set branches too, so a CTE with its own
  // WITH is counted.
  const auto with_clauses = std::ranges::count_if(
      input.facts.queries, [](const sql::Query* query) { return query->with != nullptr; });
  // The root's own WITH is the one allowed.
  const auto allowed = input.facts.root.with != nullptr ? 1 : 0;
  // For example, a root WITH plus one CTE with its own WITH gives 2 > 1, which is a fault.
  if (with_clauses > allowed) input.faults.push(fault(input.model, rule));
}

void check_recursive_with(const ModelCheckInput& input, const RuleMetadata& rule) {
  const sql::With* with = input.facts.root.with;
  if (with != nullptr && with->recursive) input.faults.push(fault(input.model, rule));
}

}  // namespace rilo
