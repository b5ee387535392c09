// The domain layout pass: where models sit in the folder layout (ZEMTR500 to ZEMTR503),
// ending with the declaration role containers (ZEMTH301 to ZEMTH305).
#pragma once

#include <vector>

#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo::domain_layout {

// The model faults in request order, then the owner trees' by (domain, level), then the
// domain tree's, then the containers'. Never fails.
std::vector<Fault> evaluate_project(const SelectedRuleMap& selected,
                                    const EvaluateRequest& request);

}  // namespace rilo::domain_layout
