// The built-in rule catalogue and its JSON answer.
#pragma once

#include <string>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"

namespace rilo {

// Stable sort by code, comparing codes as byte strings. Built-in and custom entries
// share this one order.
void sort_by_code(std::vector<RuleMetadata>& rules);

// Fresh built-in entries, sorted by code; the caller owns them.
std::vector<RuleMetadata> catalogue();

// The compact JSON of a CatalogueResponse holding catalogue().
std::string catalogue_json();

}  // namespace rilo
