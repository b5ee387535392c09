/*
 * Runs the two project-wide passes and concatenates their faults, the domain layout pass's first
 * and the SQL test policy pass's after them.
 */
#include "rilo/engine/project_rules.h"

#include <iterator>
#include <utility>

#include "rilo/rules/project/domain_layout.h"
#include "rilo/rules/project/sql_test_policy.h"

namespace rilo {

std::vector<Fault> evaluate_project_rules(const SelectedRuleMap& selected,
                                          const EvaluateRequest& request) {
  std::vector<Fault> faults = domain_layout::evaluate_project(selected, request);
  std::vector<Fault> test_faults = sql_test_policy::evaluate_project(selected, request);
  // The test faults are moved, not copied, onto the end.
  faults.insert(faults.end(), std::make_move_iterator(test_faults.begin()),
                std::make_move_iterator(test_faults.end()));
  return faults;
}

}  // namespace rilo
