// ZEMTS501: top-level CTE names must say what the CTE holds.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTS501: a fault at the name of every top-level CTE whose name, ASCII-lower-cased, is
// a placeholder (`cte1`, `tmp`, `x`, `data`, `final2`) and not whitelisted.
void check_cte_names(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
