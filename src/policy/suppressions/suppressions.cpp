/*
 * Validates findings, evaluated codes, exact suppressions and scoped ignores, then removes the
 * findings they cover. prepare_suppressions does all the checking and builds a
 * PreparedSuppressions. It holds the exact index keyed by suppression position, one compiled path
 * set per ignore, and, for each finding code, the ignores whose selectors match it.
 * apply_suppressions marks exact suppressions as used and fails on the first unused one whose rule
 * was evaluated. It then drops scoped-ignored findings, caching path matches per path. The owning
 * overload works on views of its findings and picks the survivors by the returned positions.
 */
#include "policy/suppressions/suppressions.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/pass_error.h"
#include "policy/paths/paths.h"
#include "policy/text/blank_text.h"

namespace policy {
namespace {

using Check = std::expected<void, LifecycleError>;

std::unexpected<LifecycleError> not_exact(std::string_view text) {
  return std::unexpected<LifecycleError>(LifecycleError::ExpectedExactRuleCode{std::string(text)});
}

std::unexpected<LifecycleError> message(std::string_view text) {
  return std::unexpected<LifecycleError>(LifecycleError::Message{std::string(text)});
}

// Fills the distinct finding codes; they view into the findings' texts. A code or a
// path already checked is not checked again: findings repeat a few codes, and come in
// runs of one path.
Check check_findings(std::span<const FindingView> findings, const RuleCodeGrammar& grammar,
                     std::vector<std::string_view>& codes) {
  // seen owns no text; its views, like those in codes, point into the findings.
  std::unordered_set<std::string_view> seen;
  std::optional<std::string_view> checked_path;
  for (const FindingView& finding : findings) {
    if (!seen.contains(finding.code)) {
      if (!grammar.rule_code_is_exact(finding.code)) return not_exact(finding.code);
      seen.insert(finding.code);
      codes.push_back(finding.code);
    }
    // Only the previous finding's path is remembered, so a path that returns after another one is
    // validated again.
    if (finding.path != checked_path) {
      RETURN_IF_ERROR(validate_repository_path(finding.path));
      checked_path = finding.path;
    }
  }
  return {};
}

Check check_evaluated_codes(std::span<const std::string> codes, const RuleCodeGrammar& grammar) {
  for (const std::string& code : codes) {
    if (!grammar.rule_code_is_exact(code)) return not_exact(code);
  }
  return {};
}

Check index_suppressions(std::span<const ExactSuppression> suppressions,
                         const RuleCodeGrammar& grammar, ExactIndex& index) {
  // Checks run per suppression in the order rule, path, reason, index; i is the position
  // ExactIndex stores and apply_suppressions marks as used.
  for (size_t i = 0; i < suppressions.size(); ++i) {
    const ExactSuppression& suppression = suppressions[i];
    if (!grammar.rule_code_is_exact(suppression.rule)) return not_exact(suppression.rule);
    RETURN_IF_ERROR(validate_repository_path(suppression.path));
    if (is_blank(suppression.reason)) return message("suppression reason must be non-empty");
    RETURN_IF_ERROR(index.insert(i, suppression));
  }
  return {};
}

Check check_ignore(const ScopedIgnore& ignore, const RuleCodeGrammar& grammar) {
  if (ignore.rules.empty() || ignore.paths.empty() || is_blank(ignore.reason)) {
    return message("scoped ignores require selectors, paths, and a non-empty reason");
  }
  for (const std::string& selector : ignore.rules) {
    // Unlike exact suppressions, ignores take selectors, checked with rule_selector_is_valid
    // rather than the exact-code test.
    if (!grammar.rule_selector_is_valid(selector)) return not_exact(selector);
  }
  return {};
}

// Findings cluster in few files, so whether an ignore's patterns match a path is worked
// out once per path and ignore rather than once per finding.
class IgnoredPaths {
 public:
  IgnoredPaths(const PreparedSuppressions& prepared, size_t ignore_count)
      : prepared_(prepared), ignore_count_(ignore_count) {}

  bool is_ignored(const FindingView& finding) {
    const std::span<const size_t> ignores = prepared_.ignores_for_code(finding.code);
    if (ignores.empty()) return false;
    auto [entry, added] = states_.try_emplace(finding.path);
    // A path's state vector is sized for all ignores the first time the path is seen and is filled
    // lazily; any_of stops at the first match, so later ignores stay Unknown.
    if (added) entry->second.assign(ignore_count_, State::Unknown);
    std::vector<State>& states = entry->second;
    return std::ranges::any_of(ignores, [&](size_t j) {
      if (states[j] == State::Unknown) {
        states[j] = prepared_.ignore_matches_path(j, finding.path) ? State::Match : State::NoMatch;
      }
      return states[j] == State::Match;
    });
  }

 private:
  enum class State : uint8_t { Unknown, Match, NoMatch };

