/*
 * Judges SQL unit tests and scenarios against up to five selected rules: canonical roots, file
 * names, mirrored directories, structured test names and scenario descriptions. evaluate_project
 * resolves which rules run and returns nothing when none do. Otherwise it sorts unit tests by
 * source path and block index and scenarios by source path. Each test's allowed subjects and
 * expected directory are derived from the scope index only when a rule needs them. The rules then
 * run one after another over the sorted lists, so all faults of one rule precede those of the
 * next.
 */
#include "rilo/rules/project/sql_test_policy.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "policy/text/white_space.h"
#include "rilo/rules/project/selected_rule.h"
#include "rilo/rules/project/test_names.h"
#include "rilo/rules/project/test_targets.h"
#include "rilo/rules/project/text_parts.h"
#include "rilo/rules/project/unicode_text.h"

namespace rilo::sql_test_policy {
namespace {

using project::kUnitTestRoot;
constexpr std::string_view kScenarioRoot = "tests/scenarios";
constexpr std::string_view kTestPrefix = "test_";

// A unit test with what its rules derive from the scope index, computed once.
struct UnitTest {
  // Points into request.sql_tests, so a UnitTest must not outlive the request.
  const SqlTestFact* fact;
  // Left empty unless the file-name or test-name rule runs.
  std::vector<std::string_view> allowed_subjects;
  // Filled only when the mirroring rule runs; nothing here means the test is not checked for
  // mirroring.
  std::optional<std::string> expected_directory;
};

// The file name without a final ".sql".
std::string_view file_base(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // For a/b/test_orders__totals.sql, the base is test_orders__totals.
  if (base.size() > 3 && base.ends_with(".sql")) base.remove_suffix(4);
  return base;
}

// Everything before the last "/", with "\" written as "/".
std::string directory_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  // Only "/" is searched, so in a\b/c.sql the directory is a\b, then written as a/b; a path with
  // no "/" has an empty directory.
  std::string directory(slash == std::string_view::npos ? std::string_view()
                                                        : path.substr(0, slash));
  std::ranges::replace(directory, '\\', '/');
  return directory;
}

bool under_root(std::string_view ownership_root, std::string_view source_path,
                std::string_view root) {
  return ownership_root == root && source_path.size() > root.size() + 1 &&
         source_path.starts_with(root) && source_path[root.size()] == '/';
}

std::string block(const SqlTestFact& test) {
  return "unit test block " + std::to_string(test.block_index);
}

Fault name_fault(const RuleMetadata& rule, const SqlTestFact& test, std::string_view reason,
                 std::optional<std::string_view> hint) {
  // Without a hint, the suggested name keeps the <resolved_subject> placeholder.
  return path_fault(test.source_path, rule.code, block(test) + " " + std::string(reason),
                    "Add name \"" + std::string(hint.value_or("<resolved_subject>")) +
                        "__<expected_behavior>\" to this TEST header.");
}

void canonical_roots(const RuleMetadata& rule, const std::vector<UnitTest>& tests,
                     const std::vector<const SqlScenarioFact*>& scenarios,
                     std::vector<Fault>& out) {
  const std::string unit_root(kUnitTestRoot);
  const std::string scenario_root(kScenarioRoot);
  for (const UnitTest& test : tests) {
    const SqlTestFact& fact = *test.fact;
    if (under_root(fact.ownership_root, fact.source_path, kUnitTestRoot)) continue;
    out.push_back(path_fault(fact.source_path, rule.code,
                             block(fact) + " is outside the canonical " + unit_root + "/ root",
                             "Move this unit test beneath " + unit_root + "/."));
  }
  for (const SqlScenarioFact* scenario : scenarios) {
    if (under_root(scenario->ownership_root, scenario->source_path, kScenarioRoot)) continue;
    out.push_back(path_fault(scenario->source_path, rule.code,
                             "scenario is outside the canonical " + scenario_root + "/ root",
                             "Move this scenario beneath " + scenario_root + "/."));
  }
}

// The file name's behaviour may be the header's, or a shorter form the header's extends.
bool behavior_agrees(std::string_view file_rest, const std::vector<std::string_view>& subjects,
                     const std::optional<project::StructuredName>& header) {
  // The file remainder is parsed with the same allowed subjects as the header.
  const auto file = project::structured_name(file_rest, subjects);
  // An unparsable file name or header is not counted as disagreement here.
  if (!file || !header) return true;
  const std::string header_behavior = project::slug(header->behavior);
  // Header behaviour returns_total_when_empty agrees with file behaviour returns_total, because
  // the next character is "_", but not with returns_tot.
  return header_behavior == file->behavior ||
         (header_behavior.starts_with(file->behavior) &&
          header_behavior.size() > file->behavior.size() &&
          header_behavior[file->behavior.size()] == '_');
}

void unit_test_file_name(const RuleMetadata& rule, const UnitTest& test,
                         std::vector<Fault>& out) {
  const SqlTestFact& fact = *test.fact;
  const std::string_view base = file_base(fact.source_path);
  std::optional<project::StructuredName> header;
  if (fact.explicit_name) {
    header = project::structured_name(*fact.explicit_name, test.allowed_subjects);
  }
  // A file passes only with the test_ prefix and a canonical remainder; when the header has an
  // explicit name, the behaviours must also agree.
  if (base.starts_with(kTestPrefix)) {
    const std::string_view rest = base.substr(kTestPrefix.size());
    if (project::canonical_identity(rest) &&
        (!fact.explicit_name || behavior_agrees(rest, test.allowed_subjects, header))) {
      return;
    }
  }
  std::string remediation = "Rename this file to test_<subject>__<behavior>.sql.";
  // A parsed header supplies a concrete file name to suggest; otherwise the generic pattern stays.
  if (header) {
    remediation = "Rename this file to test_" + project::slug(header->subject) + "__" +
                  project::slug(header->behavior) + ".sql.";
  }
  out.push_back(path_fault(fact.source_path, rule.code,
                           block(fact) + " filename does not follow test_<subject>__<behavior>.sql",
                           remediation));
}

void scenario_file_name(const RuleMetadata& rule, const SqlScenarioFact& scenario,
                        std::vector<Fault>& out) {
  const std::string_view base = file_base(scenario.source_path);
  // A scenario name needs a "__" separator as well as a canonical identity.
  if (base.find("__") != std::string_view::npos && project::canonical_identity(base)) return;
  out.push_back(path_fault(scenario.source_path, rule.code,
                           "scenario filename does not follow <subject>__<behavior>.sql",
                           "Rename this file to <business subject>__<behavior>.sql."));
}

void mirrored_directory(const RuleMetadata& rule, const UnitTest& test, std::vector<Fault>& out) {
  if (!test.expected_directory) return;
  const std::string& expected = *test.expected_directory;
  // The test's directory, with backslashes written as slashes, must equal the expected one
  // exactly.
  if (directory_of(test.fact->source_path) == expected) return;
  out.push_back(path_fault(test.fact->source_path, rule.code,
                           block(*test.fact) + " resolves to resources mirrored by " +
                               expected + "/",
                           "Move this test file beneath " + expected + "/."));
}

// An allowed subject names the target when the slugs agree; "pipeline" is also named by
// any subject with a "pipeline" part (sales_pipeline).
bool subject_matches(std::string_view allowed, const std::string& subject_slug) {
  // Both sides are compared as slugs; only the allowed subject pipeline also gets the part match
  // below.
  const std::string allowed_slug = project::slug(allowed);
  if (allowed_slug == subject_slug) return true;
  if (allowed_slug != "pipeline") return false;
  // Scans the "_"-separated parts: sales_pipeline has parts sales and pipeline and matches, while
  // pipelines does not.
  size_t start = 0;
  while (true) {
    const size_t end = subject_slug.find('_', start);
    if (std::string_view(subject_slug).substr(start, end - start) == "pipeline") return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

void structured_test_name(const RuleMetadata& rule, const UnitTest& test,
                          std::vector<Fault>& out) {
  const SqlTestFact& fact = *test.fact;
  // Checks run in order and stop at the first failure, so a test gets at most one name fault.
  if (!fact.explicit_name) {
    out.push_back(name_fault(rule, fact, "the TEST block has no explicit name", std::nullopt));
    return;
  }
  const auto name = project::structured_name(*fact.explicit_name, test.allowed_subjects);
  if (!name) {
    out.push_back(name_fault(
        rule, fact, "the TEST name must contain a nonempty subject and behavior separated by '__'",
        std::nullopt));
    return;
  }
  if (project::generic(name->subject) || project::generic(name->behavior)) {
    out.push_back(name_fault(rule, fact, "the TEST name uses a generic subject or behavior",
                             std::nullopt));
    return;
  }
  // With no allowed subjects derived, any non-generic subject is accepted.
  if (test.allowed_subjects.empty()) return;
  const std::string subject_slug = project::slug(name->subject);
  // The subject is slugged once and matched against each allowed subject.
  if (std::ranges::any_of(test.allowed_subjects, [&](std::string_view allowed) {
        return subject_matches(allowed, subject_slug);
      })) {
    return;
  }
  // The first allowed subject is offered as the hint.
  out.push_back(name_fault(rule, fact,
                           "the TEST subject '" + std::string(name->subject) +
                               "' does not identify its resolved target; expected " +
                               project::join(test.allowed_subjects, " or "),
                           test.allowed_subjects.front()));
}

void scenario_description(const RuleMetadata& rule, const SqlScenarioFact& scenario,
                          std::vector<Fault>& out) {
  // A missing description becomes an empty view and so fails the check below.
  const std::string_view description =
      scenario.description ? policy::trim_white_space(*scenario.description) : std::string_view();
  const std::string_view base = file_base(scenario.source_path);
  const size_t separator = base.find("__");
  // The behaviour is what follows the first "__" in the base name, and is empty when there is
  // none.
  const std::string_view behavior =
      separator == std::string_view::npos ? std::string_view() : base.substr(separator + 2);
  // Passes only with a non-empty, non-generic description and a non-generic behaviour.
  if (!description.empty() && !project::generic(description) && !project::generic(behavior)) {
    return;
  }
  out.push_back(path_fault(scenario.source_path, rule.code,
                           "scenario description or filename uses a generic case label",
                           "Write a concrete business description and a "
                           "<subject>__<behavior>.sql filename."));
}

// A null entry means that rule is not selected.
struct TestRules {
  const RuleMetadata* roots;
  const RuleMetadata* file_names;
  const RuleMetadata* mirroring;
  const RuleMetadata* test_names;
  const RuleMetadata* scenario_descriptions;
};

// Unit tests by source path, then block index; equal keys keep request order.
std::vector<UnitTest> unit_tests_in_order(const EvaluateRequest& request, const TestRules& rules) {
  std::vector<const SqlTestFact*> facts;
  facts.reserve(request.sql_tests.size());
  for (const SqlTestFact& fact : request.sql_tests) facts.push_back(&fact);
  std::ranges::stable_sort(facts, [](const SqlTestFact* a, const SqlTestFact* b) {
    // For (b.sql, 1), (a.sql, 2), (a.sql, 0), the order becomes (a.sql, 0), (a.sql, 2), (b.sql,
    // 1).
    if (const auto order = a->source_path <=> b->source_path; order != 0) return order < 0;
    return a->block_index < b->block_index;
  });
  std::vector<UnitTest> tests;
  tests.reserve(facts.size());
  for (const SqlTestFact* fact : facts) tests.push_back({fact, {}, std::nullopt});
  const bool need_subjects = rules.file_names || rules.test_names;
  // When no rule needs derived data, the scope lookup is never built.
  if (!need_subjects && !rules.mirroring) return tests;
  // One lookup serves every test and is built over all of the request's SQL tests.
  const project::ScopeLookup lookup(request.scope_index, request.sql_tests);
  for (UnitTest& test : tests) {
    if (need_subjects) test.allowed_subjects = project::allowed_subjects(*test.fact, lookup);
    if (rules.mirroring) {
      test.expected_directory = project::expected_directory(
          *test.fact, lookup, request.config.sql_tests.pipeline_directory);
    }
  }
  return tests;
}

std::vector<const SqlScenarioFact*> scenarios_in_order(const EvaluateRequest& request) {
  std::vector<const SqlScenarioFact*> scenarios;
  scenarios.reserve(request.sql_scenarios.size());
  for (const SqlScenarioFact& scenario : request.sql_scenarios) scenarios.push_back(&scenario);
  // Stable, so scenarios with the same path keep request order.
  std::ranges::stable_sort(scenarios, {}, &SqlScenarioFact::source_path);
  return scenarios;
}

}  // namespace

std::vector<Fault> evaluate_project(const SelectedRuleMap& selected,
                                    const EvaluateRequest& request) {
  using project::selected_rule;
  // The binding follows kRules order: roots, file names, mirroring, test names, scenario
  // descriptions.
  const auto& [roots, file_names, mirroring, test_names, scenario_descriptions] = kRules;
  const TestRules rules{selected_rule(selected, roots), selected_rule(selected, file_names),
                        selected_rule(selected, mirroring), selected_rule(selected, test_names),
                        selected_rule(selected, scenario_descriptions)};
  std::vector<Fault> faults;
  // With no rule selected, sorting and the scope lookup are skipped.
  if (!rules.roots && !rules.file_names && !rules.mirroring && !rules.test_names &&
      !rules.scenario_descriptions) {
    return faults;
  }
  const std::vector<UnitTest> tests = unit_tests_in_order(request, rules);
  const std::vector<const SqlScenarioFact*> scenarios = scenarios_in_order(request);

  // Roots are checked for tests and then scenarios; file names below follow the same order, tests
  // before scenarios.
  if (rules.roots) canonical_roots(*rules.roots, tests, scenarios, faults);
  if (rules.file_names) {
    for (const UnitTest& test : tests) unit_test_file_name(*rules.file_names, test, faults);
    for (const SqlScenarioFact* scenario : scenarios) {
      scenario_file_name(*rules.file_names, *scenario, faults);
    }
  }
  if (rules.mirroring) {
    for (const UnitTest& test : tests) mirrored_directory(*rules.mirroring, test, faults);
  }
  if (rules.test_names) {
    for (const UnitTest& test : tests) structured_test_name(*rules.test_names, test, faults);
  }
  if (rules.scenario_descriptions) {
    for (const SqlScenarioFact* scenario : scenarios) {
      scenario_description(*rules.scenario_descriptions, *scenario, faults);
    }
  }
  return faults;
}

}  // namespace rilo::sql_test_policy
