// The configured exceptions and ignores applied to an evaluation's faults.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/config/config.h"
#include "rilo/records/fault.h"

namespace rilo {

// The faults that remain, in report order (path, line, column, code, message,
// remediation). `evaluated` are the rules that ran: an exception for one of them that
// suppresses nothing is stale and fails ("stale rilo exception suppresses no fault: {}
// at {}"); other library errors fail as "invalid rilo lifecycle: {}".
std::expected<std::vector<Fault>, std::string> suppress_faults(
    std::vector<Fault> faults, const RiloConfig& config, std::span<const RuleMetadata> evaluated);

}  // namespace rilo
