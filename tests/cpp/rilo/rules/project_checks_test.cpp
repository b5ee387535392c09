// The project-wide checks that run once per evaluation: ZEMTH101 duplicate enums,
// ZEMTH201 declaration placement, ZEMTX201 custom-rule coverage.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/pass_error.h"
#include "json/value.h"
#include "model_fixture.h"
#include "rilo/catalogue/custom_rules.h"
#include "rilo/rules/model/declarations.h"
#include "rilo/rules/model/project_wide_checks.h"

namespace {

using rules_test::model_with_sql;

// Every model this fixture builds gets this SQL, so a model's own evaluation has a known input:
// the ordering test expects it to yield exactly one ZEMTR401 fault.
constexpr std::string_view kSql = "WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src";

// The whole request is the input of these checks.
struct ProjectCase {
  // Tests change the request in place (enums, constants, config, custom rules) before each call to
  // evaluate or faults, so later calls see earlier edits.
  rilo::EvaluateRequest request;
  // Kept apart from request.custom_rules, so a rule can be in the request without being selected,
  // as XZEMTA003 is in the coverage test.
  std::vector<rilo::CustomRule> selected_custom;

  // Starts with one model so that evaluate with model_checks always has a front() to evaluate.
  ProjectCase() { request.models = {model_with_sql(std::string(kSql))}; }

  // Builds the selection from catalogue codes, then adds each selected custom rule's metadata
  // under its own code; emplace leaves an entry that already has that code unchanged.
  rilo::SelectedRuleMap selected(const std::vector<std::string>& codes) const {
    rilo::SelectedRuleMap selected = rules_test::selected_codes(codes);
    for (const rilo::CustomRule& custom : selected_custom) {
      selected.emplace(custom.code, rilo::custom_rule_metadata(custom));
    }
    return selected;
  }

  // The project-wide checks, or with `model_checks` the first model's own evaluation.
  std::expected<std::vector<rilo::Fault>, std::string> evaluate(
      const std::vector<std::string>& codes, bool model_checks = false) const {
    const rilo::SelectedRuleMap selected_map = selected(codes);
    // Threshold overrides are resolved from the config before the context exists, because the
    // context holds them next to the config and the selection.
    ASSIGN_OR_RETURN(const auto overrides, rilo::resolve_threshold_overrides(request.config));
    const rilo::ModelEvaluationContext context{request.config, selected_map, request, overrides};
    // With model_checks only the first model is evaluated, through the same context the
    // project-wide path uses.
    if (model_checks) return rilo::evaluate_model(request.models.front(), context);
    return rilo::evaluate_project_wide_checks(context);
  }

