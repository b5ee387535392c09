// Loading a project's configuration: the `rilo` table of <project_dir>/vantrel_project.toml,
// read, filled with defaults and validated.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "rilo/config/config.h"

namespace rilo {

inline constexpr std::string_view kProjectFileName = "vantrel_project.toml";

std::expected<RiloConfig, std::string> load_config(std::string_view project_dir);

// The loaded configuration as compact JSON in its written order.
std::expected<std::string, std::string> load_config_json(std::string_view project_dir);

}  // namespace rilo
