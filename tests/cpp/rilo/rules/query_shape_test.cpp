/*
 * Checks four query-shape rules. Each case builds a model from SQL with model_with_sql and asks
 * faults_of for the faults of one rule code only. The result is compared with a list of Seen
 * values, which is empty when nothing should be reported. ZEMTS001 and ZEMTS002 judge the terminal
 * query after the top-level CTEs, ZEMTS301 judges WITH clauses below the root, and ZEMTS302 judges
 * a recursive root WITH.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

using rules_test::catalogue_fault;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

// Only WHERE, GROUP BY (GROUP BY ALL too) and explicit joins count. A bare comma list such as FROM
// f, g passes, while FROM other, final CROSS JOIN more fails through its CROSS JOIN. A query with
// no WITH, a set operation, a parenthesised query and VALUES are all reported.
TEST(TerminalSelectLogic, OneFaultForLogicOutsideCtes) {
  struct Case {
    std::string_view sql;
    bool reported;
  };
  const Case cases[] = {
      {"WITH final AS (SELECT 1 AS x) SELECT * FROM final", false},
      {"WITH final AS (SELECT 1 AS x) SELECT * FROM final WHERE x > 1", true},
      {"WITH final AS (SELECT 1 AS x) SELECT * FROM final JOIN other ON TRUE", true},
      {"WITH final AS (SELECT 1 AS x) SELECT * FROM other, final CROSS JOIN more", true},
      {"WITH final AS (SELECT 1 AS x) SELECT x FROM final GROUP BY x", true},
      {"WITH final AS (SELECT 1 AS x) SELECT x FROM final GROUP BY ALL", true},
      {"SELECT * FROM __ref('orders')", true},
      {"WITH f AS (SELECT 1 AS x) SELECT * FROM f UNION ALL SELECT * FROM f", true},
      {"WITH f AS (SELECT 1 AS x) (SELECT * FROM f)", true},
      {"WITH f AS (SELECT 1 AS x) VALUES (1)", true},
      // Only WHERE, GROUP BY and joins count; the rest is for other rules.
      {"WITH f AS (SELECT 1 AS x) SELECT DISTINCT x + 1 FROM f HAVING x > 1 QUALIFY x = 1 "
       "ORDER BY 1 LIMIT 1",
       false},
      {"WITH f AS (SELECT 1 AS x) SELECT * FROM f, g", false},
      // A WHERE inside a CTE is where logic belongs.
      {"WITH f AS (SELECT * FROM t WHERE x > 1 GROUP BY x) SELECT * FROM f", false},
  };
  for (const Case& c : cases) {
    // The expected fault is the catalogue's own ZEMTS001 entry, so its position and message come
    // from the catalogue.
    const std::vector<Seen> expected =
        c.reported ? std::vector<Seen>{catalogue_fault("ZEMTS001")} : std::vector<Seen>{};
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS001"}), expected) << c.sql;
  }
}

// The first message is for a terminal query that reads anything but the last CTE; the second is
// for one that reads it but adds logic.
constexpr std::string_view kMustRead = "terminal SELECT must read from the final top-level CTE";
constexpr std::string_view kHasLogic = "terminal SELECT contains logic outside the final CTE";

// Unlike ZEMTS001, HAVING, QUALIFY and computed columns count as logic here, while aliases, ORDER
// BY, LIMIT and DISTINCT do not. The name must match as written: B, "b", main.b, b('x'), a derived
// table over b, a second relation and a set operation all fail the source check.
TEST(TerminalSelectSource, ReadsTheFinalCteAndNothingMore) {
  struct Case {
    std::string_view terminal;  // after the two CTEs a and b
    std::string_view message;   // empty: nothing reported
  };
  const Case cases[] = {
      {"SELECT id, amount FROM b", ""},
      {"SELECT * FROM b", ""},
      {"SELECT b.* FROM b", ""},
      {"SELECT x.id AS order_id FROM b AS x ORDER BY 1 LIMIT 3", ""},
      {"SELECT DISTINCT id FROM b", ""},
      {"SELECT * FROM a", kMustRead},
      {"SELECT * FROM B", kMustRead},
      {"SELECT * FROM \"b\"", kMustRead},
      {"SELECT * FROM main.b", kMustRead},
      {"SELECT * FROM b JOIN a USING (id)", kMustRead},
      {"SELECT * FROM b, a", kMustRead},
      {"SELECT * FROM b('x')", kMustRead},
      {"SELECT * FROM (SELECT * FROM b) AS d", kMustRead},
      {"SELECT * FROM b UNION ALL SELECT * FROM b", kMustRead},
      {"(SELECT * FROM b)", kMustRead},
      {"SELECT 1", kMustRead},
      {"SELECT id, amount * 2 AS doubled FROM b", kHasLogic},
      {"SELECT *, 1 AS one FROM b", kHasLogic},
      {"SELECT * FROM b WHERE id > 0", kHasLogic},
      {"SELECT id FROM b GROUP BY id", kHasLogic},
      {"SELECT id FROM b HAVING id > 0", kHasLogic},
      {"SELECT id FROM b QUALIFY id > 0", kHasLogic},
  };
  for (const Case& c : cases) {
    const std::string sql = "WITH a AS (SELECT 1 AS id, 2 AS amount),\nb AS (SELECT * FROM a)\n" +
                            std::string(c.terminal);
    const std::vector<Seen> expected =
        c.message.empty() ? std::vector<Seen>{}
                          : std::vector<Seen>{{"ZEMTS002", 1, 1, std::string(c.message)}};
    EXPECT_EQ(faults_of(model_with_sql(sql), {"ZEMTS002"}), expected) << c.terminal;
  }
}

// Without a WITH clause this rule stays silent, even for a WHERE or a UNION that ZEMTS001 reports.
TEST(TerminalSelectSource, NeedsAWithClause) {
  for (const char* sql : {"SELECT * FROM orders WHERE id > 1", "SELECT 1 UNION SELECT 2"}) {
    EXPECT_TRUE(faults_of(model_with_sql(sql), {"ZEMTS002"}).empty()) << sql;
  }
}

TEST(TerminalSelectSource, ComparesWithTheCteNameWithoutItsQuotes) {
  // A quoted CTE name is compared unquoted, while the relation renders with its quotes.
  EXPECT_EQ(faults_of(model_with_sql("WITH \"Final\" AS (SELECT 1 AS x) SELECT * FROM \"Final\""),
                      {"ZEMTS002"}),
            (std::vector<Seen>{{"ZEMTS002", 1, 1, std::string(kMustRead)}}));
  // Unquoted on both sides, Final matches itself, so the comparison keeps letter case.
  EXPECT_TRUE(
      faults_of(model_with_sql("WITH Final AS (SELECT 1 AS x) SELECT * FROM Final"), {"ZEMTS002"})
          .empty());
}



// Two CTEs that each hold a WITH still give a single fault. A WITH in a parenthesised root or a
// parenthesised set-operation branch counts as below the root.
TEST(NestedWith, OneFaultForAnyWithBelowTheRoot) {
  struct Case {
    std::string_view sql;
    bool reported;
  };
  const Case cases[] = {
      {"WITH a AS (SELECT 1 AS x) SELECT * FROM a", false},
      {"WITH a AS (WITH b AS (SELECT 1 AS x) SELECT * FROM b) SELECT * FROM a", true},
      {"WITH a AS (WITH b AS (SELECT 1 AS x) SELECT * FROM b),\n"
       "c AS (WITH d AS (SELECT 1 AS x) SELECT * FROM d) SELECT * FROM c",
       true},
      {"(WITH b AS (SELECT 1 AS x) SELECT * FROM b)", true},
      {"WITH a AS (SELECT 1 AS x) (WITH b AS (SELECT 1 AS x) SELECT * FROM b)", true},
      {"WITH a AS (SELECT 1 AS x) SELECT * FROM a UNION ALL (WITH b AS (SELECT 2) SELECT * FROM b)",
       true},
      // Derived tables and expression subqueries are not part of the query list.
      {"SELECT * FROM (WITH b AS (SELECT 1 AS x) SELECT * FROM b) AS d", false},
      {"WITH a AS (SELECT 1 AS x) SELECT * FROM a WHERE EXISTS (WITH b AS (SELECT 1) SELECT * "
       "FROM b)",
       false},
  };
  const std::string message(rules_test::catalogue_rule("ZEMTS301").message);
  for (const Case& c : cases) {
    const std::vector<Seen> expected =
        c.reported ? std::vector<Seen>{{"ZEMTS301", 1, 1, message}} : std::vector<Seen>{};
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS301"}), expected) << c.sql;
  }
}

// RECURSIVE is matched in any letter case, and a recursive WITH inside a CTE is not reported by
// this rule.
TEST(RecursiveWith, OnlyTheRootWithClauseCounts) {
  struct Case {
    std::string_view sql;
    bool reported;
  };
  const Case cases[] = {
      {"WITH RECURSIVE r AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM r WHERE n < 3) "
       "SELECT * FROM r",
       true},
      {"with recursive r as (select 1 as n) select * from r", true},
      {"WITH r AS (SELECT 1 AS n) SELECT * FROM r", false},
      {"WITH a AS (WITH RECURSIVE r AS (SELECT 1 AS n) SELECT * FROM r) SELECT * FROM a", false},
  };
  const std::string message(rules_test::catalogue_rule("ZEMTS302").message);
  for (const Case& c : cases) {
    const std::vector<Seen> expected =
        c.reported ? std::vector<Seen>{{"ZEMTS302", 1, 1, message}} : std::vector<Seen>{};
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS302"}), expected) << c.sql;
  }
}
}  // namespace
