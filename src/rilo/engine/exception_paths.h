// Exceptions must name files that exist, so a renamed or deleted file does not leave a
// silent exception behind.
#pragma once

#include <expected>
#include <string>

#include "rilo/config/config.h"

namespace rilo {

// Each `rule_exceptions` path, joined to `project_dir`, must be a regular file (a link
// to one counts); else "rilo exception path does not exist: {}" with the path as written.
std::expected<void, std::string> check_exception_paths(const RiloConfig& config,
                                                       const std::string& project_dir);

}  // namespace rilo
