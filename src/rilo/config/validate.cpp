/*
 * Runs the checks on a configuration section by section and stops at the first failure, whose
 * message becomes the result. Each check returns a `Check`, and `RETURN_IF_ERROR` hands a failure
 * straight back, so later sections are never looked at. The order is layout, pipeline directory,
 * threshold names, each threshold override, rule codes, then `select_star_allow`. The rule code
 * grammar is built only after the threshold checks pass, so a failure to build it is reported only
 * for configurations whose earlier sections are valid.
 */
#include "rilo/config/validate.h"

#include <set>
#include <string_view>
#include <vector>

#include "base/pass_error.h"
#include "glob/glob.h"
#include "glob/options.h"
#include "policy/rule_codes/grammar.h"
#include "policy/text/blank_text.h"
#include "rilo/config/rule_codes.h"
#include "rilo/config/thresholds.h"

namespace rilo {
namespace {

using Check = std::expected<void, std::string>;

// Wraps a message so that it converts to a failed `Check`.
std::unexpected<std::string> fail(std::string message) {
  return std::unexpected(std::move(message));
}

// Each entry a normalized relative path, none repeated, none below another.
Check check_directory_list(const std::vector<std::string>& paths, std::string_view label,
                           std::string_view duplicate_message) {
  // The views point into `paths`, which outlives the set. Duplicates are found by exact string
  // comparison, after each path has passed its own check: ["src", "src"] fails on the second entry
  // with the message followed by "src".
  std::set<std::string_view> seen;
  for (const std::string& path : paths) {
    RETURN_IF_ERROR(validate_relative_path(path, label));
    if (!seen.insert(path).second) return fail(std::string(duplicate_message) + path);
  }
  // Overlap is checked only once every entry is valid and unique.
  return validate_non_overlapping_paths(paths, label);
}

Check check_layout(const RiloConfig& config) {
  // Only `levels` needs an entry; `domain_roots` has no such minimum here.
  if (config.layout.levels.empty()) {
    return fail("rilo.layout.levels must contain at least one normalized relative path");
  }
  RETURN_IF_ERROR(check_directory_list(config.layout.levels, "rilo.layout.levels",
                                       "duplicate rilo layout level: "));
  return check_directory_list(config.layout.domain_roots, "rilo.layout.domain_roots",
                              "duplicate rilo layout domain root: ");
}

Check check_pipeline_directory(const RiloConfig& config) {
  // The result of `validate_relative_path` is tested only as success or failure: its own message,
  // built with an empty label, is discarded and replaced by the fixed text below.
  if (validate_relative_path(config.sql_tests.pipeline_directory, "")) return {};
  return fail("rilo.sql_tests.pipeline_directory must be a normalized path relative to tests/unit");
}

Check check_threshold_names(const RiloConfig& config) {
  for (const auto& [name, value] : config.thresholds) {
    // Only the names are checked here, not their values.
    if (!find_threshold(name)) return fail("unknown rilo thresholds: " + name);
  }
  return {};
}

Check check_threshold_override(const ThresholdOverride& entry) {
  // A reason made only of blank text counts as missing.
  if (entry.paths.empty() || entry.thresholds.empty() || policy::is_blank(entry.reason)) {
    return fail("rilo.threshold_overrides requires paths, thresholds, and reason");
  }
  for (const auto& [name, value] : entry.thresholds) {
    const auto threshold = find_threshold(name);
    // A known threshold that is not marked overridable gets the same message as a misspelled name.
    if (!threshold || !threshold_spec(*threshold).overridable) {
      return fail("unknown rilo threshold override: " + name);
    }
  }
  for (const std::string& path : entry.paths) {
    if (policy::is_blank(path)) return fail("rilo threshold override paths must be non-empty globs");
    // The glob is compiled only to prove that it is valid and is then dropped; a compile error
    // becomes a message that names the path.
    RETURN_IF_ERROR(glob::Glob::compile(path, glob::kDefaultOptions),
                    [&](const glob::Error& error) {
                      return "invalid rilo threshold override path " + path + ": " + error.text();
                    });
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
  RETURN_IF_ERROR(check_selectors(grammar, config.select));
  RETURN_IF_ERROR(check_selectors(grammar, config.ignore));
  // Only the keys must be exact codes, while `select` and `ignore` entries need only be valid
  // selectors. The option values are not checked here.
  for (const auto& [code, options] : config.rule_options) {
    if (!grammar.rule_code_is_exact(code)) return fail("invalid rilo rule code: " + code);
  }
  for (const RuleException& entry : config.rule_exceptions) {
    // Whether the path exists is not checked here; `check_exception_paths` does that during
    // evaluation.
    if (policy::is_blank(entry.rule) || policy::is_blank(entry.path) || policy::is_blank(entry.reason)) {
      return fail("rilo.rule_exceptions fields must be non-empty strings");
    }
    if (!grammar.rule_code_is_exact(entry.rule)) return fail("invalid rilo rule code: " + entry.rule);
  }
  for (const RuleIgnore& entry : config.rule_ignores) {
    if (entry.rules.empty() || entry.paths.empty() || policy::is_blank(entry.reason)) {
      return fail("rilo.rule_ignores requires rules, paths, and reason");
    }
    RETURN_IF_ERROR(check_selectors(grammar, entry.rules));
  }
  return {};
}

Check check_select_star_allow(const RiloConfig& config) {
  for (const SelectStarAllow& entry : config.select_star_allow) {
    // The paths are not compiled as globs here, unlike threshold override paths.
    if (entry.paths.empty() || policy::is_blank(entry.reason)) {
      return fail("rilo.select_star_allow requires paths and reason");
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> validate(const RiloConfig& config) {
  RETURN_IF_ERROR(check_layout(config));
  RETURN_IF_ERROR(check_pipeline_directory(config));
  RETURN_IF_ERROR(check_threshold_names(config));
  for (const ThresholdOverride& entry : config.threshold_overrides) {
    RETURN_IF_ERROR(check_threshold_override(entry));
  }
  // The namespaces of the product's rules and of project-defined rules.
  ASSIGN_OR_RETURN(const auto grammar, product_grammar());
  RETURN_IF_ERROR(check_rule_codes(grammar, config));
  return check_select_star_allow(config);
}

}  // namespace rilo
