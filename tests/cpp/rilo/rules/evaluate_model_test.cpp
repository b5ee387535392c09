/*
 * Tests the evaluation of one model against a chosen list of rule codes. The fixture's `evaluate`
 * parses the model SQL and returns either an error string or a list of faults, and `faults_of`
 * turns those faults into `Seen` values that can be compared. The cases cover parse failures,
 * which are reported with the model path, and the acceptance of every query form. They also cover
 * the fault order set by the table of model checks, and check that each catalogue code runs in
 * exactly one place across the model table, the project-wide table and the three project passes. A
 * sweep over the shared corpus models evaluates each of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"
#include "rilo/rules/model/checks.h"
#include "rilo/rules/model/project_wide_checks.h"
#include "rilo/rules/project/declaration_containers.h"
#include "rilo/rules/project/domain_layout.h"
#include "rilo/rules/project/sql_test_policy.h"
#include "shared_corpus.h"
#include "sql/parse.h"

namespace {

using rules_test::catalogue_fault;
using rules_test::evaluate;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

// The codes are listed in the same order in which `FaultsFollowTheOrderOfTheTable` expects the
// faults.
const std::vector<std::string> kFiveCodes = {"ZEMTS001", "ZEMTS002", "ZEMTR401", "ZEMTX001",
                                             "ZEMTX002"};

// Each SQL text here fails before any rule runs, with a fixed reason after the prefix "could not
// parse <path> for rilo: ".
TEST(EvaluateModel, SqlThatIsNotExactlyOneQueryEndsTheEvaluation) {
  struct Case {
    std::string_view sql;
    std::string_view reason;
  };
  const Case cases[] = {
      {"", "expected one statement"},
      {" ;\n; ", "expected one statement"},
      {"select 1; select 2", "expected one statement"},
      {"INSERT INTO t VALUES (1)", "expected a query"},
      {"CREATE TABLE t (id INT)", "expected a query"},
      {"WITH a AS (SELECT 1) INSERT INTO t SELECT * FROM a", "expected a query"},
  };
  for (const Case& c : cases) {
    // Evaluating once with the five codes and once with none shows that the one-query check does
    // not depend on which rules are requested.
    for (const std::vector<std::string>& codes : {kFiveCodes, std::vector<std::string>{}}) {
      const auto result = evaluate(model_with_sql(std::string(c.sql), "models/a.sql"), codes);
      ASSERT_FALSE(result.has_value()) << c.sql;
      EXPECT_EQ(result.error(), "could not parse models/a.sql for rilo: " + std::string(c.reason))
          << c.sql;
    }
  }
}

// The expected text is built from `sql::parse`'s own error, so the test only requires that the
// parser's message is passed on after the path prefix.
TEST(EvaluateModel, AParserErrorIsPassedOnWithThePath) {
  const std::string sql = "SELECT FROM WHERE";
  const auto parsed = sql::parse(sql);
  ASSERT_FALSE(parsed.has_value());
  const auto result = evaluate(model_with_sql(sql, "models/b.sql"), {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "could not parse models/b.sql for rilo: " + parsed.error().text());
}

// With no codes requested, each query form must give a value, and that value must be an empty list
// of faults.
TEST(EvaluateModel, QueriesOfEveryFormAreAccepted) {
  for (const char* sql : {"select 1;", "VALUES (1), (2)", "(SELECT 1)",
                          "SELECT 1 UNION ALL SELECT 2", "WITH a AS (SELECT 1) SELECT * FROM a"}) {
    const auto result = evaluate(model_with_sql(sql), {});
    ASSERT_TRUE(result.has_value()) << sql << ": " << result.error();
    EXPECT_TRUE(result->empty()) << sql;
  }
}

TEST(EvaluateModel, FaultsFollowTheOrderOfTheTable) {
  rilo::Model model = model_with_sql("WITH a AS (SELECT 1 AS id)\nSELECT * FROM a WHERE id > 0");
  // A count of zero makes ZEMTX002 report "0 tests; 1 required".
  model.targeting_test_count = 0;
  EXPECT_EQ(faults_of(model, kFiveCodes),
            (std::vector<Seen>{
                catalogue_fault("ZEMTS001"),
                {"ZEMTS002", 1, 1, "terminal SELECT contains logic outside the final CTE"},
                catalogue_fault("ZEMTR401"),
                {"ZEMTX001", 1, 1, "model \"sales__mart__orders\" has 0 audits; 1 required"},
                {"ZEMTX002", 1, 1, "model \"sales__mart__orders\" has 0 tests; 1 required"},
            }));
}

// For "SELECT 1" four of the five codes report, and every fault carries the fixture's model path
// and its rule's catalogue remediation.
TEST(EvaluateModel, FaultsCarryTheModelPathAndTheCatalogueRemediation) {
  const auto faults = evaluate(model_with_sql("SELECT 1"), kFiveCodes);
  ASSERT_TRUE(faults.has_value()) << faults.error();
  ASSERT_EQ(faults->size(), 4u);
  for (const rilo::Fault& fault : *faults) {
    EXPECT_EQ(fault.path, rules_test::kModelPath);
    EXPECT_EQ(fault.remediation, rules_test::catalogue_rule(fault.code).remediation) << fault.code;
  }
  // The composed remediation: a lead sentence and the guidance after it.
  EXPECT_NE(faults->back().remediation.view().find("\n\nTEST();"), std::string::npos);
}

// In a row of `model_checks`, empty entries are skipped. The first entry must be set, and each set
// code must be in the catalogue and appear in only one row.
TEST(EvaluateModel, EveryRowOfTheTableNamesDistinctCatalogueCodes) {
  std::set<std::string> catalogue_codes;
  for (const rilo::RuleMetadata& rule : rilo::catalogue()) catalogue_codes.insert(rule.code);
  std::set<std::string_view> seen_codes;
  for (const rilo::ModelCheck& row : rilo::model_checks()) {
    ASSERT_FALSE(row.codes.front().empty());
    for (std::string_view code : row.codes) {
      if (code.empty()) continue;
      EXPECT_TRUE(catalogue_codes.contains(std::string(code))) << code;
      EXPECT_TRUE(seen_codes.insert(code).second) << code << " twice";
    }
  }
}

// The table of model checks, that of the project-wide checks and the project passes
// together run every catalogue rule, each in exactly one place.
TEST(EvaluateModel, EveryCatalogueRuleRunsInExactlyOnePlace) {
  // `std::less<>` allows `find` to look up `rule.code` without building a key. Each occurrence of
  // a code in any of the three sources adds one.
  std::map<std::string, int, std::less<>> places_of;
  for (const rilo::ModelCheck& row : rilo::model_checks()) {
    for (std::string_view code : row.codes) {
      if (!code.empty()) ++places_of[std::string(code)];
    }
  }
  for (const rilo::ProjectWideCheck& row : rilo::project_wide_checks()) {
    ++places_of[std::string(row.code)];
  }
  for (const auto& pass_rules : {std::span<const rilo::RuleCode>(rilo::domain_layout::kRules),
                                 std::span<const rilo::RuleCode>(rilo::project::kContainerRules),
                                 std::span<const rilo::RuleCode>(rilo::sql_test_policy::kRules)}) {
    for (const rilo::RuleCode code : pass_rules) ++places_of[std::string(code.text())];
  }
  // A rule that runs nowhere counts as 0 and a rule that runs in two places counts as 2, so both
  // fail this check.
  for (const rilo::RuleMetadata& rule : rilo::catalogue()) {
    const auto found = places_of.find(rule.code);
    EXPECT_EQ(found == places_of.end() ? 0 : found->second, 1) << rule.code;
  }
  // The loop above looks up only catalogue codes, so this size check catches any code that is
  // counted but is not in the catalogue.
  EXPECT_EQ(places_of.size(), rilo::catalogue().size());
}

std::string read_file(const std::filesystem::path& path) {
  // The file is read in binary mode so that its bytes reach the parser unchanged.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every code of the table of checks.
std::vector<std::string> table_codes() {
  std::vector<std::string> codes;
  for (const rilo::ModelCheck& row : rilo::model_checks()) {
    for (std::string_view code : row.codes) {
      if (!code.empty()) codes.emplace_back(code);
    }
  }
  return codes;
}

// Each `.sql` file under the corpus `models` folder is evaluated with every code of the table. The
// evaluation must succeed, ZEMTR401 must appear exactly once, and more than 100 models must be
// found, so an empty or misplaced corpus fails.
TEST(EvaluateModel, EveryCorpusModelEvaluates) {
  const std::filesystem::path root = std::filesystem::path(RILO_CORPUS_DIR) / "models";
  REQUIRE_CORPUS(root);
  const std::vector<std::string> codes = table_codes();
  size_t evaluated = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
    // The model path is given relative to the `models` root.
    rilo::Model model = model_with_sql(read_file(entry.path()),
                                       std::filesystem::relative(entry.path(), root).string());
    // Every literal counts as typed, so the comparison checks judge every comparison.
    model.authored_sql = model.query_sql;
    model.enum_columns = {"status", "type"};
    const auto faults = evaluate(model, codes);
    ASSERT_TRUE(faults.has_value()) << entry.path() << ": " << faults.error();
    // No corpus model declares a contract.
    EXPECT_EQ(std::count_if(faults->begin(), faults->end(),
                            [](const rilo::Fault& fault) { return fault.code == "ZEMTR401"; }),
              1)
        << entry.path();
    ++evaluated;
  }
  EXPECT_GT(evaluated, 100u);
}

}  // namespace
