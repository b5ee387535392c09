// Findings, the library's form of a rule violation, and the one order they are reported in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace policy {

// Ordered as declared: Error before Warning.
enum class Severity { Error, Warning };

// Members have initializers so designated initializers may leave any of them out.
struct Finding {
  std::string code{};
  std::string path{};
  std::string message{};
  // A finer location inside the file; messages write it after the path behind "::".
  std::optional<std::string> symbol{};
  std::optional<std::string> remediation{};
  std::optional<uint32_t> line{};
  std::optional<uint32_t> column{};
  Severity severity = Severity::Error;

  friend bool operator==(const Finding&, const Finding&) = default;
};

// The report order, key by key: path, line, column, code, symbol, message, remediation,
// severity. Texts compare byte-wise; an absent value comes before any present one.
bool finding_less(const Finding& a, const Finding& b);

// Stable: findings that compare equal keep their relative order.
void sort_findings(std::vector<Finding>& findings);
std::vector<Finding> sorted_findings(std::span<const Finding> findings);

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
