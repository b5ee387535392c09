// The keys of the configuration records, each record's in one table: the JSON and TOML
// readers, the writer and the TOML key checks all work from these.
#pragma once

#include "json/record_fields.h"
#include "rilo/config/config.h"

namespace rilo {

// ConfigFields<Record>::table is the record's table, keys in their written order.
template <class Record>
struct ConfigFields;

// A type is a configuration record only when it has a ConfigFields specialisation with a `table`
// member. The generic writer and the record reader in config_reading.h are constrained on this
// concept, so a new record type needs a specialisation here before either will accept it.
template <class Record>
concept ConfigRecord = requires { ConfigFields<Record>::table; };

// Every key of a list entry is required.
template <>
struct ConfigFields<ThresholdOverride> {
  // Every row is Required, so the record reader fails an entry that omits any of these keys
  // instead of giving it an empty value.
  static constexpr auto table = json::record_fields(
      json::field("paths", &ThresholdOverride::paths, json::Presence::Required),
      json::field("thresholds", &ThresholdOverride::thresholds, json::Presence::Required),
      json::field("reason", &ThresholdOverride::reason, json::Presence::Required));
};

template <>
struct ConfigFields<RuleException> {
  static constexpr auto table = json::record_fields(
      json::field("rule", &RuleException::rule, json::Presence::Required),
      json::field("path", &RuleException::path, json::Presence::Required),
      json::field("reason", &RuleException::reason, json::Presence::Required));
};

template <>
struct ConfigFields<RuleIgnore> {
  static constexpr auto table = json::record_fields(
      json::field("rules", &RuleIgnore::rules, json::Presence::Required),
      json::field("paths", &RuleIgnore::paths, json::Presence::Required),
      json::field("reason", &RuleIgnore::reason, json::Presence::Required));
};

template <>
struct ConfigFields<SelectStarAllow> {
  static constexpr auto table = json::record_fields(
      json::field("paths", &SelectStarAllow::paths, json::Presence::Required),
      json::field("reason", &SelectStarAllow::reason, json::Presence::Required));
};

template <>
struct ConfigFields<SqlTestPolicyConfig> {
  // This row is not Required: an absent key keeps the directory that start_record set, which is
  // the member's default.
  static constexpr auto table = json::record_fields(
      json::field("pipeline_directory", &SqlTestPolicyConfig::pipeline_directory));
};

template <>
struct ConfigFields<LayoutConfig> {
  // An absent `levels` keeps the four default levels, while a present list replaces them rather
  // than adding to them.
  static constexpr auto table = json::record_fields(
      json::field("levels", &LayoutConfig::levels),
      json::field("domain_roots", &LayoutConfig::domain_roots));
};

template <>
struct ConfigFields<CacheConfig> {
  // Neither row is Required, so a present `cache` table that omits a key keeps the false that
  // start_record gives a CacheConfig, not the struct's default of true.
  static constexpr auto table = json::record_fields(
      json::field("enabled", &CacheConfig::enabled),
      json::field("require_cacheable", &CacheConfig::require_cacheable));
};

// The 18 keys of the `rilo` table.
template <>
struct ConfigFields<RiloConfig> {
  // Row order is the order config_json writes the keys in. Scalar, list and map rows go to the
  // generic readers, and the `sql_tests`, `layout` and `cache` rows go to their own tables above.
  static constexpr auto table = json::record_fields(
      json::field("select", &RiloConfig::select),
      json::field("ignore", &RiloConfig::ignore),
      json::field("thresholds", &RiloConfig::thresholds),
      json::field("threshold_overrides", &RiloConfig::threshold_overrides),
      json::field("rule_options", &RiloConfig::rule_options),
      json::field("rule_exceptions", &RiloConfig::rule_exceptions),
      json::field("rule_ignores", &RiloConfig::rule_ignores),
      json::field("select_star_allow", &RiloConfig::select_star_allow),
      json::field("rule_paths", &RiloConfig::rule_paths),
      json::field("rule_modules", &RiloConfig::rule_modules),
      json::field("domains", &RiloConfig::domains),
      json::field("approved_source_tokens", &RiloConfig::approved_source_tokens),
      json::field("retired_source_tokens", &RiloConfig::retired_source_tokens),
      json::field("cte_name_whitelist", &RiloConfig::cte_name_whitelist),
      json::field("cte_name_denylist", &RiloConfig::cte_name_denylist),
      json::field("sql_tests", &RiloConfig::sql_tests),
      json::field("layout", &RiloConfig::layout),
      json::field("cache", &RiloConfig::cache));
};

}  // namespace rilo
