#include "rilo/engine/project_rules.h"

namespace rilo {

std::expected<std::vector<Fault>, std::string> evaluate_project_rules(
    const SelectedRuleMap& /*selected*/, const EvaluateRequest& /*request*/) {
  // The domain layout pass (ending with the declaration containers) and then the SQL
  // test placement pass run here once their rules are built; until then the project
  // passes report nothing.
  return std::vector<Fault>{};
}

}  // namespace rilo
