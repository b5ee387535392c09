#include "policy/findings/findings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace policy {

// std::string compares as unsigned bytes, and std::optional orders nullopt first.
bool finding_less(const Finding& a, const Finding& b) {
  return std::tie(a.path, a.line, a.column, a.code, a.symbol, a.message, a.remediation,
                  a.severity) <
         std::tie(b.path, b.line, b.column, b.code, b.symbol, b.message, b.remediation,
                  b.severity);
}

namespace {

// The leading keys of a finding as integers, so most comparisons touch neither the
// finding nor its texts: the rank of its path among the distinct paths, then line and
// column with absent as 0.
struct SortKey {
  size_t path_rank;
  uint64_t line;
  uint64_t column;
  size_t index;
};

uint64_t optional_key(std::optional<uint32_t> value) { return value ? uint64_t{*value} + 1 : 0; }

std::vector<SortKey> sort_keys(const std::vector<Finding>& findings) {
  std::unordered_map<std::string_view, size_t> rank_of;
  for (const Finding& finding : findings) rank_of.emplace(finding.path, 0);
  std::vector<std::string_view> paths;
  paths.reserve(rank_of.size());
  for (const auto& [path, rank] : rank_of) paths.push_back(path);
  std::ranges::sort(paths);
  for (size_t rank = 0; rank < paths.size(); ++rank) rank_of[paths[rank]] = rank;

  std::vector<SortKey> keys;
  keys.reserve(findings.size());
  for (size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    keys.push_back(SortKey{rank_of[finding.path], optional_key(finding.line),
                           optional_key(finding.column), i});
  }
  return keys;
}

}  // namespace

// Sorts compact keys and moves each finding once: a finding is a few hundred bytes with
// its texts elsewhere on the heap, and comparing or moving those on every merge step
// cost far more than the integers.
void sort_findings(std::vector<Finding>& findings) {
  std::vector<SortKey> keys = sort_keys(findings);
  std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.path_rank != b.path_rank) return a.path_rank < b.path_rank;
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    return finding_less(findings[a.index], findings[b.index]);
  });
  std::vector<Finding> sorted;
  sorted.reserve(findings.size());
  for (const SortKey& key : keys) sorted.push_back(std::move(findings[key.index]));
  findings = std::move(sorted);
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
    ++(finding.severity == Severity::Error ? summary.errors : summary.warnings);
  }
  return summary;
}

}  // namespace policy