  // An evaluation error fails the test but returns an empty list, so the caller's comparison still
  // runs and reports too.
  std::vector<rilo::Fault> faults(const std::vector<std::string>& codes) const {
    auto result = evaluate(codes);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result ? *result : std::vector<rilo::Fault>{};
  }
};

// Members default to none; memberless declarations share one key, so they count as duplicates of
// each other.
rilo::Declaration declaration(std::string name, std::string path,
                              std::vector<rilo::DeclarationMember> members = {}) {
  rilo::Declaration made;
  made.name = std::move(name);
  made.relative_path = std::move(path);
  made.members = std::move(members);
  return made;
}

rilo::Fault path_fault(std::string_view code, std::string path, std::string message,
                       std::string remediation) {
  return rilo::Fault{std::string(code), std::move(path), 1, 1, std::move(message),
                     std::move(remediation)};
}

std::string remediation_of(std::string_view code) {
  return std::string(rules_test::catalogue_rule(code).remediation);
}

// The message names the later declaration first, then the earlier one it repeats.
rilo::Fault duplicate(std::string path, std::string_view later, std::string_view earlier) {
  return path_fault("ZEMTH101", std::move(path),
                    "enum \"" + std::string(later) + "\" duplicates \"" + std::string(earlier) +
                        "\"",
                    remediation_of("ZEMTH101"));
}

// Two keys match exactly when the members match as multisets: member order is ignored, but value
// types count (1, 1.0 and "1" differ), arrays keep order and objects do not.
TEST(EnumMemberKey, EqualExactlyForEqualMemberMultisets) {
  using Members = std::vector<rilo::DeclarationMember>;
  struct Case {
    std::string_view label;
    Members a;
    Members b;
    bool equal;
  };
  const Case cases[] = {
      {"no members", {}, {}, true},
      {"order does not matter", {{"A", 1}, {"B", 2}}, {{"B", 2}, {"A", 1}}, true},
      {"names decide", {{"A", 1}}, {{"a", 1}}, false},
      {"values decide", {{"A", 1}}, {{"A", 2}}, false},
      {"integer and float differ", {{"A", 1}}, {{"A", 1.0}}, false},
      {"integer and string differ", {{"A", 1}}, {{"A", "1"}}, false},
      {"null and absent-looking string", {{"A", nullptr}}, {{"A", "null"}}, false},
      {"a multiset, not a set", {{"A", 1}, {"A", 1}}, {{"A", 1}}, false},
      {"same name, values swapped", {{"A", 1}, {"A", 2}}, {{"A", 2}, {"A", 1}}, true},
      {"objects by value", {{"A", json::Object{{"x", 1}, {"y", true}}}},
       {{"A", json::Object{{"y", true}, {"x", 1}}}}, true},
      {"arrays keep order", {{"A", json::Array{1, 2}}}, {{"A", json::Array{2, 1}}}, false},
      // A name that looks like the key's own punctuation cannot forge another key.
      {"no ambiguity through names", {{"A\",1],[\"B", 2}}, {{"A", 1}, {"B", 2}}, false},
  };
  for (const Case& c : cases) {
    // The two declarations differ in name and path, so only their members can make the keys equal.
    rilo::Declaration a = declaration("a", "enums/a.sql", c.a);
    rilo::Declaration b = declaration("b", "enums/b.sql", c.b);
    EXPECT_EQ(rilo::enum_member_key(a) == rilo::enum_member_key(b), c.equal) << c.label;
  }
}

// Public enums are scanned first, then each model's declarations in request order; each duplicate
// names the latest earlier match, so case_status points at ticket_status, not order_status, and
// priority_f differs from priority through 1.0 against 1.
TEST(DuplicateEnums, LaterDeclarationsNameTheLatestEarlierOne) {
  ProjectCase project;
  const std::vector<rilo::DeclarationMember> status = {{"OPEN", "open"}, {"DONE", "done"}};
  const std::vector<rilo::DeclarationMember> status_reordered = {{"DONE", "done"},
                                                                 {"OPEN", "open"}};
  project.request.public_enums = {
      declaration("order_status", "enums/sales/order_status.sql", status),
      declaration("priority", "enums/sales/priority.sql", {{"HIGH", 1}, {"LOW", 0}}),
      declaration("ticket_status", "enums/ops/ticket_status.sql", status_reordered),
      declaration("priority_f", "enums/ops/priority_f.sql", {{"HIGH", 1.0}, {"LOW", 0}}),
  };
  rilo::Model second = model_with_sql(std::string(kSql), "models/b.sql");
  // empty_one has no members, so it matches empty_two, which the first model declares.
  second.enum_declarations = {declaration("case_status", "models/b.sql", status),
                              declaration("empty_one", "models/b.sql")};
  project.request.models.front().enum_declarations = {declaration("empty_two", "models/a.sql")};
  // Request order of the models, not path order: the model at index 1 comes second.
  project.request.models.push_back(second);
  // models/0.sql sorts before models/a.sql by path, yet comes last here; empty_three therefore
  // duplicates empty_one, the latest memberless enum before it.
  project.request.models.push_back(model_with_sql(std::string(kSql), "models/0.sql"));
  project.request.models.back().enum_declarations = {declaration("empty_three", "models/0.sql")};

  EXPECT_EQ(project.faults({"ZEMTH101"}),
            (std::vector<rilo::Fault>{
                duplicate("enums/ops/ticket_status.sql", "ticket_status", "order_status"),
                duplicate("models/b.sql", "case_status", "ticket_status"),
                duplicate("models/b.sql", "empty_one", "empty_two"),
                duplicate("models/0.sql", "empty_three", "empty_one"),
            }));
}

TEST(DuplicateEnums, QuotedNamesAndNoFaultsWithoutDuplicates) {
  ProjectCase project;
  // Quotes and backslashes in names are escaped in the message: c\d shows as c\\d and a"b as a\"b,
  // which the raw string spells out.
  project.request.public_enums = {declaration("a\"b", "enums/x/a.sql", {{"A", 1}}),
                                  declaration("c\\d", "enums/x/c.sql", {{"A", 1}}),
                                  declaration("e", "enums/x/e.sql", {{"A", 2}})};
  EXPECT_EQ(project.faults({"ZEMTH101"}),
            (std::vector<rilo::Fault>{path_fault("ZEMTH101", "enums/x/c.sql",
                                                 R"(enum "c\\d" duplicates "a\"b")",
                                                 remediation_of("ZEMTH101"))}));
  // Dropping e and c leaves a single enum, so nothing can be a duplicate.
  project.request.public_enums.pop_back();
  project.request.public_enums.pop_back();
  EXPECT_TRUE(project.faults({"ZEMTH101"}).empty());
}

