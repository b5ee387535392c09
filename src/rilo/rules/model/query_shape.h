// Checks of the query's shape: logic lives in top-level CTEs, the terminal SELECT only
// reads the final one, and the WITH clause is one flat, non-recursive list.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTS001: one fault when the terminal SELECT holds logic or there are no CTEs.
void check_terminal_select_logic(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTS002: one fault when a model with CTEs does not end in a plain read of the last.
void check_terminal_select_source(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTS301: one fault when a query of the query list other than the root has a WITH.
void check_nested_with(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTS302: one fault for WITH RECURSIVE on the root query.
void check_recursive_with(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
