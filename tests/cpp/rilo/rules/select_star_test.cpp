#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "glob/glob_set.h"
#include "model_fixture.h"

namespace {

using rules_test::evaluate;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

constexpr std::string_view kStarMessage = "SELECT * is allowed only inside dependency import CTEs";
constexpr std::string_view kMixedStarRemediation =
    "SELECT *, a, b mixes a passthrough star with derived columns. The * exemption permits a "
    "lone SELECT * only. Move a and b into an earlier CTE so they are computed upstream, leaving "
    "the final select a pure SELECT *. If you need those columns in the output, drop the * "
    "exemption and enumerate every column explicitly.";

Seen star_at(uint64_t line, uint64_t column) {
  return {"ZEMTS201", line, column, std::string(kStarMessage)};
}

TEST(SelectStar, ReportedOutsideImportShapedCtes) {
  struct Case {
    std::string_view sql;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      // The query list starts with the root query, then its CTEs.
      {"WITH orders AS (SELECT * FROM __ref('orders')),\nfinal AS (SELECT * FROM orders)\n"
       "SELECT * FROM final",
       {star_at(3, 8), star_at(2, 18)}},
      {"WITH orders AS (SELECT o.* FROM __source('erp') AS o)\nSELECT id FROM orders", {}},
      {"WITH orders AS (SELECT * EXCLUDE (x) FROM __ref('orders'))\nSELECT id FROM orders", {}},
      // An import CTE with logic is no longer exempt.
      {"WITH orders AS (SELECT * FROM __ref('orders') WHERE id > 0)\nSELECT id FROM orders",
       {star_at(1, 24)}},
      {"WITH orders AS (SELECT *, 1 AS one FROM __ref('orders'))\nSELECT id FROM orders",
       {star_at(1, 24)}},
      {"WITH f AS (SELECT 1 AS x)\nSELECT *, f.* FROM f", {star_at(2, 8), star_at(2, 13)}},
      {"WITH f AS (SELECT count(*) AS n FROM t)\nSELECT n FROM f", {}},
      // CTEs of CTEs are in the query list; derived tables and expression subqueries not.
      {"WITH f AS (WITH g AS (SELECT * FROM t) SELECT id FROM g)\nSELECT id FROM f",
       {star_at(1, 30)}},
      {"WITH f AS (SELECT id FROM (SELECT * FROM t) AS d)\nSELECT id FROM f", {}},
      {"SELECT id FROM t WHERE EXISTS (SELECT * FROM u)", {}},
      // Branches of a set operation are queries only when parenthesized.
      {"SELECT * FROM a UNION ALL SELECT * FROM b", {}},
      {"(SELECT * FROM a) UNION ALL (SELECT * FROM b)", {star_at(1, 9), star_at(1, 37)}},
      // Positions count characters, not bytes.
      {"WITH f AS (SELECT 'é' AS e)\nSELECT 'ü', * FROM f", {star_at(2, 13)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS201"}), c.expected) << c.sql;
  }
}

rilo::RiloConfig allowing(std::vector<std::vector<std::string>> entries) {
  rilo::RiloConfig config;
  for (std::vector<std::string>& paths : entries) {
    config.select_star_allow.push_back(rilo::SelectStarAllow{std::move(paths), "passthrough"});
  }
  return config;
}

TEST(SelectStar, AllowedModelsKeepALoneStar) {
  struct Case {
    std::string_view terminal;
    bool reported;
  };
  const Case cases[] = {
      {"SELECT * FROM final", false},
      {"SELECT final.* FROM final", false},
      {"SELECT * EXCLUDE (x) FROM final", false},
      {"SELECT *, 1 AS x FROM final", true},
      {"SELECT 1 AS x, * FROM final", true},
  };
  // `*` crosses `/` in the default matcher mode; every entry's globs count.
  const rilo::RiloConfig config = allowing({{"models/finance/**"}, {"x.sql", "models/*.sql"}});
  for (const Case& c : cases) {
    const std::string sql = "WITH final AS (SELECT 1 AS x)\n" + std::string(c.terminal);
    const auto faults = evaluate(model_with_sql(sql), {"ZEMTS201"}, config);
    ASSERT_TRUE(faults.has_value()) << faults.error();
    ASSERT_EQ(faults->size(), c.reported ? 1u : 0u) << c.terminal;
    if (!c.reported) continue;
    EXPECT_EQ(faults->front().message, kStarMessage);
    EXPECT_EQ(faults->front().remediation, kMixedStarRemediation);
    EXPECT_EQ(faults->front().line, 2u);
  }
}

TEST(SelectStar, ModelsOutsideTheAllowanceGetTheCatalogueRemediation) {
  const auto faults = evaluate(model_with_sql("WITH final AS (SELECT 1 AS x)\nSELECT * FROM final"),
                               {"ZEMTS201"}, allowing({{"models/finance/**"}}));
  ASSERT_TRUE(faults.has_value()) << faults.error();
  ASSERT_EQ(faults->size(), 1u);
  EXPECT_EQ(faults->front().remediation, rules_test::catalogue_rule("ZEMTS201").remediation);
}

TEST(SelectStar, AnInvalidAllowanceGlobEndsTheEvaluation) {
  const rilo::RiloConfig config = allowing({{"models/**"}, {"models/[a"}});
  const std::vector<std::string> patterns = {"models/**", "models/[a"};
  const auto expected = glob::GlobSet::compile(patterns);
  ASSERT_FALSE(expected.has_value());
  // Even a model without any star: the globs are compiled before the SQL is looked at.
  const rilo::Model model = model_with_sql("SELECT 1 AS x");
  const auto failed = evaluate(model, {"ZEMTS201"}, config);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), expected.error().text());
  EXPECT_NE(failed.error().find("models/[a"), std::string::npos) << failed.error();
  // The globs belong to ZEMTS201 alone.
  EXPECT_TRUE(evaluate(model, {"ZEMTS001"}, config).has_value());
}

TEST(SetOperationStar, OneFaultPerPositionalOperationWithAStarBranch) {
  struct Case {
    std::string_view sql;
    size_t faults;
  };
  const Case cases[] = {
      {"SELECT * FROM a UNION ALL SELECT * FROM b", 1},
      {"SELECT x FROM a UNION SELECT y FROM b", 0},
      {"SELECT x FROM a EXCEPT SELECT * FROM b", 1},
      {"SELECT a.* FROM a INTERSECT DISTINCT SELECT x FROM b", 1},
      {"VALUES (1) UNION SELECT * FROM b", 1},
      {"SELECT * FROM a UNION BY NAME SELECT * FROM b", 0},
      {"SELECT * FROM a UNION ALL BY NAME SELECT * FROM b", 0},
      {"SELECT * FROM a UNION DISTINCT BY NAME SELECT * FROM b", 0},
      // Left-deep chains: every operation whose branches reach a star.
      {"SELECT * FROM a UNION SELECT x FROM b UNION SELECT y FROM c", 2},
      {"SELECT x FROM a UNION SELECT y FROM b UNION SELECT * FROM c", 1},
      // A parenthesized branch has a star only through a query of its own query list, so
      // the inner operation is reported twice (from the root and as a query of its own)
      // and the outer one not at all.
      {"(SELECT * FROM a UNION SELECT x FROM b) UNION SELECT y FROM c", 2},
      {"(SELECT * FROM a UNION SELECT x FROM b) UNION BY NAME SELECT * FROM c", 2},
      {"(SELECT * FROM a) UNION SELECT y FROM c", 1},
      {"(WITH w AS (SELECT * FROM t) SELECT x FROM w) UNION SELECT y FROM c", 1},
      {"WITH u AS (SELECT * FROM a UNION ALL SELECT * FROM b) SELECT x FROM u", 1},
      {"SELECT x FROM (SELECT * FROM a UNION SELECT * FROM b) AS d", 0},
      {"SELECT * FROM a", 0},
  };
  const std::string message(rules_test::catalogue_rule("ZEMTS202").message);
  for (const Case& c : cases) {
    const std::vector<Seen> expected(c.faults, Seen{"ZEMTS202", 1, 1, message});
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS202"}), expected) << c.sql;
  }
}

}  // namespace
