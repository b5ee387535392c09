/*
 * Indexes exact suppressions by rule code, then by path, so a finding is matched with two hash
 * lookups plus a third for its symbol.
 */
#include "policy/suppressions/exact_index.h"

#include <string>

namespace policy {
namespace {

std::unexpected<LifecycleError> location_error(std::string_view what,
                                               const ExactSuppression& suppression) {
  return std::unexpected<LifecycleError>(LifecycleError::Message{
      std::string(what) + " for " + suppression.rule + " at " + suppression.path});
}

}  // namespace

std::expected<void, LifecycleError> ExactIndex::insert(size_t index,
                                                      const ExactSuppression& suppression) {
  // operator[] creates the rule and path entries on first use; a location with neither a file
  // entry nor symbols matches nothing.
  ExactLocation& location = by_rule_[suppression.rule][suppression.path];
  if (location.file) return location_error("overlapping exact suppressions", suppression);
  if (!suppression.symbol) {
    if (!location.symbols.empty()) {
      return location_error("overlapping exact suppressions", suppression);
    }
    location.file = index;
    return {};
  }
  // emplace keeps the first index for a symbol and reports a repeat through its bool.
  if (!location.symbols.emplace(*suppression.symbol, index).second) {
    return location_error("duplicate exact suppression", suppression);
  }
  return {};
}

std::optional<size_t> ExactIndex::matching(const FindingView& finding) const {
  if (by_rule_.empty()) return std::nullopt;
  const auto rule = by_rule_.find(finding.code);
  if (rule == by_rule_.end()) return std::nullopt;
  const auto location = rule->second.find(finding.path);
  if (location == rule->second.end()) return std::nullopt;
  // A whole-file suppression wins, and a finding without a symbol can match nothing else.
  if (location->second.file) return location->second.file;
  if (!finding.symbol) return std::nullopt;
  const auto symbol = location->second.symbols.find(*finding.symbol);
  if (symbol == location->second.symbols.end()) return std::nullopt;
  return symbol->second;
}

}  // namespace policy
