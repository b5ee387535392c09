// ZEMTS501: top-level CTE names must say what the CTE holds.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// Whether an ASCII-lower-cased CTE name is a placeholder (`cte1`, `tmp`, `x`, `data`,
// `final2`), given the configured whitelist and denylist, both compared exactly.
bool is_meaningless_cte_name(std::string_view lower_name, std::span<const std::string> whitelist,
                             std::span<const std::string> denylist);

// ZEMTS501: a fault at the name of every top-level CTE whose name is meaningless.
void check_cte_names(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
