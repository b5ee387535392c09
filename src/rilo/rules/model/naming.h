// Checks of the names a model carries: its own name (grammar and domain), its source
// tokens, and the names of the models it references.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTR001: the model name follows `<domain>__<layer>__<entity>[__<source>]` and names a
// configured domain; at most one fault.
void check_model_name_grammar(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTR201: the model's own source and its non-model references use current, approved
// source tokens; at most one fault, retired tokens before unapproved ones.
void check_source_tokens(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTR301: every referenced model name follows the grammar; one fault per reference.
void check_reference_names(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
