/*
 * Tests the rules ZEMTH001, on enum comparisons, and ZEMTH002, on numeric comparisons. value_model
 * builds a Model from the compiled SQL, the authored SQL and the enum column names. faults_of runs
 * the chosen codes over that Model, and its result is compared with a list of Seen holding code,
 * line, column and message. The cases decide which comparisons report, when authored @enum or
 * @const excuses a literal, and in what order faults of several comparisons and queries come out.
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

const std::vector<std::string> kValueCodes = {"ZEMTH001", "ZEMTH002"};

// Line and column are 1-based and mark where the comparison starts, e.g. column 23 for the
// `status` after `SELECT * FROM t WHERE `.
Seen enum_fault(uint64_t line, uint64_t column) {
  return {"ZEMTH001", line, column,
          "enum comparisons must use declared members and normalized operands"};
}
Seen numeric_fault(uint64_t line, uint64_t column) {
  return {"ZEMTH002", line, column, "non-canonical numeric comparisons must use constants"};
}

// The compiled SQL is `query`; the author wrote `authored` (the same text when empty).
rilo::Model value_model(std::string_view query, std::string_view authored = "") {
  // An empty authored text stands for the compiled one, so cases without @enum or @const are
  // judged as written.
  rilo::Model model = model_with_sql(std::string(query));
  model.authored_sql = std::string(authored.empty() ? query : authored);
  // Names match exactly: the cases show that `STATUS` and `kind` are not enum columns, while
  // `status` and `Kind` are.
  model.enum_columns = {"status", "Kind"};
  return model;
}

constexpr std::string_view kImports =
    "WITH src AS (SELECT * FROM __source('crm', 'orders')),\n"
    "ref AS (SELECT * FROM __ref('customers'))\n";

TEST(EnumComparisons, TypedMembersWrappedOperandsAndSourceSideNormalization) {
  struct Case {
    std::string_view query;
    std::string_view authored;  // empty: as compiled
    std::vector<Seen> faults;
  };
  const Case cases[] = {
      // A typed member, or one from @enum.
      {"SELECT * FROM t WHERE status = 'open'", "", {enum_fault(1, 23)}},
      {"SELECT * FROM t WHERE 'open' <> t.status", "", {enum_fault(1, 23)}},
      {"SELECT * FROM t WHERE status = 'open'",
       "SELECT * FROM t WHERE status = @enum(\"order_status\").OPEN", {}},
      {"SELECT * FROM t WHERE status = ('open')",
       "SELECT * FROM t WHERE status = (@enum(\"order_status\").OPEN)", {}},
      // Enum columns are named exactly.
      {"SELECT * FROM t WHERE STATUS = 'open'", "", {}},
      {"SELECT * FROM t WHERE kind = 'open'", "", {}},
      {"SELECT * FROM t WHERE Kind = 'open'", "", {enum_fault(1, 23)}},
      // Comparisons only: IN, LIKE, IS and BETWEEN are not judged.
      {"SELECT * FROM t WHERE status IN ('open') OR status LIKE 'o%' OR status IS NULL", "",
       {}},
      // A wrapped member reports wherever the enum column stands.
      {"SELECT * FROM t WHERE status = LOWER('OPEN')",
       "SELECT * FROM t WHERE status = LOWER(@enum(\"s\").OPEN)", {enum_fault(1, 23)}},
      // A normalized enum column: only a direct source-side value may be.
      {"SELECT * FROM t WHERE LOWER(status) = 'open'", "x", {enum_fault(1, 23)}},
      {"SELECT * FROM __source('crm', 'orders') WHERE LOWER(status) = 'open'", "x", {}},
      {"SELECT * FROM __source('crm', 'orders') AS o WHERE LOWER(o.status) = 'open'", "x", {}},
      {"SELECT * FROM __source('crm', 'orders') AS o WHERE LOWER(x.status) = 'open'", "x",
       {enum_fault(1, 52)}},
      {"SELECT * FROM __source('crm', 'orders') AS o, t WHERE LOWER(status) = 'open'", "x",
       {enum_fault(1, 55)}},
      {"SELECT * FROM t WHERE LOWER(kind) = 'open'", "x", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faults_of(value_model(c.query, c.authored), {"ZEMTH001"}), c.faults) << c.query;
  }
}

// src reads __source and ref reads __ref. Lowering is excused only for columns reached through
// src, named bare or qualified, even written SRC or S. It reports for a bare column in a join with
// ref, and for ref aliased as src.
TEST(EnumComparisons, SourceImportCtesCountAsSources) {
  struct Case {
    std::string_view terminal;
    bool reported;
  };
  const Case cases[] = {
      {"SELECT * FROM src WHERE LOWER(status) = 'open'", false},
      {"SELECT * FROM SRC AS s WHERE UPPER(S.status) = 'OPEN'", false},
      {"SELECT * FROM src AS s JOIN ref AS r ON s.id = r.id WHERE LOWER(s.status) = 'open'",
       false},
      {"SELECT * FROM src AS s JOIN ref AS r ON s.id = r.id WHERE LOWER(r.status) = 'open'",
       true},
      {"SELECT * FROM src AS s JOIN ref AS r ON s.id = r.id WHERE LOWER(status) = 'open'", true},
      {"SELECT * FROM ref WHERE LOWER(status) = 'open'", true},
      {"SELECT * FROM ref AS src WHERE LOWER(src.status) = 'open'", true},
  };
  for (const Case& c : cases) {
    const std::string query = std::string(kImports) + std::string(c.terminal);
    // The column of the first token after WHERE is the 0-based index of "WHERE " plus its 6
    // characters plus 1. In "SELECT * FROM ref WHERE LOWER(status) = 'open'", WHERE is at index
    // 18, giving column 25, where LOWER starts.
    const size_t where = c.terminal.find("WHERE ") + 7;
    const std::vector<Seen> expected =
        c.reported ? std::vector<Seen>{enum_fault(3, where)} : std::vector<Seen>{};
    EXPECT_EQ(faults_of(value_model(query, "@enum"), {"ZEMTH001"}), expected) << c.terminal;
  }
}

// Among numeric literals, only 0, 1 and -1 pass unexcused: 1.0 and 100 report, and so does `amount
// + 7 > 1`. An authored @const excuses the literal, but an authored `- 5` does not.
TEST(NumericComparisons, TypedThresholdsOtherThanMinusOneZeroAndOne) {
  struct Case {
    std::string_view query;
    std::string_view authored;  // empty: as compiled
    bool reported;
  };
  const Case cases[] = {
      {"SELECT * FROM t WHERE amount > 100", "", true},
      {"SELECT * FROM t WHERE amount > 0", "", false},
      {"SELECT * FROM t WHERE amount > 1", "", false},
      {"SELECT * FROM t WHERE amount > -1", "", false},
      {"SELECT * FROM t WHERE amount >= 1.0", "", true},
      {"SELECT * FROM t WHERE amount + 7 > 1", "", true},
      {"SELECT * FROM t WHERE amount > 100", "SELECT * FROM t WHERE amount > @const(\"floor\")",
       false},
      // -5 tests both -5 and 5.
      {"SELECT * FROM t WHERE x > -5", "", true},
      {"SELECT * FROM t WHERE x > -5", "SELECT * FROM t WHERE x > - 5", true},
      {"SELECT * FROM t WHERE x > -5", "SELECT * FROM t WHERE x > @const(\"neg\")", false},
      // A numeric value, not a string.
      {"SELECT * FROM t WHERE code = '100'", "", false},
      {"SELECT * FROM t WHERE amount BETWEEN 10 AND 20", "", false},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> expected =
        c.reported ? std::vector<Seen>{numeric_fault(1, 23)} : std::vector<Seen>{};
    EXPECT_EQ(faults_of(value_model(c.query, c.authored), {"ZEMTH002"}), expected) << c.query;
  }
}

// The ON condition `t.id = u.id + 42` reports first, at (3, 18). Next comes the CASE condition
// `status = 'x'` at (1, 18); the ELSE value and the bare item `status = 'z'` report nothing. The
// WHERE then follows in order: `LENGTH(status) > 10` at (4, 24) fails both checks, and `name =
// 'ü'` fails neither.
TEST(ValueComparisons, PerComparisonTheEnumCheckThenTheNumericCheck) {
  // The ON condition first, then CASE conditions of the SELECT list, then WHERE; a
  // comparison that fails both checks reports both, enum first.
  const std::string query =
      "SELECT CASE WHEN status = 'x' THEN 2 ELSE status = 'y' END AS flag,\n"
      "  status = 'z' AS bare\n"
      "FROM t JOIN u ON t.id = u.id + 42\n"
      "WHERE amount > 100 AND LENGTH(status) > 10 AND name = 'ü' AND size < 7";
  EXPECT_EQ(faults_of(value_model(query), kValueCodes),
            (std::vector<Seen>{numeric_fault(3, 18), enum_fault(1, 18), numeric_fault(4, 7),
                               enum_fault(4, 24), numeric_fault(4, 24), numeric_fault(4, 63)}));
  // Asking for ZEMTH002 alone drops the enum faults and leaves the numeric ones in the same order.
  EXPECT_EQ(faults_of(value_model(query), {"ZEMTH002"}),
            (std::vector<Seen>{numeric_fault(3, 18), numeric_fault(4, 7), numeric_fault(4, 24),
                               numeric_fault(4, 63)}));
}

// The root SELECT's own WHERE reports nothing; its IN subquery reports at (3, 53), then CTE a at
// (1, 34). In b, `amount > 100` in the plain left branch goes unchecked, while `n < 5` in the
// parenthesized branch reports at column 75.
TEST(ValueComparisons, EverySelectOfTheQueryList) {
  // The root SELECT with its subqueries, then the CTEs; the plain branch of a set
  // operation is not a query of the list.
  const std::string query =
      "WITH a AS (SELECT * FROM t WHERE status = 'open'),\n"
      "b AS (SELECT * FROM a WHERE amount > 100 UNION ALL (SELECT * FROM a WHERE n < 5))\n"
      "SELECT * FROM b WHERE id IN (SELECT id FROM c WHERE c.status = 'x')";
  EXPECT_EQ(faults_of(value_model(query), kValueCodes),
            (std::vector<Seen>{enum_fault(3, 53), enum_fault(1, 34), numeric_fault(2, 75)}));
}

}  // namespace
