// The custom-rule step of an evaluation: the selected project-defined rules are judged
// by the project's host process.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo {

// No selected custom rule: no faults, nothing started. Otherwise the request must name
// a host whose payload is an object; the host gets that payload with `selected_codes` set
// to the selected custom codes and must answer with faults of those rules only, which are
// returned in its order.
std::expected<std::vector<Fault>, std::string> evaluate_custom_rules(
    const EvaluateRequest& request, const SelectedRuleMap& selected);

}  // namespace rilo
