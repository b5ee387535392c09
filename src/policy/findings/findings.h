// Findings, the library's form of a rule violation, and the one order they are reported in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace policy {

// Ordered as declared: Error before Warning.
enum class Severity { Error, Warning };

// A finding over its kind of text. Members have initializers so designated initializers
// may leave any of them out.
template <class Text>
struct BasicFinding {
  Text code{};
  Text path{};
  Text message{};
  // A finer location inside the file; messages write it after the path behind "::".
  std::optional<Text> symbol{};
  std::optional<Text> remediation{};
  std::optional<uint32_t> line{};
  std::optional<uint32_t> column{};
  Severity severity = Severity::Error;

  friend bool operator==(const BasicFinding&, const BasicFinding&) = default;
};

// A finding that owns its texts.
using Finding = BasicFinding<std::string>;
// A finding that views the texts of a caller's own record, for a caller that keeps its
// records and asks only which remain and in what order (so no text is copied).
using FindingView = BasicFinding<std::string_view>;

FindingView view_of(const Finding& finding);

// The report order, key by key: path, line, column, code, symbol, message, remediation,
// severity. Texts compare byte-wise; an absent value comes before any present one.
// An object, so that it serves as a comparator of either kind of finding.
struct FindingLess {
  bool operator()(const FindingView& a, const FindingView& b) const;
  bool operator()(const Finding& a, const Finding& b) const {
    return (*this)(view_of(a), view_of(b));
  }
};
inline constexpr FindingLess finding_less;

// The positions of the findings in report order. Stable: findings that compare equal
// keep their relative order.
std::vector<size_t> report_order(std::span<const FindingView> findings);
// The same for the findings at `positions` (ascending) alone.
std::vector<size_t> report_order(std::span<const FindingView> findings,
                                 std::span<const size_t> positions);

// Stable, as report_order.
void sort_findings(std::vector<Finding>& findings);
std::vector<Finding> sorted_findings(std::span<const Finding> findings);

// Views of the findings, position for position.
std::vector<FindingView> views_of(std::span<const Finding> findings);

// The elements at `positions`, in that order, moved out of `items`.
template <class T>
std::vector<T> take_in_order(std::vector<T>& items, std::span<const size_t> positions) {
  std::vector<T> taken;
  taken.reserve(positions.size());
  for (const size_t position : positions) taken.push_back(std::move(items[position]));
  return taken;
}

struct ReportSummary {
  uint64_t errors = 0;
  uint64_t warnings = 0;
  // Carried through for the caller: how many exact suppressions were used and how many
  // findings scoped ignores removed, as the caller counted them.
  uint64_t used_suppressions = 0;
  uint64_t ignored_findings = 0;

  friend bool operator==(const ReportSummary&, const ReportSummary&) = default;
};

ReportSummary report_summary(std::span<const Finding> findings, uint64_t used_suppressions,
                             uint64_t ignored_findings);

}  // namespace policy
