// Checks of `*` in SELECT lists: where a star may stand, and that positional set
// operations never combine star branches.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTS201: a fault at every `*` outside import-shaped top-level CTEs. Models matched by
// `select_star_allow` may keep a lone star. An invalid allowance glob ends the evaluation.
CheckResult check_select_star(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTS202: one fault per positional set operation (not BY NAME) with a star branch, seen
// from every query of the query list.
void check_set_operation_star(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
