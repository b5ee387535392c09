// The SQL test pass: where unit tests and scenarios live and how they are named
// (ZEMTT001 to ZEMTT004, ZEMTT101).
#pragma once

#include <vector>

#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo::sql_test_policy {

// Rule by rule in the order ZEMTT001, 002, 003, 004, 101; unit tests by source path and
// block index, scenarios by source path. Never fails.
std::vector<Fault> evaluate_project(const SelectedRuleMap& selected,
                                    const EvaluateRequest& request);

}  // namespace rilo::sql_test_policy
