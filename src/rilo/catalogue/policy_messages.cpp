#include <string>

#include "rilo/catalogue/selection.h"

namespace rilo {

// The group name stays out of the selector messages: configuration validation words
// malformed selectors the same way, whichever list they came from.
std::string policy_error(const policy::PolicyError& error) {
  using Error = policy::PolicyError;
  if (const auto* invalid = error.get_if<Error::InvalidSelector>()) {
    return "malformed rilo rule selector: " + invalid->selector;
  }
  if (const auto* unmatched = error.get_if<Error::SelectorMatchesNoConfiguredRule>()) {
    return "rilo rule selector matches no rules: " + unmatched->selector;
  }
  return "invalid rilo policy: " + error.debug_text();
}

}  // namespace rilo
