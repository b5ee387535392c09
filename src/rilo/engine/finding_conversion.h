// Faults as the policy library's findings, for suppression and ordering. The findings
// view the faults' texts: the library answers which faults remain and in what order, and
// the faults themselves are kept, so a fault's texts are never copied on the way.
#pragma once

#include <expected>
#include <string>

#include "policy/findings/findings.h"
#include "rilo/records/fault.h"

namespace rilo {

// Findings hold 32-bit positions: a larger line fails first ("rilo fault line exceeds
// u32"), then a larger column. The finding has no symbol and severity Error, and views
// the fault's texts.
std::expected<policy::FindingView, std::string> fault_to_finding(const Fault& fault);

}  // namespace rilo
