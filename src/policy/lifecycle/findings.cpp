/*
 * Gives findings one fixed order over all their fields, so that a report lists them the same way
 * however they were produced, and counts them by severity for the summary.
 */
#include "policy/lifecycle/findings.h"

#include <algorithm>
#include <tuple>

namespace policy {

// std::string compares as unsigned bytes, and std::optional orders nullopt first.
bool finding_less(const Finding& a, const Finding& b) {
  // Field by field, path first: location decides before code and text, and severity only breaks
  // the last ties.
  return std::tie(a.path, a.line, a.column, a.code, a.symbol, a.message, a.remediation,
                  a.severity) <
         std::tie(b.path, b.line, b.column, b.code, b.symbol, b.message, b.remediation,
                  b.severity);
}

void sort_findings(std::vector<Finding>& findings) {
  // Findings equal in every compared field keep their input order.
  std::stable_sort(findings.begin(), findings.end(), finding_less);
}

std::vector<Finding> sorted_findings(std::span<const Finding> findings) {
  std::vector<Finding> sorted(findings.begin(), findings.end());
  sort_findings(sorted);
  return sorted;
}

ReportSummary report_summary(std::span<const Finding> findings, uint64_t used_suppressions,
                             uint64_t ignored_findings) {
  ReportSummary summary{.used_suppressions = used_suppressions,
                        .ignored_findings = ignored_findings};
  for (const Finding& finding : findings) {
    // Every severity other than Error counts as a warning.
    ++(finding.severity == Severity::Error ? summary.errors : summary.warnings);
  }
  return summary;
}

}  // namespace policy
