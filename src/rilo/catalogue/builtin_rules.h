// The rules this system knows without any configuration, as fixed data.
#pragma once

#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"

namespace rilo {

// Every built-in entry carries this implementation stamp.
inline constexpr std::string_view kBuiltinImplementationFingerprint = "0.82.0";

// Fresh entries in table order (not yet sorted by code).
std::vector<RuleMetadata> builtin_rules();

}  // namespace rilo