// ZEMTH201 faults carry the declaration's path and a remediation given by the caller.
rilo::Fault misplaced(std::string path, std::string_view name, std::string_view remediation) {
  return path_fault("ZEMTH201", std::move(path),
                    "public declaration \"" + std::string(name) +
                        "\" has no configured domain folder",
                    std::string(remediation));
}

// The role is the path's first component and the domains are joined with "|", or shown as <domain>
// when none are configured.
std::string move_under(std::string_view role, std::string_view domains) {
  return "Move this declaration under " + std::string(role) + "/" + std::string(domains) +
         "/ at this file path.";
}

TEST(DeclarationPlacement, EnumsThenConstantsUnderAConfiguredDomainFolder) {
  struct Case {
    std::string_view label;
    std::vector<std::string> domains;
    std::vector<rilo::Fault> expected;
  };
  // Expected faults list enums before constants, each in declaration order; a one-component path
  // such as status.sql has its file name in the role slot.
  const Case cases[] = {
      // Without domains any path of three or more components passes.
      {"no domains: only the depth counts",
       {},
       {misplaced("enums/status.sql", "status", move_under("enums", "<domain>")),
        misplaced("status.sql", "flat", move_under("status.sql", "<domain>")),
        misplaced("constants/rate.sql", "rate", move_under("constants", "<domain>")),
        misplaced("constants/sales", "dir_only", move_under("constants", "<domain>"))}},
      {"configured domains",
       {"sales", "finance"},
       {misplaced("enums/hr/status.sql", "hr_status", move_under("enums", "sales|finance")),
        misplaced("enums/status.sql", "status", move_under("enums", "sales|finance")),
        misplaced("status.sql", "flat", move_under("status.sql", "sales|finance")),
        misplaced("enums/Sales/x.sql", "upper", move_under("enums", "sales|finance")),
        misplaced("constants/rate.sql", "rate", move_under("constants", "sales|finance")),
        misplaced("constants/sales", "dir_only", move_under("constants", "sales|finance"))}},
  };
  for (const Case& c : cases) {
    ProjectCase project;
    project.request.config.domains = c.domains;
    project.request.public_enums = {declaration("sales_status", "enums/sales/status.sql"),
                                    declaration("hr_status", "enums/hr/status.sql"),
                                    declaration("status", "enums/status.sql"),
                                    declaration("flat", "status.sql"),
                                    declaration("deep", "enums/finance/a/b/status.sql"),
                                    declaration("upper", "enums/Sales/x.sql")};
    project.request.public_constants = {declaration("rate", "constants/rate.sql"),
                                        declaration("dir_only", "constants/sales"),
                                        declaration("limit", "constants/sales/limit.sql")};
    EXPECT_EQ(project.faults({"ZEMTH201"}), c.expected) << c.label;
  }
}

// Source, line and column default to a located rule; a null source and zero line or column test
// the fallbacks.
rilo::CustomRule custom_rule(std::string code, uint32_t cases,
                             std::optional<std::string> source = "rules/checks.py",
                             uint64_t line = 12, uint64_t column = 5) {
  rilo::CustomRule rule;
  rule.code = std::move(code);
  rule.family = "custom";
  rule.slug = "x";
  rule.message = "m";
  rule.remediation = "r";
  rule.implementation_fingerprint = "f";
  rule.source = std::move(source);
  rule.source_line = line;
  rule.source_column = column;
  rule.test_case_count = cases;
  return rule;
}

// The fault keeps the rule's own path, line and column and states the case count against the
// required one.
rilo::Fault uncovered(std::string path, uint64_t line, uint64_t column, std::string_view code,
                      uint32_t cases, uint32_t required) {
  return rilo::Fault{"ZEMTX201",
                     std::move(path),
                     line,
                     column,
                     "custom rule " + std::string(code) + " has " + std::to_string(cases) +
                         " harness cases; " + std::to_string(required) + " required",
                     remediation_of("ZEMTX201")};
}

