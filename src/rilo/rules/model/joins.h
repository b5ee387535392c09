// Join checks, per SELECT of the query list: ZEMTJ001 (comma joins), ZEMTJ002 (cross
// joins) and ZEMTJ101 (joins without a constraining ON or USING).
#pragma once

#include "rilo/rules/model/checks.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// For each SELECT: ZEMTJ001 for a FROM list of several items, then one ZEMTJ002 or
// ZEMTJ101 per offending join in join order; all at the SELECT keyword. `rules` holds
// ZEMTJ001, ZEMTJ002, ZEMTJ101 in that order.
CheckResult check_joins(const ModelCheckInput& input, const RowRules& rules);

}  // namespace rilo
