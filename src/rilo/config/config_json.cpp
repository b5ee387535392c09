/*
 * Joins the configuration to JSON. Reading wraps the reader in a JsonSource and runs the shared
 * table-driven reader, and writing produces the declared-order form through each record's table.
 */
#include "rilo/config/config_json.h"

#include "base/pass_error.h"
#include "rilo/config/json_source.h"

namespace rilo {

std::expected<RiloConfig, json::Error> read_config(json::Reader& reader) {
  RiloConfig config;
  // On a failed read the partly filled record is dropped and only the error is returned.
  RETURN_IF_ERROR(read_into(reader, config));
  return config;
}

std::expected<void, json::Error> read_into(json::Reader& reader, RiloConfig& out) {
  config_reading::JsonSource source(reader);
  return config_reading::read(source, out);
}

void write_config(json::Writer& writer, const RiloConfig& config) {
  write_json(writer, config, json::KeyOrder::Declared);
}

std::string config_json(const RiloConfig& config) {
  std::string out;
  json::Writer writer(out);
  write_config(writer, config);
  return out;
}

}  // namespace rilo