TEST(CustomRuleCoverage, SelectedRulesWithTooFewCases) {
  ProjectCase project;
  // With no thresholds set, one case is required; XZEMTA001 has no source and zero position, so
  // its fault falls back to path rilo at 1, 1, and XZEMTA005's zero column becomes 1.
  project.request.custom_rules = {
      custom_rule("XZEMTA001", 0, std::nullopt, 0, 0),
      custom_rule("XZEMTA002", 1),
      custom_rule("XZEMTA003", 0),  // not selected
      custom_rule("XZEMTA004", 2, "rules/more.py", 0, 9),
      custom_rule("XZEMTA005", 0, "rules/more.py", 3, 0),
  };
  // XZEMTA003 is left out of the selection, so its zero cases never produce a fault.
  project.selected_custom = {project.request.custom_rules[0], project.request.custom_rules[1],
                             project.request.custom_rules[3], project.request.custom_rules[4]};
  EXPECT_EQ(project.faults({"ZEMTX201"}),
            (std::vector<rilo::Fault>{uncovered("rilo", 1, 1, "XZEMTA001", 0, 1),
                                      uncovered("rules/more.py", 3, 1, "XZEMTA005", 0, 1)}));

  // Raising the minimum to 2 adds XZEMTA002 with its one case, while XZEMTA004 with exactly 2
  // still passes.
  project.request.config.thresholds = {{"min_custom_rule_test_cases", 2}};
  EXPECT_EQ(project.faults({"ZEMTX201"}),
            (std::vector<rilo::Fault>{uncovered("rilo", 1, 1, "XZEMTA001", 0, 2),
                                      uncovered("rules/checks.py", 12, 5, "XZEMTA002", 1, 2),
                                      uncovered("rules/more.py", 3, 1, "XZEMTA005", 0, 2)}));

  // Overrides of model thresholds do not reach it; zero switches it off.
  project.request.config.threshold_overrides = {
      rilo::ThresholdOverride{{"**"}, {{"min_tests_per_model", 0}}, "r"}};
  project.request.config.thresholds = {{"min_custom_rule_test_cases", 0}};
  EXPECT_TRUE(project.faults({"ZEMTX201"}).empty());
}

// The codes are listed in reverse, yet project-wide faults come out as ZEMTH101, ZEMTH201,
// ZEMTX201, and ZEMTR401 never appears, since it is a model check.
TEST(ProjectChecks, RunInTheirOrderAndNeverWithAModel) {
  ProjectCase project;
  project.request.config.domains = {"sales"};
  // b repeats a's members and has no domain folder, so it draws both a duplicate and a placement
  // fault.
  project.request.public_enums = {declaration("a", "enums/sales/a.sql", {{"X", 1}}),
                                  declaration("b", "enums/b.sql", {{"X", 1}})};
  project.request.custom_rules = {custom_rule("XZEMTA001", 0)};
  project.selected_custom = project.request.custom_rules;
  const std::vector<std::string> codes = {"ZEMTX201", "ZEMTH201", "ZEMTH101", "ZEMTR401"};

  // The results are reduced to code and path to check only order and origin.
  const auto project_wide = project.evaluate(codes);
  ASSERT_TRUE(project_wide.has_value()) << project_wide.error();
  std::vector<std::string> order;
  for (const rilo::Fault& fault : *project_wide) {
    order.push_back(std::string(fault.code) + " " + std::string(fault.path));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ZEMTH101 enums/b.sql", "ZEMTH201 enums/b.sql",
                                             "ZEMTX201 rules/checks.py"}));

  // A model's own evaluation holds only its own faults, whichever model it is.
  const auto model_faults = project.evaluate(codes, /*model_checks=*/true);
  ASSERT_TRUE(model_faults.has_value()) << model_faults.error();
  // The model's evaluation reports only ZEMTR401, none of the project-wide faults.
  ASSERT_EQ(model_faults->size(), 1u);
  EXPECT_EQ(model_faults->front().code, "ZEMTR401");

  // Only the selected ones of the table run.
  const auto only_placement = project.evaluate({"ZEMTH201"});
  ASSERT_TRUE(only_placement.has_value()) << only_placement.error();
  ASSERT_EQ(only_placement->size(), 1u);
  EXPECT_EQ(only_placement->front().code, "ZEMTH201");
}

}  // namespace
