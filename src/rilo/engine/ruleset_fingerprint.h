// The ruleset fingerprint every response carries: it names the selected rules and the
// configuration they ran with.
#pragma once

#include <span>
#include <string>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/config/config.h"

namespace rilo {

// The hex SHA-256 of the declared-order JSON of [selected rules, configuration]. The
// writer cannot fail on these records, so there is no error case.
std::string ruleset_fingerprint(std::span<const RuleMetadata> selected, const RiloConfig& config);

}  // namespace rilo
