#include "rilo/config/load.h"

#include <filesystem>

#include "rilo/config/config_json.h"
#include "rilo/config/text_file.h"
#include "rilo/config/toml_config.h"
#include "rilo/config/validate.h"

namespace rilo {

std::expected<RiloConfig, std::string> load_config(std::string_view project_dir) {
  const std::filesystem::path file = std::filesystem::path(project_dir) / kProjectFileName;
  const std::string file_label = file.string();
  auto text = read_text_file(file);
  if (!text) return std::unexpected(load_error(file_label, text.error()));
  auto config = config_from_toml(*text, file_label);
  if (!config) return config;
  if (auto ok = validate(*config); !ok) return std::unexpected(ok.error());
  return config;
}

std::expected<std::string, std::string> load_config_json(std::string_view project_dir) {
  auto config = load_config(project_dir);
  if (!config) return std::unexpected(config.error());
  return config_json(*config);
}

}  // namespace rilo
