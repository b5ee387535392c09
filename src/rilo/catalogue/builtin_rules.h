// The rules this system knows without any configuration, as fixed data.
#pragma once

#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/version.h"

namespace rilo {

// Every built-in entry carries this implementation stamp: the package version.
inline constexpr std::string_view kBuiltinImplementationFingerprint = kPackageVersion;

// Fresh entries in table order (not yet sorted by code).
std::vector<RuleMetadata> builtin_rules();

}  // namespace rilo
