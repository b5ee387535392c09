// Column names against declared types, per declared column: ZEMTN001 (is_, has_, can_
// names are BOOLEAN), ZEMTN002 (_at, _ts, _timestamp names are timestamps) and ZEMTN003
// (_date names are DATE).
#pragma once

#include "rilo/rules/model/checks.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// At most one of the three per column: the first whose name pattern matches decides,
// and reports only when its code is selected. `rules` holds ZEMTN001, ZEMTN002,
// ZEMTN003 in that order.
CheckResult check_column_names(const ModelCheckInput& input, const RowRules& rules);

}  // namespace rilo
