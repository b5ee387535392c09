// Reading a RiloConfig from any source of values: the JSON reader (request `config`)
// and a TOML table (vantrel_project.toml). The key lists, types and defaults are stated
// once here; a source only knows how to walk its own values.
//
// A source offers:
//   record(fields, read_field)  an object whose keys come from `fields`; read_field(slot)
//                               reads the value of each key; unknown, repeated and missing
//                               required keys are errors
//   list(read_element)          an array; read_element() reads each element
//   map(read_member)            an object of any keys; read_member(key) reads each value
//   value(x)                    a string, bool, unsigned 32-bit integer or untyped object
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "json/error.h"
#include "json/fields.h"
#include "json/value.h"
#include "rilo/config/config.h"

namespace rilo::config_reading {

using ReadResult = std::expected<void, json::Error>;

template <class Source>
ReadResult read(Source& source, std::string& out);
template <class Source>
ReadResult read(Source& source, bool& out);
template <class Source>
ReadResult read(Source& source, uint32_t& out);
template <class Source>
ReadResult read(Source& source, json::Object& out);
template <class Source, class T>
ReadResult read(Source& source, std::vector<T>& out);
template <class Source, class V>
ReadResult read(Source& source, std::map<std::string, V>& out);
template <class Source>
ReadResult read(Source& source, ThresholdOverride& out);
template <class Source>
ReadResult read(Source& source, RuleException& out);
template <class Source>
ReadResult read(Source& source, RuleIgnore& out);
template <class Source>
ReadResult read(Source& source, SelectStarAllow& out);
template <class Source>
ReadResult read(Source& source, SqlTestPolicyConfig& out);
template <class Source>
ReadResult read(Source& source, LayoutConfig& out);
template <class Source>
ReadResult read(Source& source, CacheConfig& out);
template <class Source>
ReadResult read(Source& source, RiloConfig& out);

// The keys of the `rilo` table, in their written order.
inline constexpr json::Field kConfigFields[] = {
    {"select", 0},
    {"ignore", 1},
    {"thresholds", 2},
    {"threshold_overrides", 3},
    {"rule_options", 4},
    {"rule_exceptions", 5},
    {"rule_ignores", 6},
    {"select_star_allow", 7},
    {"rule_paths", 8},
    {"rule_modules", 9},
    {"domains", 10},
    {"approved_source_tokens", 11},
    {"retired_source_tokens", 12},
    {"cte_name_whitelist", 13},
    {"cte_name_denylist", 14},
    {"sql_tests", 15},
    {"layout", 16},
    {"cache", 17},
};

// Default records are built outside the templates: GCC 12 fails on the default member
// initialisers of these records inside a template.
void reset_to_default(SqlTestPolicyConfig& out);
void reset_to_default(LayoutConfig& out);
void reset_to_default(RiloConfig& out);

template <class Source>
ReadResult read(Source& source, std::string& out) {
  return source.value(out);
}

template <class Source>
ReadResult read(Source& source, bool& out) {
  return source.value(out);
}

template <class Source>
ReadResult read(Source& source, uint32_t& out) {
  return source.value(out);
}

template <class Source>
ReadResult read(Source& source, json::Object& out) {
  return source.value(out);
}

// A present list replaces the default one; it never extends it.
template <class Source, class T>
ReadResult read(Source& source, std::vector<T>& out) {
  out.clear();
  return source.list([&]() -> ReadResult {
    T item{};
    if (auto ok = read(source, item); !ok) return ok;
    out.push_back(std::move(item));
    return {};
  });
}

// A repeated key in a map: the last one wins, as in every untyped object.
template <class Source, class V>
ReadResult read(Source& source, std::map<std::string, V>& out) {
  out.clear();
  return source.map([&](std::string key) -> ReadResult {
    V value{};
    if (auto ok = read(source, value); !ok) return ok;
    out.insert_or_assign(std::move(key), std::move(value));
    return {};
  });
}

template <class Source>
ReadResult read(Source& source, ThresholdOverride& out) {
  static constexpr json::Field kFields[] = {
      {"paths", 0, true}, {"thresholds", 1, true}, {"reason", 2, true}};
  return source.record(kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read(source, out.paths);
      case 1: return read(source, out.thresholds);
      default: return read(source, out.reason);
    }
  });
}

template <class Source>
ReadResult read(Source& source, RuleException& out) {
  static constexpr json::Field kFields[] = {
      {"rule", 0, true}, {"path", 1, true}, {"reason", 2, true}};
  return source.record(kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read(source, out.rule);
      case 1: return read(source, out.path);
      default: return read(source, out.reason);
    }
  });
}

template <class Source>
ReadResult read(Source& source, RuleIgnore& out) {
  static constexpr json::Field kFields[] = {
      {"rules", 0, true}, {"paths", 1, true}, {"reason", 2, true}};
  return source.record(kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read(source, out.rules);
      case 1: return read(source, out.paths);
      default: return read(source, out.reason);
    }
  });
}

template <class Source>
ReadResult read(Source& source, SelectStarAllow& out) {
  static constexpr json::Field kFields[] = {{"paths", 0, true}, {"reason", 1, true}};
  return source.record(kFields, [&](unsigned slot) -> ReadResult {
    if (slot == 0) return read(source, out.paths);
    return read(source, out.reason);
  });
}

template <class Source>
ReadResult read(Source& source, SqlTestPolicyConfig& out) {
  static constexpr json::Field kFields[] = {{"pipeline_directory", 0}};
  reset_to_default(out);
  return source.record(kFields, [&](unsigned) { return read(source, out.pipeline_directory); });
}

template <class Source>
ReadResult read(Source& source, LayoutConfig& out) {
  static constexpr json::Field kFields[] = {{"levels", 0}, {"domain_roots", 1}};
  reset_to_default(out);
  return source.record(kFields, [&](unsigned slot) -> ReadResult {
    if (slot == 0) return read(source, out.levels);
    return read(source, out.domain_roots);
  });
}

// A present `cache` table starts from false, unlike the default record.
template <class Source>
ReadResult read(Source& source, CacheConfig& out) {
  static constexpr json::Field kFields[] = {{"enabled", 0}, {"require_cacheable", 1}};
  out = CacheConfig{.enabled = false, .require_cacheable = false};
  return source.record(kFields, [&](unsigned slot) -> ReadResult {
    if (slot == 0) return read(source, out.enabled);
    return read(source, out.require_cacheable);
  });
}

template <class Source>
ReadResult read(Source& source, RiloConfig& out) {
  reset_to_default(out);
  return source.record(kConfigFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read(source, out.select);
      case 1: return read(source, out.ignore);
      case 2: return read(source, out.thresholds);
      case 3: return read(source, out.threshold_overrides);
      case 4: return read(source, out.rule_options);
      case 5: return read(source, out.rule_exceptions);
      case 6: return read(source, out.rule_ignores);
      case 7: return read(source, out.select_star_allow);
      case 8: return read(source, out.rule_paths);
      case 9: return read(source, out.rule_modules);
      case 10: return read(source, out.domains);
      case 11: return read(source, out.approved_source_tokens);
      case 12: return read(source, out.retired_source_tokens);
      case 13: return read(source, out.cte_name_whitelist);
      case 14: return read(source, out.cte_name_denylist);
      case 15: return read(source, out.sql_tests);
      case 16: return read(source, out.layout);
      default: return read(source, out.cache);
    }
  });
}

}  // namespace rilo::config_reading
