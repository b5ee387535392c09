// How the policy library sees a catalogue entry. Found by argument-dependent lookup,
// so any policy call over RuleMetadata lists must include this header.
#pragma once

#include "policy/rule_codes/rule_facts.h"
#include "rilo/catalogue/rule_metadata.h"

namespace rilo {

// Every rule is its own implementation: the code doubles as the implementation key.
inline policy::RuleFacts policy_facts(const RuleMetadata& rule) {
  return policy::RuleFacts{
      .code = rule.code,
      .enabled_by_default = rule.enabled_by_default,
      .implementation_key = rule.code,
  };
}

}  // namespace rilo
