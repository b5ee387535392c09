/*
 * Checks the SQL test policy pass over its five codes. ZEMTT001 covers tests and scenarios outside
 * their canonical roots, ZEMTT002 covers file names, ZEMTT003 covers unit tests not placed under
 * the directory that mirrors what they test, ZEMTT004 covers TEST names without a fitting subject
 * and behavior, and ZEMTT101 covers generic scenario labels. Small builders make SqlTestFact and
 * SqlScenarioFact records and scope resources. Project gathers them into a fresh EvaluateRequest
 * on every faults call, so a case can copy or tweak a Project before evaluating it.
 */
#include "rilo/rules/project/sql_test_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "project_fixture.h"
#include "rilo/rules/project/test_targets.h"

namespace {

using project_test::Reported;
using project_test::reported;
using project_test::selected_codes;
using rilo::SqlTestMode;

// Fills in the canonical unit root and the block index. name falls back to "unnamed" when the
// header has no explicit name, while explicit_name keeps that absence visible to the rules. The
// mode is left at its default.
rilo::SqlTestFact unit_test(std::string source_path, std::optional<std::string> explicit_name,
                            uint64_t block_index = 0) {
  rilo::SqlTestFact test;
  test.source_path = std::move(source_path);
  test.ownership_root = "tests/unit";
  test.block_index = block_index;
  test.explicit_name = std::move(explicit_name);
  test.name = test.explicit_name.value_or("unnamed");
  return test;
}

// Switches the test to Model mode; the target names are later matched to model resources by name.
rilo::SqlTestFact targeting(rilo::SqlTestFact test, std::vector<std::string> targets) {
  test.mode = SqlTestMode::Model;
  test.target_model_names = std::move(targets);
  return test;
}

// Maps the mode onto a resource kind: Macro and Udf map to their own kinds, and any other mode
// maps to TableFn. It then records one tested resource per name.
rilo::SqlTestFact testing(rilo::SqlTestFact test, SqlTestMode mode,
                          const std::vector<std::string>& names) {
  test.mode = mode;
  const auto kind = mode == SqlTestMode::Macro ? rilo::DirectTestResourceKind::Macro
                    : mode == SqlTestMode::Udf ? rilo::DirectTestResourceKind::Udf
                                               : rilo::DirectTestResourceKind::TableFn;
  for (const std::string& name : names) test.tested_resources.push_back({kind, name});
  return test;
}

// The scenario's name is its source path, and the root defaults to the canonical scenario root.
rilo::SqlScenarioFact scenario(std::string source_path, std::optional<std::string> description,
                               std::string ownership_root = "tests/scenarios") {
  rilo::SqlScenarioFact made;
  made.source_path = std::move(source_path);
  made.ownership_root = std::move(ownership_root);
  made.name = made.source_path;
  made.description = std::move(description);
  return made;
}

// name fills two fields of ScopeResource, and the last field is left empty.
rilo::ScopeResource resource(rilo::ResourceKind kind, std::string name, std::string path,
                             std::string ownership_root) {
  return {name, kind, name, std::move(path), std::move(ownership_root), std::nullopt};
}

// The default root lies three directories deep, so a model at models/sales/mart/orders/a.sql is
// owned by orders.
rilo::ScopeResource model_at(std::string name, std::string path,
                             std::string root = "models/sales/mart") {
  return resource(rilo::ResourceKind::Model, std::move(name), std::move(path), std::move(root));
}

// Holds the inputs of one evaluation. faults copies them into a new request each time, so one
// Project can be evaluated under several code selections.
struct Project {
  std::vector<rilo::SqlTestFact> tests;
  std::vector<rilo::SqlScenarioFact> scenarios;
  std::vector<rilo::ScopeResource> resources;
  std::vector<rilo::ScopeDeclaration> declarations;
  // Copied into config.sql_tests.pipeline_directory; ZEMTT003 names it for tests of several owners
  // or of a model at its root.
  std::string pipeline_directory = "pipelines";

