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

// Appends the faults to `faults` in the order the checks produced them, or fails with the
// error text that ends the whole evaluation (SQL that is not exactly one query, an
// invalid glob of a check), appending nothing. They depend on the model and the context
// alone; the checks that read the whole request run beside the models
// (project_wide_checks.h).
std::expected<void, std::string> evaluate_model(const Model& model,
                                                const ModelEvaluationContext& context,
                                                std::vector<Fault>& faults);
// The same, the faults alone.
std::expected<std::vector<Fault>, std::string> evaluate_model(
    const Model& model, const ModelEvaluationContext& context);

}  // namespace rilo
