// One configured exception: a rule silenced in one file, or in one symbol of it.
#pragma once

#include <optional>
#include <string>

namespace policy {

struct ExactSuppression {
  std::string rule;
  std::string path;
  std::string reason;
  std::optional<std::string> symbol;

  friend bool operator==(const ExactSuppression&, const ExactSuppression&) = default;
};

}  // namespace policy
