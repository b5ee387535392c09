// Decisions on raw literals, per comparison of every SELECT: ZEMTH001 (enum columns are
// compared with declared members, not typed strings or wrapped operands) and ZEMTH002
// (numeric thresholds other than -1, 0 and 1 come from constants).
#pragma once

#include "rilo/rules/model/checks.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// A literal the author typed occurs in `authored_sql`; one produced by `@enum` or
// `@const` occurs only in the compiled `query_sql`. For each comparison: ZEMTH001, then
// ZEMTH002, each at most once, at the comparison. `rules` holds ZEMTH001, ZEMTH002.
CheckResult check_value_comparisons(const ModelCheckInput& input, const RowRules& rules);

}  // namespace rilo
