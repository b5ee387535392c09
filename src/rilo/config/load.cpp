/*
 * Reads the project file under a directory, parses its rilo table from TOML and validates the
 * result, optionally rendering it as JSON. Each step returns on its first error, so validation
 * only sees a fully parsed configuration.
 */
#include "rilo/config/load.h"

#include <filesystem>

#include "base/pass_error.h"
#include "rilo/config/config_json.h"
#include "rilo/config/text_file.h"
#include "rilo/config/toml_config.h"
#include "rilo/config/validate.h"

namespace rilo {

std::expected<RiloConfig, std::string> load_config(std::string_view project_dir) {
  const std::filesystem::path file = std::filesystem::path(project_dir) / kProjectFileName;
  const std::string file_label = file.string();
  // Read failures are wrapped with the file path here; parse failures already name it, since
  // config_from_toml receives the same label.
  ASSIGN_OR_RETURN(const std::string text, read_text_file(file, kMaxProjectFileBytes),
                   [&](const std::string& reason) { return load_error(file_label, reason); });
  ASSIGN_OR_RETURN(RiloConfig config, config_from_toml(text, file_label));
  RETURN_IF_ERROR(validate(config));
  return config;
}

std::expected<std::string, std::string> load_config_json(std::string_view project_dir) {
  ASSIGN_OR_RETURN(auto config, load_config(project_dir));
  return config_json(config);
}

}  // namespace rilo
