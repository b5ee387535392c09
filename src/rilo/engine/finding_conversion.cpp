/*
 * Checks that a fault's line and column fit in 32 bits before narrowing them, then builds a view
 * whose code, path, message and remediation refer to the fault's own texts.
 */
#include "rilo/engine/finding_conversion.h"

#include <cstdint>
#include <limits>

namespace rilo {

std::expected<policy::FindingView, std::string> fault_to_finding(const Fault& fault) {
  // The casts below are exact because both values were checked against this limit.
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  if (fault.line > kMax) return std::unexpected(std::string("rilo fault line exceeds u32"));
  if (fault.column > kMax) return std::unexpected(std::string("rilo fault column exceeds u32"));
  return policy::FindingView{
      .code = fault.code,
      .path = fault.path,
      .message = fault.message,
      .symbol = std::nullopt,
      .remediation = fault.remediation.view(),
      .line = static_cast<uint32_t>(fault.line),
      .column = static_cast<uint32_t>(fault.column),
      .severity = policy::Severity::Error,
  };
}

}  // namespace rilo
