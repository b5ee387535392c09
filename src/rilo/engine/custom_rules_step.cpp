/*
 * Runs the selected project-defined rules in an external host process and returns its faults. The
 * selected custom codes are gathered first; when there are none, the call returns at once, before
 * the request's host is even looked at. Otherwise the host's payload object is copied with
 * `selected_codes` added, and the host runs with a timeout and output limits. Its answer is parsed
 * as faults, and any fault for a code that was not selected fails the whole step.
 */
#include "rilo/engine/custom_rules_step.h"

#include <set>
#include <string_view>

#include "base/pass_error.h"
#include "json/value.h"
#include "policy/host/custom_host.h"
#include "rilo/engine/lifecycle_message.h"
#include "rilo/records/fault_json.h"

namespace rilo {
namespace {

// What a host may produce before it is stopped.
constexpr uint64_t kHostStdoutLimit = 16 * 1024 * 1024;
// These limits go into the host settings: 16 MiB for standard output and 1 MiB for standard error.
constexpr uint64_t kHostStderrLimit = 1024 * 1024;

// The selected custom codes, in ascending order (the map is ordered by code).
std::set<std::string, std::less<>> selected_custom_codes(const SelectedRuleMap& selected) {
  // `std::less<>` lets `contains` below look up a `string_view` code without building a string.
  std::set<std::string, std::less<>> codes;
  for (const auto& [code, rule] : selected) {
    if (rule.custom) codes.insert(code);
  }
  return codes;
}

json::Value host_payload(const json::Object& payload,
                         const std::set<std::string, std::less<>>& codes) {
  // The payload is copied, so the request's payload is left as it was; `insert_or_assign` replaces
  // any `selected_codes` the project already set.
  json::Object with_codes = payload;
  json::Array code_values(codes.begin(), codes.end());
  with_codes.insert_or_assign("selected_codes", json::Value(std::move(code_values)));
  return json::Value(std::move(with_codes));
}

std::expected<std::vector<Fault>, std::string> read_fault_payload(std::string_view text) {
  // Errors from reading the faults are turned into their text, the form `run_custom_host` is given
  // here.
  ASSIGN_OR_RETURN(std::vector<Fault> faults, read_faults(text), &json::Error::text);
  return faults;
}

}  // namespace

std::expected<std::vector<Fault>, std::string> evaluate_custom_rules(
    const EvaluateRequest& request, const SelectedRuleMap& selected) {
  const auto codes = selected_custom_codes(selected);
  // Checked before the host, so a request that selects no custom rule may name no host at all.
  if (codes.empty()) return std::vector<Fault>{};
  if (!request.custom_host) {
    return std::unexpected(std::string("selected custom rilo rules require a custom host"));
  }
  const CustomHostSpec& host = *request.custom_host;
  const json::Object* payload = host.payload.if_object();
  if (payload == nullptr) {
    return std::unexpected(std::string("custom rilo host payload must be an object"));
  }
  const policy::CustomHostRequest host_request{policy::kCustomHostProtocol, host.runtime_version,
                                               host_payload(*payload, codes)};
  const policy::CustomHostSettings settings{
      host.program, host.arguments, policy::ExecutionTimeout::from_millis(host.timeout_millis),
      kHostStdoutLimit, kHostStderrLimit};
  // A host lifecycle error becomes "invalid rilo lifecycle: …" through `lifecycle_error_message`.
  ASSIGN_OR_RETURN(
      auto answer,
      policy::run_custom_host<std::vector<Fault>>(settings, host_request, read_fault_payload),
      lifecycle_error_message);
  if (!answer.payload) {
    return std::unexpected(
        std::string("custom rilo host returned no fault payload after successful validation"));
  }
  for (const Fault& fault : *answer.payload) {
    // One foreign code rejects the whole answer, and none of its faults are returned.
    if (!codes.contains(fault.code.view())) {
      return std::unexpected("custom rilo host returned a fault for unselected rule " +
                             std::string(fault.code.view()));
    }
  }
  return std::move(*answer.payload);
}

}  // namespace rilo
