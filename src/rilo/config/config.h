// The project's rule configuration: the `rilo` table of vantrel_project.toml, also
// carried as `config` inside every request.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json/value.h"

namespace rilo {

// Every key of the list entries below is required.
struct ThresholdOverride {
  std::vector<std::string> paths;  // globs, default matcher mode
  std::map<std::string, uint32_t> thresholds;
  std::string reason;
};

struct RuleException {
  std::string rule;  // an exact rule code
  std::string path;  // a repository-relative file path
  std::string reason;
};

struct RuleIgnore {
  std::vector<std::string> rules;  // rule selectors
  std::vector<std::string> paths;  // repository path patterns
  std::string reason;
};

struct SelectStarAllow {
  std::vector<std::string> paths;  // globs, default matcher mode
  std::string reason;
};

struct SqlTestPolicyConfig {
  std::string pipeline_directory = "pipelines";  // relative to tests/unit
};

struct LayoutConfig {
  std::vector<std::string> levels = {"staging", "intermediate/clean", "intermediate/enriched",
                                     "mart"};
  std::vector<std::string> domain_roots;
};

// A configuration without a `cache` table has the cache on; a `cache` table that
// omits a key sets it to false.
struct CacheConfig {
  bool enabled = true;
  bool require_cacheable = false;
};

// The 18 keys, in their written order.
struct RiloConfig {
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  std::map<std::string, uint32_t> thresholds;
  std::vector<ThresholdOverride> threshold_overrides;
  std::map<std::string, json::Object> rule_options;
  std::vector<RuleException> rule_exceptions;
  std::vector<RuleIgnore> rule_ignores;
  std::vector<SelectStarAllow> select_star_allow;
  std::vector<std::string> rule_paths;
  std::vector<std::string> rule_modules;
  std::vector<std::string> domains;
  std::vector<std::string> approved_source_tokens;
  std::map<std::string, std::string> retired_source_tokens;
  std::vector<std::string> cte_name_whitelist;
  std::vector<std::string> cte_name_denylist;
  SqlTestPolicyConfig sql_tests;
  LayoutConfig layout;
  CacheConfig cache;
};

}  // namespace rilo
