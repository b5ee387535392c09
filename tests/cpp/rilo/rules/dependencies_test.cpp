/*
 * Checks ZEMTS101, which requires each __ref/__source call to sit alone in its own top-level
 * import CTE, and ZEMTL101, which reports raw schema-qualified tables. For ZEMTS101, each import
 * CTE's violations are reported at its name in a fixed order: multiple dependencies, placement
 * after logical CTEs, then transformation logic. After them comes one whole-model fault when the
 * calls, compared as text with the rendered form, are not each imported exactly once. ZEMTL101
 * reports each qualified table in the FROM lists of the top-level query list at the table's first
 * character.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

constexpr std::string_view kOnceEach =
    "each __ref/__source must appear once in its own top-level import CTE";

Seen once_each() { return {"ZEMTS101", 1, 1, std::string(kOnceEach)}; }

Seen import_fault(uint64_t line, uint64_t column, std::string_view quoted_name,
                  std::string_view violation) {
  return {"ZEMTS101", line, column,
          "import CTE " + std::string(quoted_name) + " " + std::string(violation)};
}

TEST(DependencyImports, ViolationsAtTheCteThenTheCallComparison) {
  struct Case {
    std::string_view name;
    std::string_view sql;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {"one import CTE per call",
       "WITH a AS (SELECT * FROM __ref('x')),\nb AS (SELECT * FROM __source('y'))\n"
       "SELECT * FROM b",
       {}},
      {"upper-case keyword", "WITH a AS (SELECT id FROM __REF('x'))\nSELECT * FROM a", {}},
      {"double-quoted argument", "WITH a AS (SELECT id FROM __ref(\"x\"))\nSELECT * FROM a", {}},
      {"no calls, no imports", "WITH a AS (SELECT 1 AS id)\nSELECT * FROM a", {}},
      // The rendered CTE writes __ref('x'), the raw text does not.
      {"spaces inside the call", "WITH a AS (SELECT * FROM __ref( 'x' ))\nSELECT * FROM a",
       {once_each()}},
      {"space before the parenthesis", "WITH a AS (SELECT * FROM __ref ('x'))\nSELECT * FROM a",
       {once_each()}},
      {"two calls joined",
       "WITH a AS (SELECT a.id FROM __ref('x') AS a JOIN __ref('y') AS b ON a.id = b.id)\n"
       "SELECT * FROM a",
       {import_fault(1, 6, "\"a\"", "reads multiple dependencies"),
        import_fault(1, 6, "\"a\"", "contains transformation logic"), once_each()}},
      {"after a logical CTE",
       "WITH logic AS (SELECT 1 AS id),\n  late AS (SELECT * FROM __ref('x'))\n"
       "SELECT * FROM late",
       {import_fault(2, 3, "\"late\"", "appears after logical CTEs")}},
      {"all three, in order",
       "WITH logic AS (SELECT 1 AS id),\nImp AS (SELECT * FROM __ref('x'), __ref('y') WHERE id > 0)\n"
       "SELECT * FROM Imp",
       {import_fault(2, 1, "\"Imp\"", "reads multiple dependencies"),
        import_fault(2, 1, "\"Imp\"", "appears after logical CTEs"),
        import_fault(2, 1, "\"Imp\"", "contains transformation logic"), once_each()}},
      {"call in the terminal SELECT only", "SELECT * FROM __ref('x')", {once_each()}},
      // Its one call still counts as imported.
      {"import with a join",
       "WITH a AS (SELECT * FROM __ref('x')),\nb AS (SELECT * FROM a JOIN __ref('y') USING (id))\n"
       "SELECT * FROM b",
       {import_fault(2, 1, "\"b\"", "contains transformation logic")}},
      {"same call imported twice",
       "WITH a AS (SELECT * FROM __ref('x')),\nb AS (SELECT * FROM __ref('x'))\nSELECT * FROM b",
       {once_each()}},
      {"call inside a nested subquery of an import",
       "WITH a AS (SELECT * FROM (SELECT * FROM __ref('x')) AS d)\nSELECT * FROM a",
       {import_fault(1, 6, "\"a\"", "contains transformation logic")}},
  };
  // Only ZEMTS101 is selected, so the expected list holds nothing but its faults.
  for (const Case& c : cases) {
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS101"}), c.expected) << c.name;
  }
}

// Builds the expected ZEMTL101 message around the quoted table name.
Seen raw_table(uint64_t line, uint64_t column, std::string_view quoted_name) {
  return {"ZEMTL101", line, column,
          "raw qualified table " + std::string(quoted_name) + " bypasses the Vantrel graph"};
}

TEST(QualifiedTables, EveryRawQualifiedRelationOfTheQueryList) {
  struct Case {
    std::string_view sql;
    std::vector<Seen> expected;
  };
  // "SELECT * FROM " is 14 characters, so a leading table starts at column 15. In the é case that
  // character counts as one column, putting raw.orders at column 22. Function calls such as
  // raw.orders_fn(1) are not tables and are skipped.
  const Case cases[] = {
      {"SELECT * FROM raw.orders", {raw_table(1, 15, "\"raw.orders\"")}},
      {"SELECT * FROM orders", {}},
      {"SELECT * FROM __ref('x') AS a", {}},
      {"SELECT * FROM raw.orders_fn(1)", {}},
      {"SELECT *\nFROM orders AS o\n  JOIN analytics.public.events AS e ON o.id = e.id",
       {raw_table(3, 8, "\"analytics.public.events\"")}},
      {"SELECT * FROM raw.a, b, raw.c CROSS JOIN d.e",
       {raw_table(1, 15, "\"raw.a\""), raw_table(1, 25, "\"raw.c\""),
        raw_table(1, 42, "\"d.e\"")}},
      {"SELECT * FROM \"Raw\".\"Orders\"", {raw_table(1, 15, "\"\\\"Raw\\\".\\\"Orders\\\"\"")}},
      {"SELECT 'é' AS e FROM raw.orders", {raw_table(1, 22, "\"raw.orders\"")}},
      // CTE queries and parenthesized branches are in the query list.
      {"WITH a AS (SELECT * FROM raw.a) (SELECT * FROM raw.b) UNION ALL (SELECT * FROM raw.c)",
       {raw_table(1, 26, "\"raw.a\""), raw_table(1, 48, "\"raw.b\""),
        raw_table(1, 80, "\"raw.c\"")}},
      // Not examined: plain set-operation branches, derived tables, join groups, subqueries.
      {"SELECT * FROM raw.a UNION ALL SELECT * FROM raw.b", {}},
      {"SELECT * FROM (SELECT * FROM raw.a) AS d", {}},
      {"SELECT * FROM (raw.a JOIN raw.b ON TRUE)", {}},
      {"SELECT * FROM t WHERE id IN (SELECT id FROM raw.a)", {}},
  };
  for (const Case& c : cases) {
    // Streaming the SQL identifies the failing case.
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTL101"}), c.expected) << c.sql;
  }
}

}  // namespace
