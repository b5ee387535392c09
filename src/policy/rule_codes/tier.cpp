/*
 * Names each policy tier; a value outside the three enumerators falls through to "Blocking".
 */
#include "policy/rule_codes/tier.h"

namespace policy {

std::string_view to_string(PolicyTier tier) {
  switch (tier) {
    case PolicyTier::Blocking:
      return "Blocking";
    case PolicyTier::Warning:
      return "Warning";
    case PolicyTier::Ignored:
      return "Ignored";
  }
  return "Blocking";
}

}  // namespace policy
