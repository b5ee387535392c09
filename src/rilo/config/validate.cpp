#include "rilo/config/validate.h"

#include <set>
#include <string_view>
#include <vector>

#include "glob/glob.h"
#include "glob/options.h"
#include "policy/policy/grammar.h"
#include "policy/text/blank_text.h"
#include "rilo/config/rule_codes.h"
#include "rilo/config/thresholds.h"

namespace rilo {
namespace {

using Check = std::expected<void, std::string>;

std::unexpected<std::string> fail(std::string message) {
  return std::unexpected(std::move(message));
}

// Each entry a normalized relative path, none repeated, none below another.
Check check_directory_list(const std::vector<std::string>& paths, std::string_view label,
                           std::string_view duplicate_message) {
  std::set<std::string_view> seen;
  for (const std::string& path : paths) {
    if (auto ok = validate_relative_path(path, label); !ok) return ok;
    if (!seen.insert(path).second) return fail(std::string(duplicate_message) + path);
  }
  return validate_non_overlapping_paths(paths, label);
}

Check check_layout(const RiloConfig& config) {
  if (config.layout.levels.empty()) {
    return fail("rilo.layout.levels must contain at least one normalized relative path");
  }
  if (auto ok = check_directory_list(config.layout.levels, "rilo.layout.levels",
                                     "duplicate rilo layout level: ");
      !ok) {
    return ok;
  }
  return check_directory_list(config.layout.domain_roots, "rilo.layout.domain_roots",
                              "duplicate rilo layout domain root: ");
}

Check check_pipeline_directory(const RiloConfig& config) {
  if (validate_relative_path(config.sql_tests.pipeline_directory, "")) return {};
  return fail("rilo.sql_tests.pipeline_directory must be a normalized path relative to tests/unit");
}

Check check_threshold_names(const RiloConfig& config) {
  for (const auto& [name, value] : config.thresholds) {
    if (!find_threshold(name)) return fail("unknown rilo thresholds: " + name);
  }
  return {};
}

Check check_threshold_override(const ThresholdOverride& entry) {
  if (entry.paths.empty() || entry.thresholds.empty() || policy::is_blank(entry.reason)) {
    return fail("rilo.threshold_overrides requires paths, thresholds, and reason");
  }
  for (const auto& [name, value] : entry.thresholds) {
    const auto threshold = find_threshold(name);
    if (!threshold || !threshold_spec(*threshold).overridable) {
      return fail("unknown rilo threshold override: " + name);
    }
  }
  for (const std::string& path : entry.paths) {
    if (policy::is_blank(path)) return fail("rilo threshold override paths must be non-empty globs");
    if (auto glob = glob::Glob::compile(path, glob::kDefaultOptions); !glob) {
      return fail("invalid rilo threshold override path " + path + ": " + glob.error().text());
    }
  }
  return {};
}

Check check_selectors(const policy::RuleCodeGrammar& grammar,
                      const std::vector<std::string>& selectors) {
  for (const std::string& selector : selectors) {
    if (!grammar.rule_selector_is_valid(selector)) {
      return fail("malformed rilo rule selector: " + selector);
    }
  }
  return {};
}

Check check_rule_codes(const policy::RuleCodeGrammar& grammar, const RiloConfig& config) {
  if (auto ok = check_selectors(grammar, config.select); !ok) return ok;
  if (auto ok = check_selectors(grammar, config.ignore); !ok) return ok;
  for (const auto& [code, options] : config.rule_options) {
    if (!grammar.rule_code_is_exact(code)) return fail("invalid rilo rule code: " + code);
  }
  for (const RuleException& entry : config.rule_exceptions) {
    if (policy::is_blank(entry.rule) || policy::is_blank(entry.path) || policy::is_blank(entry.reason)) {
      return fail("rilo.rule_exceptions fields must be non-empty strings");
    }
    if (!grammar.rule_code_is_exact(entry.rule)) return fail("invalid rilo rule code: " + entry.rule);
  }
  for (const RuleIgnore& entry : config.rule_ignores) {
    if (entry.rules.empty() || entry.paths.empty() || policy::is_blank(entry.reason)) {
      return fail("rilo.rule_ignores requires rules, paths, and reason");
    }
    if (auto ok = check_selectors(grammar, entry.rules); !ok) return ok;
  }
  return {};
}

Check check_select_star_allow(const RiloConfig& config) {
  for (const SelectStarAllow& entry : config.select_star_allow) {
    if (entry.paths.empty() || policy::is_blank(entry.reason)) {
      return fail("rilo.select_star_allow requires paths and reason");
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> validate(const RiloConfig& config) {
  if (auto ok = check_layout(config); !ok) return ok;
  if (auto ok = check_pipeline_directory(config); !ok) return ok;
  if (auto ok = check_threshold_names(config); !ok) return ok;
  for (const ThresholdOverride& entry : config.threshold_overrides) {
    if (auto ok = check_threshold_override(entry); !ok) return ok;
  }
  // The namespaces of the product's rules and of project-defined rules.
  auto grammar = product_grammar();
  if (!grammar) return fail(grammar.error());
  if (auto ok = check_rule_codes(*grammar, config); !ok) return ok;
  return check_select_star_allow(config);
}

}  // namespace rilo
