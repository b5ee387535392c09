#include "rilo/config/config_json.h"

#include <map>
#include <string_view>
#include <vector>

#include "rilo/config/json_source.h"

namespace rilo {

std::expected<RiloConfig, json::Error> read_config(json::Reader& reader) {
  config_reading::JsonSource source(reader);
  RiloConfig config;
  if (auto ok = config_reading::read(source, config); !ok) return std::unexpected(ok.error());
  return config;
}

namespace {

void write_list(json::Writer& writer, const std::vector<std::string>& items) {
  writer.begin_array();
  for (const std::string& item : items) writer.string(item);
  writer.end_array();
}

void write_map(json::Writer& writer, const std::map<std::string, uint32_t>& map) {
  writer.begin_object();
  for (const auto& [key, value] : map) writer.key(key).number(uint64_t{value});
  writer.end_object();
}

void write_map(json::Writer& writer, const std::map<std::string, std::string>& map) {
  writer.begin_object();
  for (const auto& [key, value] : map) writer.key(key).string(value);
  writer.end_object();
}

void write_map(json::Writer& writer, const std::map<std::string, json::Object>& map) {
  writer.begin_object();
  for (const auto& [key, options] : map) {
    writer.key(key).begin_object();
    for (const auto& [name, value] : options) writer.key(name).value(value);
    writer.end_object();
  }
  writer.end_object();
}

void write_entry(json::Writer& writer, const ThresholdOverride& entry) {
  writer.begin_object().key("paths");
  write_list(writer, entry.paths);
  writer.key("thresholds");
  write_map(writer, entry.thresholds);
  writer.key("reason").string(entry.reason).end_object();
}

void write_entry(json::Writer& writer, const RuleException& entry) {
  writer.begin_object();
  writer.key("rule").string(entry.rule);
  writer.key("path").string(entry.path);
  writer.key("reason").string(entry.reason);
  writer.end_object();
}

void write_entry(json::Writer& writer, const RuleIgnore& entry) {
  writer.begin_object().key("rules");
  write_list(writer, entry.rules);
  writer.key("paths");
  write_list(writer, entry.paths);
  writer.key("reason").string(entry.reason).end_object();
}

void write_entry(json::Writer& writer, const SelectStarAllow& entry) {
  writer.begin_object().key("paths");
  write_list(writer, entry.paths);
  writer.key("reason").string(entry.reason).end_object();
}

template <class Entry>
void write_entries(json::Writer& writer, const std::vector<Entry>& entries) {
  writer.begin_array();
  for (const Entry& entry : entries) write_entry(writer, entry);
  writer.end_array();
}

void write_sections(json::Writer& writer, const RiloConfig& config) {
  writer.key("sql_tests").begin_object();
  writer.key("pipeline_directory").string(config.sql_tests.pipeline_directory);
  writer.end_object();
  writer.key("layout").begin_object().key("levels");
  write_list(writer, config.layout.levels);
  writer.key("domain_roots");
  write_list(writer, config.layout.domain_roots);
  writer.end_object();
  writer.key("cache").begin_object();
  writer.key("enabled").boolean(config.cache.enabled);
  writer.key("require_cacheable").boolean(config.cache.require_cacheable);
  writer.end_object();
}

}  // namespace

void write_config(json::Writer& writer, const RiloConfig& config) {
  writer.begin_object();
  writer.key("select");
  write_list(writer, config.select);
  writer.key("ignore");
  write_list(writer, config.ignore);
  writer.key("thresholds");
  write_map(writer, config.thresholds);
  writer.key("threshold_overrides");
  write_entries(writer, config.threshold_overrides);
  writer.key("rule_options");
  write_map(writer, config.rule_options);
  writer.key("rule_exceptions");
  write_entries(writer, config.rule_exceptions);
  writer.key("rule_ignores");
  write_entries(writer, config.rule_ignores);
  writer.key("select_star_allow");
  write_entries(writer, config.select_star_allow);
  writer.key("rule_paths");
  write_list(writer, config.rule_paths);
  writer.key("rule_modules");
  write_list(writer, config.rule_modules);
  writer.key("domains");
  write_list(writer, config.domains);
  writer.key("approved_source_tokens");
  write_list(writer, config.approved_source_tokens);
  writer.key("retired_source_tokens");
  write_map(writer, config.retired_source_tokens);
  writer.key("cte_name_whitelist");
  write_list(writer, config.cte_name_whitelist);
  writer.key("cte_name_denylist");
  write_list(writer, config.cte_name_denylist);
  write_sections(writer, config);
  writer.end_object();
}

std::string config_json(const RiloConfig& config) {
  std::string out;
  json::Writer writer(out);
  write_config(writer, config);
  return out;
}

}  // namespace rilo
