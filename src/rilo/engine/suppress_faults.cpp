/*
 * Applies the configuration's exceptions and ignores to faults through the policy suppression
 * library. Each fault is turned into a finding, exceptions become exact suppressions and ignores
 * become scoped ignores. The library then filters the findings against the codes of the rules that
 * ran. The findings that survive are mapped back to their faults by take_in_order. Library errors
 * are rewritten into rilo wording, with a stale exception named by its rule and path.
 */
#include "rilo/engine/suppress_faults.h"

#include <utility>

#include "base/pass_error.h"
#include "policy/suppressions/suppressions.h"
#include "rilo/config/rule_codes.h"
#include "rilo/engine/finding_conversion.h"
#include "rilo/engine/lifecycle_message.h"

namespace rilo {
namespace {

// Each exception becomes an exact suppression of one rule at one path with its reason; the last
// member is left unset.
std::vector<policy::ExactSuppression> exact_suppressions(const RiloConfig& config) {
  std::vector<policy::ExactSuppression> suppressions;
  suppressions.reserve(config.rule_exceptions.size());
  for (const RuleException& exception : config.rule_exceptions) {
    suppressions.push_back({exception.rule, exception.path, exception.reason, std::nullopt});
  }
  return suppressions;
}

// One scoped ignore per configured ignore, carrying its selector list and path list whole.
std::vector<policy::ScopedIgnore> scoped_ignores(const RiloConfig& config) {
  std::vector<policy::ScopedIgnore> ignores;
  ignores.reserve(config.rule_ignores.size());
  for (const RuleIgnore& ignore : config.rule_ignores) {
    ignores.push_back({ignore.rules, ignore.paths, ignore.reason});
  }
  return ignores;
}

// Only the stale case gets its own wording; every other lifecycle error keeps the shared lifecycle
// message.
std::string suppression_error(const policy::LifecycleError& error) {
  if (const auto* stale = error.get_if<policy::LifecycleError::StaleSuppression>()) {
    return "stale rilo exception suppresses no fault: " + stale->suppression.rule + " at " +
           stale->suppression.path;
  }
  return lifecycle_error_message(error);
}

}  // namespace

std::expected<std::vector<Fault>, std::string> suppress_faults(
    std::vector<Fault> faults, const RiloConfig& config, std::span<const RuleMetadata> evaluated) {
  std::vector<policy::FindingView> findings;
  findings.reserve(faults.size());
  for (const Fault& fault : faults) {
    // A fault that cannot be converted ends the whole call with that conversion's error.
    ASSIGN_OR_RETURN(const policy::FindingView finding, fault_to_finding(fault));
    findings.push_back(finding);
  }

  std::vector<std::string> evaluated_codes;
  evaluated_codes.reserve(evaluated.size());
  // Only the rules that ran decide whether an exception is stale, so the library receives just
  // their codes.
  for (const RuleMetadata& rule : evaluated) evaluated_codes.push_back(rule.code);
  const auto suppressions = exact_suppressions(config);
  const auto ignores = scoped_ignores(config);
  // The code grammar is obtained on every call, and a failure to get it fails suppression.
  ASSIGN_OR_RETURN(auto grammar, product_grammar());

  // Errors pass through suppression_error, so the caller sees rilo wording rather than the
  // library's.
  ASSIGN_OR_RETURN(const auto outcome,
                   policy::apply_suppressions(findings, evaluated_codes, suppressions, ignores,
                                              grammar),
                   suppression_error);
  // A finding turned back into a fault gives the fault it came from.
  return policy::take_in_order(faults, outcome.findings);
}

}  // namespace rilo
