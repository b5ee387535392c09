/*
 * Keeps the table of project-wide checks and runs those selected in the context, in table order,
 * into one fault list. It also answers whether a code belongs to the table.
 */
#include "rilo/rules/model/project_wide_checks.h"

#include <algorithm>
#include <string>

#include "rilo/rules/model/custom_rule_coverage.h"
#include "rilo/rules/model/declarations.h"

namespace rilo {
namespace {

// The order of the project-wide checks, stated once.
constexpr ProjectWideCheck kProjectWideChecks[] = {
    {rule_code("duplicate-enums"), check_duplicate_enums},
    {rule_code("declaration-domain-placement"), check_declaration_placement},
    {rule_code("custom-rule-test-coverage"), check_custom_rule_coverage},
};

}  // namespace

std::span<const ProjectWideCheck> project_wide_checks() { return kProjectWideChecks; }

std::vector<Fault> evaluate_project_wide_checks(const ModelEvaluationContext& context) {
  std::vector<Fault> faults;
  FaultCollector collector(faults);
  for (const ProjectWideCheck& row : kProjectWideChecks) {
    // A check runs only when its code is selected; the matching rule metadata is passed to it.
    const auto selected = context.selected.find(std::string(row.code));
    if (selected != context.selected.end()) row.check(context, selected->second, collector);
  }
  return faults;
}

// A linear scan over the table's rows.
bool is_project_wide_code(std::string_view code) {
  return std::ranges::any_of(kProjectWideChecks,
                             [&](const ProjectWideCheck& row) { return row.code == code; });
}

}  // namespace rilo
