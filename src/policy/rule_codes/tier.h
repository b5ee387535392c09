#pragma once

#include <string_view>

namespace policy {

enum class PolicyTier { Blocking, Warning, Ignored };

// The variant name: "Blocking", "Warning" or "Ignored".
std::string_view to_string(PolicyTier tier);

}  // namespace policy
