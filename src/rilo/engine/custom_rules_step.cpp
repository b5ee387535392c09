#include "rilo/engine/custom_rules_step.h"

namespace rilo {
namespace {

bool selects_custom_rule(const SelectedRuleMap& selected) {
  for (const auto& [code, rule] : selected) {
    if (rule.custom) return true;
  }
  return false;
}

}  // namespace

std::expected<std::vector<Fault>, std::string> evaluate_custom_rules(
    const EvaluateRequest& request, const SelectedRuleMap& selected) {
  if (!selects_custom_rule(selected)) return std::vector<Fault>{};
  if (!request.custom_host) {
    return std::unexpected(std::string("selected custom rilo rules require a custom host"));
  }
  if (!request.custom_host->payload.is_object()) {
    return std::unexpected(std::string("custom rilo host payload must be an object"));
  }
  // Running the host process is not part of this build. Failing here keeps a selected
  // custom rule from passing silently without having been judged.
  return std::unexpected(std::string(
      "custom rilo rule hosts are not supported by this build yet; deselect the custom rules"));
}

}  // namespace rilo
