// The per-model rule runner: parses the model's SQL, derives the facts the checks
// share, and runs the selected checks in their fixed order.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "rilo/records/fault.h"
#include "rilo/records/model.h"
#include "rilo/rules/model/evaluation_context.h"

namespace rilo {

// The faults in the order the checks produced them, or the error text that ends the
// whole evaluation (SQL that is not exactly one query, an invalid glob of a check).
// `project_flag` switches on the project-wide checks; the pipeline sets it for one
// model per evaluation.
std::expected<std::vector<Fault>, std::string> evaluate_model(
    const Model& model, const ModelEvaluationContext& context, bool project_flag);

}  // namespace rilo
