/*
 * Turns the text of a project file into a RiloConfig. config_from_toml first bounds nesting, then
 * parses with toml++, then read_rilo_table rejects unknown keys, checks that every record in a
 * list section has all its keys, and only then reads typed values through TomlSource. File-level
 * failures are wrapped by load_error, and failures of the typed read are prefixed "invalid rilo
 * config".
 */
#include "rilo/config/toml_config.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/pass_error.h"
#include "json/error.h"
#include "json/fields.h"
#include "rilo/config/config_fields.h"
#include "rilo/config/toml_library.h"
#include "rilo/config/toml_nesting.h"
#include "rilo/config/toml_source.h"

namespace rilo {

std::string load_error(std::string_view file_label, std::string_view reason) {
  return "could not load rilo config from " + std::string(file_label) + ": " + std::string(reason);
}

namespace {

// The position given is the start of the region toml++ reports for the error.
std::string syntax_error_text(const toml::parse_error& error) {
  const toml::source_position at = error.source().begin;
  return std::string(error.description()) + " at line " + std::to_string(at.line) + " column " +
         std::to_string(at.column);
}

// Collects every unknown key rather than stopping at the first, and sorts them so the message
// lists them in sorted order.
std::expected<void, std::string> check_known_keys(const toml::table& rilo) {
  std::vector<std::string_view> unknown;
  for (const auto& [key, value] : rilo) {
    if (!json::find_field(ConfigFields<RiloConfig>::table.keys, key.str())) {
      unknown.push_back(key.str());
    }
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

// Maps a std::vector<T> field type to T and any other type to void, so check_entry_keys can pick
// out the sections that are lists of records.
template <class T>
struct ListOf {
  using Entry = void;
};
template <class T>
struct ListOf<std::vector<T>> {
  using Entry = T;
};

// The first key of `Entry`'s table that `entry` lacks: "rilo.{section}.{key} must be a
// non-empty value".
template <ConfigRecord Entry>
std::expected<void, std::string> check_entry_keys(std::string_view section,
                                                  const toml::table& entry) {
  for (const json::Field& key : ConfigFields<Entry>::table.keys) {
    // Only presence is tested; a present key of the wrong type is reported later by the typed
    // read.
    if (!entry.contains(key.key)) {
      return std::unexpected("rilo." + std::string(section) + "." + std::string(key.key) +
                             " must be a non-empty value");
    }
  }
  return {};
}

// Entry keys are tested for presence before any typing: the sections that are lists of
// records, in the byte-wise order of their keys; in each, the table elements in order.
std::expected<void, std::string> check_entry_keys(const toml::table& rilo) {
  static constexpr const auto& fields = ConfigFields<RiloConfig>::table;
  for (size_t i = 0; i < fields.written; ++i) {
    // Visiting each member's row exposes its C++ field type, so the check is chosen at compile
    // time.
    RETURN_IF_ERROR(json::visit_member(
        fields, fields.sorted[i], [&](const auto& row) -> std::expected<void, std::string> {
          using Entry = typename ListOf<typename std::remove_cvref_t<decltype(row)>::value_type>::Entry;
          // Fields that are not lists, whose Entry is void, and lists whose element type is not a
          // config record get no check.
          if constexpr (ConfigRecord<Entry>) {
            const toml::array* entries = rilo[row.key].as_array();
            // A missing or non-array section, and elements that are not tables, are left for the
            // typed read to report.
            if (!entries) return {};
            for (const toml::node& element : *entries) {
              const toml::table* entry = element.as_table();
              if (!entry) continue;
              RETURN_IF_ERROR(check_entry_keys<Entry>(row.key, *entry));
            }
          }
          return {};
        }));
  }
  return {};
}

// The order matters: unknown keys first, then missing entry keys, then typed reading, so a
// document with several faults reports the error of the earliest check.
std::expected<RiloConfig, std::string> read_rilo_table(const toml::table& rilo) {
  RETURN_IF_ERROR(check_known_keys(rilo));
  RETURN_IF_ERROR(check_entry_keys(rilo));
  config_reading::TomlSource source(rilo);
  RiloConfig config;
  RETURN_IF_ERROR(config_reading::read(source, config),
                  [](const json::Error& error) { return "invalid rilo config: " + error.text(); });
  return config;
}

}  // namespace

std::expected<RiloConfig, std::string> config_from_toml(std::string_view text,
                                                        std::string_view file_label) {
  // The guard runs before toml::parse, so an overly nested document never reaches the recursive
  // parser. With the inline limit of 64, an array nested 65 levels deep is refused at its 65th
  // opening bracket.
  if (const auto excess = find_excess_nesting(text)) {
    // Converts the byte offset of the offending node into a line and column for the message.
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
  // Syntax errors are wrapped with the file label and the parser's position.
  if (!document) return std::unexpected(load_error(file_label, syntax_error_text(document.error())));
  const toml::node* rilo = document.table().get("rilo");
  // A document without a rilo key yields the default configuration; load_config still validates it
  // afterwards.
  if (!rilo) return RiloConfig{};
  const toml::table* table = rilo->as_table();
  // A rilo key holding a non-table value fails before any field is read.
  if (!table) return std::unexpected("rilo must be a table");
  return read_rilo_table(*table);
}

}  // namespace rilo