  std::vector<rilo::Fault> faults(const std::vector<std::string>& codes) const {
    rilo::EvaluateRequest request;
    request.sql_tests = tests;
    request.sql_scenarios = scenarios;
    request.scope_index.resources = resources;
    request.scope_index.declarations = declarations;
    request.config.sql_tests.pipeline_directory = pipeline_directory;
    return rilo::sql_test_policy::evaluate_project(selected_codes(codes), request);
  }
};

// Messages only, for tests where the code and path are fixed.
std::vector<std::string> messages(const std::vector<rilo::Fault>& faults) {
  std::vector<std::string> out;
  for (const rilo::Fault& fault : faults) out.emplace_back(fault.message);
  return out;
}

// The ownership root must equal tests/unit exactly, so a trailing slash, another letter case or an
// empty root is reported. The source path must start with tests/unit/ and continue past it:
// tests/unit/ alone, tests/unit.sql and tests/units/x.sql fail, while tests/unit/x without an
// extension passes. The message carries the block index, 4 here.
TEST(SqlTestPolicy, CanonicalRoots) {
  struct Case {
    std::string ownership_root;
    std::string source_path;
    bool reported;
  };
  const Case cases[] = {
      {"tests/unit", "tests/unit/sales/test_orders__computes_totals.sql", false},
      {"tests/unit", "tests/unit/x", false},
      {"tests/unit/", "tests/unit/sales/test_orders__computes_totals.sql", true},
      {"tests/unit", "tests/unit.sql", true},
      {"tests/unit", "tests/unit/", true},
      {"tests/unit", "tests/units/x.sql", true},
      {"tests/Unit", "tests/unit/x.sql", true},
      {"", "tests/unit/x.sql", true},
  };
  for (const Case& c : cases) {
    Project project;
    project.tests.push_back(unit_test(c.source_path, "orders__totals", 4));
    project.tests.back().ownership_root = c.ownership_root;
    const auto faults = reported(project.faults({"ZEMTT001"}));
    const std::vector<Reported> expected =
        c.reported ? std::vector<Reported>{{"ZEMTT001", c.source_path,
                                            "unit test block 4 is outside the canonical "
                                            "tests/unit/ root",
                                            "Move this unit test beneath tests/unit/."}}
                   : std::vector<Reported>{};
    EXPECT_EQ(faults, expected) << c.ownership_root << " " << c.source_path;
  }
  // Scenarios follow the same rule. The second scenario fails only for its tests/scenarios/ root,
  // the third for having no file past the root, and the fourth for lying under tests/unit; the
  // faults come out sorted by path.
  Project scenarios;
  scenarios.scenarios = {scenario("tests/scenarios/a__b.sql", "d"),
                         scenario("tests/scenarios/a__b.sql", "d", "tests/scenarios/"),
                         scenario("tests/scenarios/", "d"), scenario("tests/unit/a__b.sql", "d")};
  const std::string message = "scenario is outside the canonical tests/scenarios/ root";
  const std::string remediation = "Move this scenario beneath tests/scenarios/.";
  EXPECT_EQ(reported(scenarios.faults({"ZEMTT001"})),
            (std::vector<Reported>{
                {"ZEMTT001", "tests/scenarios/", message, remediation},
                {"ZEMTT001", "tests/scenarios/a__b.sql", message, remediation},
                {"ZEMTT001", "tests/unit/a__b.sql", message, remediation},
            }));
}

// With no explicit name, the base must be test_, then a lowercase subject, __, and a behavior that
// does not end in an underscore, and the remediation is the fixed template. A structured explicit
// name is compared after slugging, so Orders__Totals matches. A file behavior ending at a token
// boundary of the named one passes: totals covers totals_for_refunds but not totalsx. A mismatch
// proposes the slugged name, which is lowercased, has spaces turned into underscores and has
// punctuation dropped.
TEST(SqlTestPolicy, UnitTestFileNames) {
  const std::string fixed = "Rename this file to test_<subject>__<behavior>.sql.";
  struct Case {
    std::string file;
    std::optional<std::string> explicit_name;
    std::optional<std::string> remediation;  // none: conforms
  };
  const Case cases[] = {
      {"test_orders__totals.sql", std::nullopt, std::nullopt},
      {"test_Orders__totals.sql", std::nullopt, fixed},
      {"orders__totals.sql", std::nullopt, fixed},
      {"test_.sql", std::nullopt, fixed},
      {"test_orders__totals_.sql", std::nullopt, fixed},
      // Without ".sql" the whole name is the base.
      {"test_orders__totals", std::nullopt, std::nullopt},
      {"test_orders__totals.sql", "orders__totals_for_refunds", std::nullopt},
      {"test_orders__totals.sql", "Orders__Totals", std::nullopt},
      {"test_orders__totals.sql", "orders__refund_totals",
       "Rename this file to test_orders__refund_totals.sql."},
      {"test_orders__totals.sql", "orders__totalsx",
       "Rename this file to test_orders__totalsx.sql."},
      // A header without structure, or a file name without it, has nothing to compare.
      {"test_orders__totals.sql", "orders totals", std::nullopt},
      {"test_orders.sql", "orders__totals", std::nullopt},
      {"test_Orders.sql", "orders totals", fixed},
      {"test_Orders.sql", "Ünïcode Orders__Refund Totals!",
       "Rename this file to test_ünïcode_orders__refund_totals.sql."},
  };
  for (const Case& c : cases) {
    Project project;
    project.tests.push_back(unit_test("tests/unit/" + c.file, c.explicit_name, 2));
    const auto faults = reported(project.faults({"ZEMTT002"}));
    const std::vector<Reported> expected =
        c.remediation ? std::vector<Reported>{{"ZEMTT002", "tests/unit/" + c.file,
                                               "unit test block 2 filename does not follow "
                                               "test_<subject>__<behavior>.sql",
                                               *c.remediation}}
                      : std::vector<Reported>{};
    EXPECT_EQ(faults, expected) << c.file << " / " << c.explicit_name.value_or("(none)");
  }
}

// The tested subject fx__convert holds its own separator. With the macro listed, the split falls
// after fx__convert on both sides and rounds lines up with rounds_half_up. Without the macro the
// names no longer line up, and one fault comes back.
TEST(SqlTestPolicy, FileNameBehaviourSplitsAtTheTestedSubject) {
  // The subject itself holds "__": only a subject-aware split lines the names up.
  Project project;
  project.tests.push_back(testing(unit_test("tests/unit/test_fx__convert__rounds.sql",
                                            "fx__convert__rounds_half_up"),
                                  SqlTestMode::Macro, {"fx__convert"}));
  EXPECT_TRUE(project.faults({"ZEMTT002"}).empty());
  project.tests.back().tested_resources.clear();
  EXPECT_EQ(project.faults({"ZEMTT002"}).size(), 1u);
}

// A scenario base needs a lowercase subject, __, and a behavior that does not end in an
// underscore, so refunds.sql is reported here for lacking __. Faults follow the byte order of the
// path, so Refunds__x sorts before refunds.
TEST(SqlTestPolicy, ScenarioFileNames) {
  Project project;
  project.scenarios = {scenario("tests/scenarios/refunds__restore_balance.sql", "d"),
                       scenario("tests/scenarios/refunds.sql", "d"),
                       scenario("tests/scenarios/Refunds__x.sql", "d"),
                       scenario("tests/scenarios/refunds__x_.sql", "d")};
  // The path is filled in for each expected fault below.
  const Reported fault{"ZEMTT002", "",
                       "scenario filename does not follow <subject>__<behavior>.sql",
                       "Rename this file to <business subject>__<behavior>.sql."};
  std::vector<Reported> expected;
  for (const std::string path : {"tests/scenarios/Refunds__x.sql", "tests/scenarios/refunds.sql",
                                 "tests/scenarios/refunds__x_.sql"}) {
    expected.push_back(fault);
    expected.back().path = path;
  }
  EXPECT_EQ(reported(project.faults({"ZEMTT002"})), expected);
}

// Two models in different owners of one ownership root.
Project pipeline_project(std::string test_path, std::string name) {
  Project project;
  project.resources = {model_at("a", "models/sales/mart/orders/a.sql"),
                       model_at("b", "models/sales/mart/returns/b.sql")};
  project.tests.push_back(targeting(unit_test(std::move(test_path), std::move(name)), {"a", "b"}));
  return project;
}

// Each case expects at most one fault, naming the directory the test should move to. A single
// model mirrors its owner path below its ownership root, and a model at the root or targets in
// several owners fall back to the pipeline directory. Macros and functions mirror the directory of
// their path including its first component; several resources mirror their common parent, and the
// first declaration of a name decides. A target outside its root, an empty root, a missing
// resource, no resources or no targets give no fault.
TEST(SqlTestPolicy, MirroredDirectories) {
  struct Case {
    std::string label;
    Project project;
    std::optional<std::string> expected;  // the expected directory, when reported
  };
  // A function with the same name sits beside the model, but in Model mode only the model counts.
  auto one_target = [](std::string path) {
    Project project;
    project.resources = {model_at("a", std::move(path)),
                         resource(rilo::ResourceKind::Function, "a", "functions/a.sql",
                                  "functions")};
    project.tests.push_back(targeting(unit_test("tests/unit/x/test_a__b.sql", "a__b"), {"a"}));
    return project;
  };
  auto macros = [](std::vector<std::string> tested, std::vector<rilo::ScopeDeclaration> decls) {
    Project project;
    project.declarations = std::move(decls);
    project.tests.push_back(testing(unit_test("tests/unit/x/test_a__b.sql", "a__b"),
                                    SqlTestMode::Macro, tested));
    return project;
  };
  auto macro_at = [](std::string name, std::string path, std::string root) {
    auto made = project_test::declaration(std::move(path), rilo::DeclarationKind::Macro, "macros",
                                          "macros");
    made.name = std::move(name);
    made.ownership_root = std::move(root);
    return made;
  };
  // A model and a function share the name fx. Udf and TableFn tests resolve to the function, so
  // the mirror is functions/finance.
  auto functions = [](SqlTestMode mode) {
    Project project;
    project.resources = {
        model_at("fx", "models/fx.sql", "models"),
        resource(rilo::ResourceKind::Function, "fx", "functions/finance/fx.sql", "functions")};
    project.tests.push_back(testing(unit_test("tests/unit/x/test_a__b.sql", "a__b"), mode, {"fx"}));
    return project;
  };
  // The test sits under pipelines while the configured directory is flows, so it is reported with
  // tests/unit/flows.
  Project flows = pipeline_project("tests/unit/pipelines/test_x__y.sql", "x__y");
  flows.pipeline_directory = "flows";
  Project pipeline_without_index = pipeline_project("tests/unit/x/test_x__y.sql", "x__y");
  pipeline_without_index.resources.clear();
  Project missing_target = pipeline_project("tests/unit/x/test_x__y.sql", "x__y");
  // c has no resource, and this one unresolved target removes the whole test from the check.
  missing_target.tests.back().target_model_names.push_back("c");
  Project no_targets = pipeline_project("tests/unit/x/test_x__y.sql", "x__y");
  no_targets.tests.back().target_model_names.clear();

  std::vector<Case> cases;
  cases.push_back({"pipeline, elsewhere",
                   pipeline_project("tests/unit/sales/test_x__y.sql", "x__y"),
                   "tests/unit/pipelines"});
  cases.push_back({"pipeline, in place",
                   pipeline_project("tests/unit/pipelines/test_x__y.sql", "x__y"), std::nullopt});
  cases.push_back({"pipeline directory configured", flows, "tests/unit/flows"});
  cases.push_back(
      {"one target", one_target("models/sales/mart/orders/a.sql"), "tests/unit/orders"});
  cases.push_back({"one target at its root", one_target("models/sales/mart/a.sql"),
                   "tests/unit/pipelines"});
  cases.push_back({"target outside its root", one_target("models/other/a.sql"), std::nullopt});
  cases.push_back({"no scope resources", pipeline_without_index, std::nullopt});
  cases.push_back({"a target without a resource", missing_target, std::nullopt});
  cases.push_back({"no targets", no_targets, std::nullopt});
  cases.push_back({"macro", macros({"fx"}, {macro_at("fx", "macros/finance/fx.sql", "macros")}),
                   "tests/unit/macros/finance"});
  cases.push_back({"macros share a directory",
                   macros({"fx", "tax"}, {macro_at("fx", "macros/finance/fx.sql", "macros"),
                                          macro_at("tax", "macros/sales/tax.sql", "macros")}),
                   "tests/unit/macros"});
  cases.push_back({"first macro of a name wins",
                   macros({"fx"}, {macro_at("fx", "macros/finance/fx.sql", "macros"),
                                   macro_at("fx", "macros/other/fx.sql", "macros")}),
                   "tests/unit/macros/finance"});
  cases.push_back({"macro not declared", macros({"fx"}, {}), std::nullopt});
  cases.push_back({"no tested resources", macros({}, {}), std::nullopt});
  cases.push_back({"macro at its root", macros({"fx"}, {macro_at("fx", "fx.sql", "")}),
                   std::nullopt});
  cases.push_back({"udf", functions(SqlTestMode::Udf), "tests/unit/functions/finance"});
  cases.push_back({"table function", functions(SqlTestMode::TableFn),
                   "tests/unit/functions/finance"});
  // Every test here is block 0 and sits outside the expected directory whenever one is named.
  for (const Case& c : cases) {
    const auto faults = reported(c.project.faults({"ZEMTT003"}));
    std::vector<Reported> expected;
    if (c.expected) {
      expected.push_back({"ZEMTT003", c.project.tests.back().source_path,
                          "unit test block 0 resolves to resources mirrored by " +
                              *c.expected + "/",
                          "Move this test file beneath " + *c.expected + "/."});
    }
    EXPECT_EQ(faults, expected) << c.label;
  }
}

// A name needs a nonempty subject and behavior split by __. Generic parts such as works, test or
// case_ followed by digits are reported, but case_study is not. The subject is compared by slug
// against what the test resolves to. That is the target model name, which needs no resource; or
// pipeline for targets in several owners, accepted only as a whole underscore token; or any tested
// macro, with the first one offered in the remediation. No allowed subjects means no subject
// check.
TEST(SqlTestPolicy, StructuredTestNames) {
  const std::string anonymous =
      "Add name \"<resolved_subject>__<expected_behavior>\" to this TEST header.";
  struct Case {
    std::string label;
    rilo::SqlTestFact test;
    std::optional<std::pair<std::string, std::string>> expected;  // reason, remediation
  };
  using P = std::pair<std::string, std::string>;
  const auto orders = [](std::optional<std::string> name) {
    return targeting(unit_test("tests/unit/orders/test_orders__x.sql", std::move(name)),
                     {"orders"});
  };
  const auto pipeline = [](std::string name) {
    return pipeline_project("tests/unit/pipelines/test_x__y.sql", std::move(name)).tests.back();
  };
  const auto macros = [](std::string name) {
    return testing(unit_test("tests/unit/test_x__y.sql", std::move(name)), SqlTestMode::Macro,
                   {"fx_convert", "fx_round"});
  };
  const std::vector<Case> cases = {
      {"no name", orders(std::nullopt), P{"the TEST block has no explicit name", anonymous}},
      {"no structure", orders("orders"),
       P{"the TEST name must contain a nonempty subject and behavior separated by '__'",
         anonymous}},
      {"generic behaviour", orders("orders__works"),
       P{"the TEST name uses a generic subject or behavior", anonymous}},
      {"generic subject", orders("test__totals"),
       P{"the TEST name uses a generic subject or behavior", anonymous}},
      {"numbered case", orders("orders__case_12"),
       P{"the TEST name uses a generic subject or behavior", anonymous}},
      {"case study", orders("orders__case_study"), std::nullopt},
      {"subject by slug", orders("Orders__computes_totals"), std::nullopt},
      {"wrong subject", orders("customers__computes_totals"),
       P{"the TEST subject 'customers' does not identify its resolved target; expected orders",
         "Add name \"orders__<expected_behavior>\" to this TEST header."}},
      {"pipeline part", pipeline("sales_pipeline__reconciles_totals"), std::nullopt},
      {"pipeline itself", pipeline("Pipeline__reconciles_totals"), std::nullopt},
      {"pipeline missing", pipeline("sales__reconciles_totals"),
       P{"the TEST subject 'sales' does not identify its resolved target; expected pipeline",
         "Add name \"pipeline__<expected_behavior>\" to this TEST header."}},
      {"pipeline as a word part only", pipeline("salespipeline__reconciles_totals"),
       P{"the TEST subject 'salespipeline' does not identify its resolved target; expected "
         "pipeline",
         "Add name \"pipeline__<expected_behavior>\" to this TEST header."}},
      {"second tested macro", macros("fx_round__half_up"), std::nullopt},
      {"no tested macro", macros("fx__half_up"),
       P{"the TEST subject 'fx' does not identify its resolved target; expected fx_convert or "
         "fx_round",
         "Add name \"fx_convert__<expected_behavior>\" to this TEST header."}},
      {"no allowed subjects", testing(unit_test("tests/unit/t.sql", "any__thing"),
                                      SqlTestMode::Udf, {}),
       std::nullopt},
      {"target named with its own separators",
       targeting(unit_test("t.sql", "sales__mart__orders__computes_totals"),
                 {"sales__mart__orders"}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    Project project;
    // The two pipeline models let the pipeline cases resolve; orders has no resource and still
    // names its expected subject.
    project.resources = pipeline_project("", "").resources;
    project.tests = {c.test};
    const auto faults = reported(project.faults({"ZEMTT004"}));
    std::vector<Reported> expected;
    if (c.expected) {
      expected.push_back({"ZEMTT004", c.test.source_path,
                          "unit test block 0 " + c.expected->first, c.expected->second});
    }
    EXPECT_EQ(faults, expected) << c.label;
  }
}

// The description must be nonblank after trimming and must not be a generic label such as Test or
// case 7. The file's behavior after __ must not be generic either, as case_3 and works are. A name
// without __ is not judged here.
TEST(SqlTestPolicy, ScenarioDescriptions) {
  struct Case {
    std::string file;
    std::optional<std::string> description;
    bool reported;
  };
  const Case cases[] = {
      {"refunds__restore_balance.sql", "Refunds restore the prior balance", false},
      {"refunds__restore_balance.sql", "Test", true},
      {"refunds__restore_balance.sql", "  case 7 ", true},
      {"refunds__case_3.sql", "Refunds restore the prior balance", true},
      {"refunds__works.sql", "Refunds restore the prior balance", true},
      {"refunds__restore_balance.sql", std::nullopt, true},
      {"refunds__restore_balance.sql", " \t ", true},
      // Without "__" there is no behaviour to judge here.
      {"refunds.sql", "Refunds restore the prior balance", false},
      {"test.sql", "Refunds restore the prior balance", false},
  };
  for (const Case& c : cases) {
    Project project;
    project.scenarios = {scenario("tests/scenarios/" + c.file, c.description)};
    const auto faults = reported(project.faults({"ZEMTT101"}));
    const std::vector<Reported> expected =
        c.reported ? std::vector<Reported>{{"ZEMTT101", "tests/scenarios/" + c.file,
                                            "scenario description or filename uses a generic "
                                            "case label",
                                            "Write a concrete business description and a "
                                            "<subject>__<behavior>.sql filename."}}
                   : std::vector<Reported>{};
    EXPECT_EQ(faults, expected) << c.file << " / " << c.description.value_or("(none)");
  }
}

// Faults sort by code. Within a code, unit tests come before scenarios; unit tests sort by source
// path in byte order and then by block index, and scenarios sort by path. No ZEMTT003 appears
// because no test has a target or a tested resource.
TEST(SqlTestPolicy, FaultOrder) {
  Project project;
  // Request order differs from the processing order: source path, then block index.
  project.tests = {unit_test("tests/unit/b.sql", std::nullopt, 0),
                   unit_test("tests/unit/a.sql", std::nullopt, 2),
                   unit_test("tests/unit/a.sql", std::nullopt, 0),
                   unit_test("tests/unit/a.sql", std::nullopt, 1),
                   unit_test("elsewhere/B.sql", std::nullopt, 9)};
  project.tests.back().ownership_root = "elsewhere";
  project.scenarios = {scenario("tests/scenarios/z.sql", std::nullopt, "x"),
                       scenario("tests/scenarios/y.sql", std::nullopt, "x")};
  std::vector<std::string> seen;
  for (const rilo::Fault& fault :
       project.faults({"ZEMTT001", "ZEMTT002", "ZEMTT003", "ZEMTT004", "ZEMTT101"})) {
    // Cuts the message at the first space at or after index 16. For unit test block 9 that space
    // is at 17, and for scenario is outside it is at 19, so each entry names its subject and
    // block.
    const std::string_view message = fault.message;
    seen.push_back(std::string(fault.code) + " " + std::string(fault.path) + " " +
                   std::string(message.substr(0, message.find(' ', 16))));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "ZEMTT001 elsewhere/B.sql unit test block 9",
                      "ZEMTT001 tests/scenarios/y.sql scenario is outside",
                      "ZEMTT001 tests/scenarios/z.sql scenario is outside",
                      "ZEMTT002 elsewhere/B.sql unit test block 9",
                      "ZEMTT002 tests/unit/a.sql unit test block 0",
                      "ZEMTT002 tests/unit/a.sql unit test block 1",
                      "ZEMTT002 tests/unit/a.sql unit test block 2",
                      "ZEMTT002 tests/unit/b.sql unit test block 0",
                      "ZEMTT002 tests/scenarios/y.sql scenario filename",
                      "ZEMTT002 tests/scenarios/z.sql scenario filename",
                      "ZEMTT004 elsewhere/B.sql unit test block 9",
                      "ZEMTT004 tests/unit/a.sql unit test block 0",
                      "ZEMTT004 tests/unit/a.sql unit test block 1",
                      "ZEMTT004 tests/unit/a.sql unit test block 2",
                      "ZEMTT004 tests/unit/b.sql unit test block 0",
                      "ZEMTT101 tests/scenarios/y.sql scenario description",
                      "ZEMTT101 tests/scenarios/z.sql scenario description",
                  }));
  // With no codes selected there are no faults.
  EXPECT_TRUE(project.faults({}).empty());
}

// All three tests share the path t.sql and block 0, so their sort keys tie and the faults keep
// request order, as a stable sort does.
TEST(SqlTestPolicy, EqualKeysKeepRequestOrder) {
  Project project;
  // Each subject differs from the single target, so each test draws one ZEMTT004 fault.
  for (const std::string subject : {"second", "first", "third"}) {
    project.tests.push_back(targeting(unit_test("t.sql", subject + "__x"), {"target"}));
  }
  auto reason = [](std::string subject) {
    return "unit test block 0 the TEST subject '" + subject +
           "' does not identify its resolved target; expected target";
  };
  EXPECT_EQ(messages(project.faults({"ZEMTT004"})),
            (std::vector<std::string>{reason("second"), reason("first"), reason("third")}));
}

}  // namespace
