// The checks that model evaluation used to run for the first model only, because their
// verdicts read the whole request: ZEMTH101 (duplicate enums), ZEMTH201 (declaration
// placement) and ZEMTX201 (custom-rule coverage). Their faults belong to no model, so
// they run once per evaluation beside the models and never enter a model's cached
// result: the answer cannot depend on which models a request holds or which of them the
// cache answers.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/catalogue/rule_registry.h"
#include "rilo/records/fault.h"
#include "rilo/records/fault_collector.h"
#include "rilo/rules/model/evaluation_context.h"

namespace rilo {

using ProjectWideCheckFunction = void (*)(const ModelEvaluationContext& context,
                                          const RuleMetadata& rule, FaultCollector& faults);

struct ProjectWideCheck {
  RuleCode code;
  ProjectWideCheckFunction check = nullptr;
};

// Every project-wide check, in the order they run.
std::span<const ProjectWideCheck> project_wide_checks();

// The faults of the selected project-wide checks, in the order of the table.
std::vector<Fault> evaluate_project_wide_checks(const ModelEvaluationContext& context);

// Whether `code` is one that only the project-wide checks report.
bool is_project_wide_code(std::string_view code);

}  // namespace rilo
