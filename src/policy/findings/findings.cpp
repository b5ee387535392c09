#include "policy/findings/findings.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string_view>
#include <tuple>

namespace policy {

FindingView view_of(const Finding& finding) {
  FindingView view{.code = finding.code,
                   .path = finding.path,
                   .message = finding.message,
                   .line = finding.line,
                   .column = finding.column,
                   .severity = finding.severity};
  if (finding.symbol) view.symbol = *finding.symbol;
  if (finding.remediation) view.remediation = *finding.remediation;
  return view;
}

std::vector<FindingView> views_of(std::span<const Finding> findings) {
  std::vector<FindingView> views;
  views.reserve(findings.size());
  for (const Finding& finding : findings) views.push_back(view_of(finding));
  return views;
}

namespace {

// The keys after path, line and column. std::string_view compares as unsigned bytes, and
// std::optional orders nullopt first.
std::strong_ordering compare_texts(const FindingView& a, const FindingView& b) {
  return std::tie(a.code, a.symbol, a.message, a.remediation, a.severity) <=>
         std::tie(b.code, b.symbol, b.message, b.remediation, b.severity);
}

std::strong_ordering compare(const FindingView& a, const FindingView& b) {
  if (const auto place = std::tie(a.path, a.line, a.column) <=> std::tie(b.path, b.line, b.column);
      place != 0) {
    return place;
  }
  return compare_texts(a, b);
}

// Findings of one file often share the very text of their path.
bool same_text(std::string_view a, std::string_view b) {
  return (a.data() == b.data() && a.size() == b.size()) || a == b;
}

}  // namespace

bool FindingLess::operator()(const FindingView& a, const FindingView& b) const {
  return compare(a, b) < 0;
}


namespace {

// The leading keys of a finding as integers, so most comparisons touch neither the
// finding nor its texts: the rank of its path among the distinct paths, then line and
// column with absent as 0; its position breaks ties, which makes the order stable.
struct SortKey {
  size_t path_rank;
  uint64_t line;
  uint64_t column;
  size_t position;
};

uint64_t optional_key(std::optional<uint32_t> value) { return value ? uint64_t{*value} + 1 : 0; }

// The rank of each finding's path, position for position. Findings come in runs of one
// path (a file's findings are reported together), so the paths are compared run by run,
// not finding by finding.
std::vector<size_t> path_ranks(std::span<const FindingView> findings,
                               std::span<const size_t> positions) {
  struct Run {
    std::string_view path;
    size_t first;  // in `positions`
  };
  std::vector<Run> runs;
  for (size_t k = 0; k < positions.size(); ++k) {
    const std::string_view path = findings[positions[k]].path;
    if (runs.empty() || !same_text(path, runs.back().path)) runs.push_back({path, k});
  }
  std::vector<size_t> runs_in_order(runs.size());
  for (size_t r = 0; r < runs_in_order.size(); ++r) runs_in_order[r] = r;
  // Most findings arrive with their files in order already.
  if (!std::ranges::is_sorted(runs, {}, &Run::path)) {
    std::ranges::sort(runs_in_order, {}, [&](size_t r) { return runs[r].path; });
  }
  std::vector<size_t> rank_of_run(runs.size());
  size_t rank = 0;
  for (size_t k = 0; k < runs_in_order.size(); ++k) {
    if (k > 0 && runs[runs_in_order[k]].path != runs[runs_in_order[k - 1]].path) ++rank;
    rank_of_run[runs_in_order[k]] = rank;
  }
  std::vector<size_t> ranks(positions.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    const size_t end = r + 1 < runs.size() ? runs[r + 1].first : positions.size();
    std::fill(ranks.begin() + static_cast<std::ptrdiff_t>(runs[r].first),
              ranks.begin() + static_cast<std::ptrdiff_t>(end), rank_of_run[r]);
  }
  return ranks;
}

}  // namespace

// Sorts compact keys: a finding's texts live elsewhere on the heap, and comparing them on
// every step cost far more than the integers.
std::vector<size_t> report_order(std::span<const FindingView> findings,
                                 std::span<const size_t> positions) {
  const std::vector<size_t> ranks = path_ranks(findings, positions);
  std::vector<SortKey> keys;
  keys.reserve(positions.size());
  for (size_t k = 0; k < positions.size(); ++k) {
    const FindingView& finding = findings[positions[k]];
    keys.push_back(SortKey{ranks[k], optional_key(finding.line), optional_key(finding.column),
                           positions[k]});
  }
  std::ranges::sort(keys, [&](const SortKey& a, const SortKey& b) {
    if (a.path_rank != b.path_rank) return a.path_rank < b.path_rank;
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    // One rank is one path, so only the keys after the position are left.
    const std::strong_ordering texts =
        compare_texts(findings[a.position], findings[b.position]);
    return texts != 0 ? texts < 0 : a.position < b.position;
  });
  std::vector<size_t> order;
  order.reserve(keys.size());
  for (const SortKey& key : keys) order.push_back(key.position);
  return order;
}

std::vector<size_t> report_order(std::span<const FindingView> findings) {
  std::vector<size_t> positions(findings.size());
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
  return report_order(findings, positions);
}

void sort_findings(std::vector<Finding>& findings) {
  const std::vector<size_t> order = report_order(views_of(findings));
  findings = take_in_order(findings, order);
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
