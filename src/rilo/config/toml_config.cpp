#include "rilo/config/toml_config.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "rilo/config/toml_library.h"
#include "rilo/config/toml_nesting.h"
#include "rilo/config/toml_source.h"

namespace rilo {

std::string load_error(std::string_view file_label, std::string_view reason) {
  return "could not load rilo config from " + std::string(file_label) + ": " + std::string(reason);
}

namespace {

std::string syntax_error_text(const toml::parse_error& error) {
  const toml::source_position at = error.source().begin;
  return std::string(error.description()) + " at line " + std::to_string(at.line) + " column " +
         std::to_string(at.column);
}

std::expected<void, std::string> check_known_keys(const toml::table& rilo) {
  std::vector<std::string_view> unknown;
  for (const auto& [key, value] : rilo) {
    const bool known = std::ranges::any_of(config_reading::kConfigFields,
                                           [&](const json::Field& f) { return f.key == key.str(); });
    if (!known) unknown.push_back(key.str());
  }
  if (unknown.empty()) return {};
  std::ranges::sort(unknown);
  std::string list;
  for (std::string_view key : unknown) {
    if (!list.empty()) list += ", ";
    list += key;
  }
  return std::unexpected("unknown rilo config keys: " + list);
}

struct EntrySection {
  std::string_view name;
  std::array<std::string_view, 3> keys;
  size_t key_count;
};

// Entry keys are tested for presence before any typing, in this order.
constexpr EntrySection kEntrySections[] = {
    {"rule_exceptions", {"rule", "path", "reason"}, 3},
    {"rule_ignores", {"rules", "paths", "reason"}, 3},
    {"select_star_allow", {"paths", "reason", ""}, 2},
    {"threshold_overrides", {"paths", "thresholds", "reason"}, 3},
};

std::expected<void, std::string> check_entry_keys(const toml::table& rilo) {
  for (const EntrySection& section : kEntrySections) {
    const toml::array* entries = rilo[section.name].as_array();
    if (!entries) continue;
    for (const toml::node& entry : *entries) {
      const toml::table* table = entry.as_table();
      if (!table) continue;
      for (size_t i = 0; i < section.key_count; ++i) {
        if (!table->contains(section.keys[i])) {
          return std::unexpected("rilo." + std::string(section.name) + "." +
                                 std::string(section.keys[i]) + " must be a non-empty value");
        }
      }
    }
  }
  return {};
}

std::expected<RiloConfig, std::string> read_rilo_table(const toml::table& rilo) {
  if (auto ok = check_known_keys(rilo); !ok) return std::unexpected(ok.error());
  if (auto ok = check_entry_keys(rilo); !ok) return std::unexpected(ok.error());
  config_reading::TomlSource source(rilo);
  RiloConfig config;
  if (auto ok = config_reading::read(source, config); !ok) {
    return std::unexpected("invalid rilo config: " + ok.error().text());
  }
  return config;
}

}  // namespace

std::expected<RiloConfig, std::string> config_from_toml(std::string_view text,
                                                        std::string_view file_label) {
  if (const auto excess = find_excess_nesting(text)) {
    const json::TextPosition at = json::position_of(text, excess->offset);
    const std::string limit = excess->kind == NestingKind::Depth
                                  ? "tables and arrays nest deeper than " +
                                        std::to_string(kMaxTomlNesting) + " levels"
                                  : "arrays and inline tables nest deeper than " +
                                        std::to_string(kMaxTomlInlineNesting) +
                                        " levels within one value";
    return std::unexpected(load_error(file_label, limit + " at line " + std::to_string(at.line) +
                                                      " column " + std::to_string(at.column)));
  }
  toml::parse_result document = toml::parse(text, file_label);
  if (!document) return std::unexpected(load_error(file_label, syntax_error_text(document.error())));
  const toml::node* rilo = document.table().get("rilo");
  if (!rilo) return RiloConfig{};
  const toml::table* table = rilo->as_table();
  if (!table) return std::unexpected("rilo must be a table");
  return read_rilo_table(*table);
}

}  // namespace rilo
