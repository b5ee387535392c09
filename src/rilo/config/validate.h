// Validation of a configuration, whether it came from vantrel_project.toml or from a
// request. The checks run in a fixed order and the first failure is the result.
#pragma once

#include <expected>
#include <string>

#include "rilo/config/config.h"
#include "rilo/config/relative_paths.h"

namespace rilo {

std::expected<void, std::string> validate(const RiloConfig& config);

}  // namespace rilo
