// The opening that `evaluate_json` and `selected_codes_json` share: read the request
// text, check its version, validate its configuration, join the catalogue with its
// custom rules and select. The first failure ends the request with its text.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/records/request.h"

namespace rilo {

template <class Request>
struct RequestSelection {
  Request request;
  // The built-in catalogue joined with the request's custom rules, by code.
  std::vector<RuleMetadata> rules;
  // The blocking rules the configuration selects, in rule-list order.
  std::vector<RuleMetadata> selected;
};

// A text that does not read fails with "invalid rilo request: {}".
std::expected<RequestSelection<EvaluateRequest>, std::string> read_and_select_evaluate(
    std::string_view request_text);

// A text that does not read fails with "invalid rilo policy request: {}".
std::expected<RequestSelection<ResolveRulesRequest>, std::string> read_and_select_resolve_rules(
    std::string_view request_text);

}  // namespace rilo
