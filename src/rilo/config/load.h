// Loading a project's configuration: the `rilo` table of <project_dir>/vantrel_project.toml,
// read, filled with defaults and validated.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "rilo/config/config.h"

namespace rilo {

inline constexpr std::string_view kProjectFileName = "vantrel_project.toml";
// The largest project file that is read. It is written by hand: a [rilo] table with ten
// thousand rule exceptions, each a rule, a path and a reason, takes about 2 MiB. The
// TOML reader's tree takes several times the text in memory, so a larger file is
// refused before it is read rather than held whole.
inline constexpr uint64_t kMaxProjectFileBytes = uint64_t{4} << 20;

std::expected<RiloConfig, std::string> load_config(std::string_view project_dir);

// The loaded configuration as compact JSON in its written order.
std::expected<std::string, std::string> load_config_json(std::string_view project_dir);

}  // namespace rilo