  const PreparedSuppressions& prepared_;
  size_t ignore_count_;
  // Keys view the findings' path texts, which therefore must outlive this cache.
  std::unordered_map<std::string_view, std::vector<State>> states_;
};

bool any_selector_matches(const ScopedIgnore& ignore, std::string_view code,
                          const RuleCodeGrammar& grammar) {
  return std::ranges::any_of(ignore.rules, [&](const std::string& selector) {
    return selector_matches_code(grammar, selector, code);
  });
}

}  // namespace

std::span<const size_t> PreparedSuppressions::ignores_for_code(std::string_view code) const {
  const auto listed = ignores_by_code_.find(code);
  // A code that appears in no finding has no entry and gets an empty span.
  if (listed == ignores_by_code_.end()) return {};
  return listed->second;
}

bool PreparedSuppressions::is_scoped_ignored(const FindingView& finding) const {
  // Recomputes each path match on every call, unlike IgnoredPaths.
  return std::ranges::any_of(ignores_for_code(finding.code),
                             [&](size_t j) { return ignore_matches_path(j, finding.path); });
}

std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
    std::span<const FindingView> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar) {
  PreparedSuppressions prepared;
  std::vector<std::string_view> codes;
  RETURN_IF_ERROR(check_findings(findings, grammar, codes));
  RETURN_IF_ERROR(check_evaluated_codes(evaluated_codes, grammar));
  RETURN_IF_ERROR(index_suppressions(suppressions, grammar, prepared.exact_));
  // ignore_paths_ is pushed in ignore order, so position j here is ignore j for
  // ignore_matches_path.
  prepared.ignore_paths_.reserve(ignores.size());
  for (size_t j = 0; j < ignores.size(); ++j) {
    RETURN_IF_ERROR(check_ignore(ignores[j], grammar));
    ASSIGN_OR_RETURN(auto paths, compile_paths(ignores[j].paths));
    prepared.ignore_paths_.push_back(std::move(paths));
    // Only codes seen in the findings are indexed, and each list grows with ascending j; the work
    // is ignores times distinct codes times selectors, so 3 ignores, 10 codes and 2 selectors each
    // give 60 selector tests.
    for (std::string_view code : codes) {
      if (any_selector_matches(ignores[j], code, grammar)) {
        prepared.ignores_by_code_[std::string(code)].push_back(j);
      }
    }
  }
  return prepared;
}

std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
    std::span<const Finding> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar) {
  return prepare_suppressions(views_of(findings), evaluated_codes, suppressions, ignores,
                              grammar);
}

std::expected<SuppressionPositions, LifecycleError> apply_suppressions(
    std::span<const FindingView> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar) {
  ASSIGN_OR_RETURN(auto prepared, prepare_suppressions(findings, evaluated_codes, suppressions,
                                                       ignores, grammar));

  // used is indexed by suppression position, the same index ExactIndex returns.
  std::vector<bool> used(suppressions.size(), false);
  std::vector<size_t> kept;
  kept.reserve(findings.size());
  for (size_t i = 0; i < findings.size(); ++i) {
    // kept collects the uncovered finding positions in ascending order.
    if (const auto index = prepared.matching_exact_index(findings[i])) {
      used[*index] = true;
    } else {
      kept.push_back(i);
    }
  }

  const std::unordered_set<std::string_view> evaluated(evaluated_codes.begin(),
                                                       evaluated_codes.end());
  // An unused suppression is an error only when its rule was evaluated; one for a rule not run
  // this time passes. The lowest such position is reported.
  for (size_t i = 0; i < suppressions.size(); ++i) {
    if (!used[i] && evaluated.contains(suppressions[i].rule)) {
      return std::unexpected(LifecycleError::StaleSuppression{suppressions[i]});
    }
  }

  SuppressionPositions outcome;
  // Counts suppressions, not findings: one whole-file suppression covering five findings counts
  // once.
  outcome.used_suppressions = static_cast<size_t>(std::ranges::count(used, true));
  // With no ignores configured the cache is never built and ignored_findings stays 0.
  if (prepared.has_scoped_ignores()) {
    IgnoredPaths ignored(prepared, ignores.size());
    outcome.ignored_findings =
        std::erase_if(kept, [&](size_t i) { return ignored.is_ignored(findings[i]); });
  }
  // kept is in input order; report_order turns it into the order in which findings are reported.
  outcome.findings = report_order(findings, kept);
  return outcome;
}

std::expected<SuppressionOutcome, LifecycleError> apply_suppressions(
    std::vector<Finding> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar) {
  ASSIGN_OR_RETURN(auto positions, apply_suppressions(views_of(findings), evaluated_codes,
                                                      suppressions, ignores, grammar));
  // The positions were computed over views of `findings`, so take_in_order picks from the same
  // vector they index.
  return SuppressionOutcome{.findings = take_in_order(findings, positions.findings),
                            .used_suppressions = positions.used_suppressions,
                            .ignored_findings = positions.ignored_findings};
}

}  // namespace policy
