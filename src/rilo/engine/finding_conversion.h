// Faults and the policy library's findings: faults become findings for suppression and
// ordering, and the findings that remain become faults again.
#pragma once

#include <expected>
#include <string>

#include "policy/findings/findings.h"
#include "rilo/records/fault.h"

namespace rilo {

// Findings hold 32-bit positions: a larger line fails first ("rilo fault line exceeds
// u32"), then a larger column. The finding has no symbol and severity Error.
std::expected<policy::Finding, std::string> fault_to_finding(Fault fault);

// An absent remediation becomes empty, an absent line or column 1; symbol and severity
// are dropped.
Fault finding_to_fault(policy::Finding finding);

}  // namespace rilo
