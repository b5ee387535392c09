// Project-wide checks of the public declarations: no two enums with the same members,
// and every public enum and constant file inside a configured domain folder. They run
// once per evaluation (project_wide_checks.h) and report against the declaration files.
#pragma once

#include <string>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/records/model.h"
#include "rilo/records/fault_collector.h"
#include "rilo/rules/model/evaluation_context.h"

namespace rilo {

// ZEMTH101: each enum (public ones, then those of the models in request order) whose
// members equal those of an earlier one is reported, naming the latest such earlier enum.
void check_duplicate_enums(const ModelEvaluationContext& context, const RuleMetadata& rule,
                           FaultCollector& faults);

// ZEMTH201 (`declaration_domain_placement`): public enums, then public constants, must
// live at `<role>/<domain>/...` with a configured domain.
void check_declaration_placement(const ModelEvaluationContext& context, const RuleMetadata& rule,
                                 FaultCollector& faults);

// The members of an enum as one text: its (name, value) pairs sorted by name, then by
// value text, written as JSON. Equal exactly when the member multisets are equal, with
// values compared as JSON values (an integer never equals a floating-point number).
std::string enum_member_key(const Declaration& declaration);

}  // namespace rilo
