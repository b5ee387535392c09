// Removing findings after the rules ran: exact suppressions (one rule in one file or
// symbol, held to account when they match nothing) and scoped ignores (rules chosen by
// selectors in files chosen by path patterns).
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glob/glob_set.h"
#include "policy/errors/lifecycle_error.h"
#include "policy/findings/findings.h"
#include "policy/rule_codes/grammar.h"
#include "policy/suppressions/exact_index.h"
#include "policy/suppressions/exact_suppression.h"
#include "policy/suppressions/text_hash.h"

namespace policy {

struct ScopedIgnore {
  std::vector<std::string> rules{};  // selectors
  std::vector<std::string> paths{};  // repository path patterns
  std::string reason{};
};

// What every call needs, checked and compiled once: the exact index, one path matcher per
// ignore, and for each finding code the ignores whose selectors match it.
class PreparedSuppressions {
 public:
  std::optional<size_t> matching_exact_index(const FindingView& finding) const {
    return exact_.matching(finding);
  }
  std::optional<size_t> matching_exact_index(const Finding& finding) const {
    return matching_exact_index(view_of(finding));
  }
  bool is_scoped_ignored(const FindingView& finding) const;
  bool is_scoped_ignored(const Finding& finding) const { return is_scoped_ignored(view_of(finding)); }
  bool has_scoped_ignores() const { return !ignore_paths_.empty(); }

  // The two halves of is_scoped_ignored, for callers that remember path matches: the
  // ignores whose selectors match a code (positions, ascending), and whether one
  // ignore's patterns match a path.
  std::span<const size_t> ignores_for_code(std::string_view code) const;
  bool ignore_matches_path(size_t ignore, std::string_view path) const {
    return ignore_paths_[ignore].is_match(path);
  }

 private:
  friend std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
      std::span<const FindingView>, std::span<const std::string>,
      std::span<const ExactSuppression>, std::span<const ScopedIgnore>, const RuleCodeGrammar&);

  ExactIndex exact_;
  std::vector<glob::GlobSet> ignore_paths_;
  TextMap<std::vector<size_t>> ignores_by_code_;
};

// Checks findings, evaluated codes, suppressions and ignores in that order; the first
// failure is the result.
std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
    std::span<const FindingView> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar);
std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
    std::span<const Finding> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar);

template <class Remaining>
struct BasicSuppressionOutcome {
  // In report order.
  Remaining findings;
  // Distinct exact suppressions that matched at least one finding.
  size_t used_suppressions = 0;
  size_t ignored_findings = 0;
};
using SuppressionOutcome = BasicSuppressionOutcome<std::vector<Finding>>;
// Over views: the positions of the findings that remain.
using SuppressionPositions = BasicSuppressionOutcome<std::vector<size_t>>;

// Exact suppressions first (so a finding covered by both uses its exception), then the
// stale check over suppressions of evaluated rules, then scoped ignores.
std::expected<SuppressionPositions, LifecycleError> apply_suppressions(
    std::span<const FindingView> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar);
std::expected<SuppressionOutcome, LifecycleError> apply_suppressions(
    std::vector<Finding> findings, std::span<const std::string> evaluated_codes,
    std::span<const ExactSuppression> suppressions, std::span<const ScopedIgnore> ignores,
    const RuleCodeGrammar& grammar);

}  // namespace policy
