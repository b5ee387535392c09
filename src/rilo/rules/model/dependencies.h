// Checks of how a model reaches other models and sources: every __ref/__source call in
// its own top-level import CTE, and no table named directly by a qualified name.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTS101: each import CTE's violations at its name, then one fault when the calls of the
// whole SQL are not exactly the single calls of the import CTEs.
void check_dependency_imports(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTL101: a fault at every relation of the query list's SELECTs (FROM items and their
// joins) that is a table named by two or more parts, such as raw.orders.
void check_qualified_tables(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
