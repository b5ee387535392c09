// The `rilo` table of a vantrel_project.toml text, read as a RiloConfig (not yet
// validated). A document without a `rilo` table gives the default configuration.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "rilo/config/config.h"

namespace rilo {

// `file_label` names the file in "could not load rilo config from {}: {}".
std::expected<RiloConfig, std::string> config_from_toml(std::string_view text,
                                                        std::string_view file_label);

// "could not load rilo config from {}: {}"
std::string load_error(std::string_view file_label, std::string_view reason);

}  // namespace rilo
