/*
 * Checks that guard a model. The contract check reads the model's config. The audit and test
 * checks share `check_minimum`, which resolves the threshold for the model's relative path with
 * overrides applied. It pushes one fault with a shortfall message when the given count is below
 * that threshold.
 */
#include "rilo/rules/model/contracts_and_tests.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "policy/text/quoted.h"
#include "rilo/config/thresholds.h"
#include "rilo/records/fault_makers.h"

namespace rilo {
namespace {

bool has_enforced_contract(const json::Object& config) {
  const auto found = config.find("contract");
  // A missing key, or a non-string value such as a JSON `true`, counts as not enforced.
  if (found == config.end()) return false;
  const std::string* value = found->second.if_string();
  return value != nullptr && *value == "enforced";
}

// "model {} has {} <noun>; {} required"
std::string shortfall_message(std::string_view model_name, uint32_t count, std::string_view noun,
                              uint32_t required) {
  std::string message = "model ";
  policy::append_quoted(message, model_name);
  message += " has " + std::to_string(count) + " ";
  message += noun;
  message += "; " + std::to_string(required) + " required";
  return message;
}

void check_minimum(const ModelCheckInput& input, const RuleMetadata& rule, Threshold threshold,
                   uint32_t count, std::string_view noun) {
  // Overrides keyed by the model's path can raise or lower the configured minimum for this model
  // alone.
  const uint32_t required = model_threshold(input.context.config, input.context.threshold_overrides,
                                            threshold, input.model.relative_path);
  // With a required value of 0, an unsigned count never falls short. A count of 1 against 2
  // reports "has 1 tests; 2 required".
  if (count >= required) return;
  input.faults.push(custom_fault_impl(input.model, rule, std::nullopt,
                                      shortfall_message(input.model.name, count, noun, required)));
}

}  // namespace

void check_enforced_contract(const ModelCheckInput& input, const RuleMetadata& rule) {
  if (!has_enforced_contract(input.model.config)) input.faults.push(fault(input.model, rule));
}

void check_minimum_audits(const ModelCheckInput& input, const RuleMetadata& rule) {
  check_minimum(input, rule, Threshold::MinAuditsPerModel, input.model.declared_audit_count,
                "audits");
}

void check_minimum_tests(const ModelCheckInput& input, const RuleMetadata& rule) {
  check_minimum(input, rule, Threshold::MinTestsPerModel, input.model.targeting_test_count,
                "tests");
}

}  // namespace rilo
