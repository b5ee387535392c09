// ZEMTS000: where standalone comments may stand in a model's SQL.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTS000: a fault at column 1 of every comment line that is not the first one inside a
// `name AS (` opening, and of every line with a trailing comment. The test is textual.
void check_comment_placement(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
