// Checks of what guards a model: an enforced contract, enough audits, enough tests.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTR401: the model's config must say `"contract": "enforced"`.
void check_enforced_contract(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTX001 and ZEMTX002: at least the model's `min_audits_per_model` audits and
// `min_tests_per_model` targeting tests, threshold overrides applied.
void check_minimum_audits(const ModelCheckInput& input, const RuleMetadata& rule);
void check_minimum_tests(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
