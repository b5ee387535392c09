// The project-wide passes that run before the models: the domain layout of models and
// declarations, then the placement and naming of SQL tests.
#pragma once

#include <vector>

#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo {

// Their faults, layout first, open the evaluation's fault list. The passes never fail:
// what they find wrong is a fault.
std::vector<Fault> evaluate_project_rules(const SelectedRuleMap& selected,
                                          const EvaluateRequest& request);

}  // namespace rilo
