// Shared texts of the configuration tests: the written default and edits of it.
#pragma once

#include <string>
#include <string_view>

namespace config_texts {

inline constexpr std::string_view kDefaultJson =
    R"({"select":[],"ignore":[],"thresholds":{},"threshold_overrides":[],"rule_options":{},)"
    R"("rule_exceptions":[],"rule_ignores":[],"select_star_allow":[],"rule_paths":[],)"
    R"("rule_modules":[],"domains":[],"approved_source_tokens":[],"retired_source_tokens":{},)"
    R"("cte_name_whitelist":[],"cte_name_denylist":[],"sql_tests":{"pipeline_directory":"pipelines"},)"
    R"("layout":{"levels":["staging","intermediate/clean","intermediate/enriched","mart"],)"
    R"("domain_roots":[]},"cache":{"enabled":true,"require_cacheable":false}})";

// The default written form with the value of one top-level key replaced.
inline std::string default_with(std::string_view key, std::string_view value) {
  std::string text(kDefaultJson);
  const std::string marker = "\"" + std::string(key) + "\":";
  const size_t start = text.find(marker) + marker.size();
  size_t end = start;
  int depth = 0;
  do {
    const char c = text[end++];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
  } while (depth > 0);
  return text.replace(start, end - start, value);
}

}  // namespace config_texts
