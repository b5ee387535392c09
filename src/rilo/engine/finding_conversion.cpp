#include "rilo/engine/finding_conversion.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace rilo {

std::expected<policy::Finding, std::string> fault_to_finding(Fault fault) {
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  if (fault.line > kMax) return std::unexpected(std::string("rilo fault line exceeds u32"));
  if (fault.column > kMax) return std::unexpected(std::string("rilo fault column exceeds u32"));
  return policy::Finding{
      .code = std::move(fault.code),
      .path = std::move(fault.path),
      .message = std::move(fault.message),
      .symbol = std::nullopt,
      .remediation = std::move(fault.remediation),
      .line = static_cast<uint32_t>(fault.line),
      .column = static_cast<uint32_t>(fault.column),
      .severity = policy::Severity::Error,
  };
}

Fault finding_to_fault(policy::Finding finding) {
  return Fault{
      .code = std::move(finding.code),
      .path = std::move(finding.path),
      .line = finding.line.value_or(1),
      .column = finding.column.value_or(1),
      .message = std::move(finding.message),
      .remediation = std::move(finding.remediation).value_or(std::string()),
  };
}

}  // namespace rilo
