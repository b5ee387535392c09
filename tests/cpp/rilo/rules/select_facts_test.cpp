/*
 * Tests rilo::select_facts, which derives one SelectFacts per query of the query list from the
 * model facts of a parsed text. Each SelectFacts records the query's position, FROM item count and
 * join kinds. It also records its comparisons with their literal, identifier and column terms, and
 * its source-import context. The Facts helper parses the text, builds the facts over an empty
 * Model and keeps all of them alive together, because the facts point into the parse tree.
 * Positions are line and column, counted from 1.
 */
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parsed_query.h"
#include "rilo/records/model.h"
#include "rilo/rules/model/facts.h"
#include "rilo/rules/model/select_facts.h"
#include "sql/position.h"

namespace {

using rilo::ColumnFact;
using rilo::JoinFact;
using rules_test::ParsedQuery;

// The select facts of one SQL text, with the tree they point into.
class Facts {
 public:
  // Members are built in declaration order, so parsed_ exists before model_facts reads it and
  // facts_ before select_facts does. Reordering the fields would hand a call an unbuilt member.
  explicit Facts(std::string sql)
      : parsed_(std::move(sql)),
        facts_(rilo::model_facts(model_, parsed_.root())),
        selects_(rilo::select_facts(facts_)) {}

  const std::vector<rilo::SelectFacts>& selects() const { return selects_; }
  // Records a failure when the text yields anything but one query, then still returns the first.
  const rilo::SelectFacts& only() const {
    EXPECT_EQ(selects_.size(), 1u);
    return selects_.front();
  }

 private:
  rilo::Model model_;
  ParsedQuery parsed_;
  rilo::ModelFacts facts_;
  std::vector<rilo::SelectFacts> selects_;
};

// Copies a span into a vector so that EXPECT_EQ can compare it with a braced list and print both.
template <class T>
std::vector<T> listed(std::span<const T> terms) {
  return std::vector<T>(terms.begin(), terms.end());
}

std::vector<sql::Position> comparison_positions(const rilo::SelectFacts& select) {
  std::vector<sql::Position> positions;
  for (const rilo::ComparisonFact& comparison : select.comparisons) {
    positions.push_back(comparison.position);
  }
  return positions;
}

TEST(SelectFacts, OnePerRootSelectOfTheQueryListInOrder) {
  // The plain branch of a set operation is not a query of the list; a parenthesised one
  // is, and so are CTE queries. Subqueries in FROM and WHERE are not.
  const Facts facts(
      "WITH a AS (SELECT 1 FROM x, y, z),\n"
      "b AS ((SELECT 2 FROM x JOIN y ON TRUE CROSS JOIN z) UNION ALL SELECT 3 FROM p, q)\n"
      "SELECT * FROM (SELECT * FROM p, q) AS d WHERE d.id IN (SELECT id FROM r, s)");
  // The three queries are the root, CTE a and b's parenthesised first branch. The plain SELECT 3
  // branch, the derived table d and the IN subquery add none.
  ASSERT_EQ(facts.selects().size(), 3u);
  const rilo::SelectFacts& root = facts.selects()[0];
  // The root comes first though written last, then the CTE queries in text order. Its one FROM
  // item is d.
  EXPECT_EQ(root.position, (sql::Position{3, 1}));
  EXPECT_EQ(root.from_count, 1u);
  EXPECT_TRUE(root.joins.empty());
  EXPECT_EQ(facts.selects()[1].position, (sql::Position{1, 12}));
  // CTE a counts its comma-separated x, y and z as three FROM items. b's branch has one FROM item,
  // with its two joins kept apart in joins.
  EXPECT_EQ(facts.selects()[1].from_count, 3u);
  EXPECT_EQ(facts.selects()[2].position, (sql::Position{2, 8}));
  EXPECT_EQ(facts.selects()[2].from_count, 1u);
  EXPECT_EQ(facts.selects()[2].joins,
            (std::vector<JoinFact>{JoinFact::ConstantTrue, JoinFact::Cross}));
}

// A CROSS JOIN is Cross even with an ON clause, and a join without a condition is Unconstrained.
// An always-true ON, such as TRUE, (1 = 1), NOT FALSE or anything OR TRUE, is ConstantTrue. A
// false constant, TRUE AND a real condition, USING, NATURAL and APPLY are Constrained.
TEST(SelectFacts, JoinKinds) {
  struct Case {
    std::string_view join;
    JoinFact fact;
  };
  const Case cases[] = {
      {"CROSS JOIN b", JoinFact::Cross},
      {"CROSS JOIN b ON a.id = b.id", JoinFact::Cross},
      {"JOIN b", JoinFact::Unconstrained},
      {"INNER JOIN b", JoinFact::Unconstrained},
      {"LEFT JOIN b", JoinFact::Unconstrained},
      {"LEFT OUTER JOIN b", JoinFact::Unconstrained},
      {"RIGHT OUTER JOIN b", JoinFact::Unconstrained},
      {"FULL OUTER JOIN b", JoinFact::Unconstrained},
      {"FULL JOIN b", JoinFact::Unconstrained},
      {"SEMI JOIN b", JoinFact::Unconstrained},
      {"LEFT ANTI JOIN b", JoinFact::Unconstrained},
      {"ASOF JOIN b", JoinFact::Unconstrained},
      {"POSITIONAL JOIN b", JoinFact::Unconstrained},
      {"STRAIGHT_JOIN b", JoinFact::Unconstrained},
      {"JOIN b ON TRUE", JoinFact::ConstantTrue},
      {"LEFT JOIN b ON (1 = 1)", JoinFact::ConstantTrue},
      {"JOIN b ON a.id = b.id OR TRUE", JoinFact::ConstantTrue},
      {"JOIN b ON NOT FALSE", JoinFact::ConstantTrue},
      {"JOIN b ON 1 = 2", JoinFact::Constrained},
      {"JOIN b ON FALSE", JoinFact::Constrained},
      {"JOIN b ON a.id = b.id", JoinFact::Constrained},
      {"JOIN b ON TRUE AND a.id = b.id", JoinFact::Constrained},
      {"JOIN b USING (id)", JoinFact::Constrained},
      {"NATURAL JOIN b", JoinFact::Constrained},
      {"NATURAL LEFT JOIN b", JoinFact::Constrained},
      {"CROSS APPLY f(a.id) AS b", JoinFact::Constrained},
      {"OUTER APPLY f(a.id) AS b", JoinFact::Constrained},
  };
  for (const Case& c : cases) {
    const Facts facts("SELECT * FROM a " + std::string(c.join));
    EXPECT_EQ(facts.only().joins, std::vector<JoinFact>{c.fact}) << c.join;
  }
}

TEST(SelectFacts, ComparisonsFromJoinsCaseConditionsAndFilters) {
  // Each comparison marks its place with its own column.
  const Facts facts(
      "SELECT a = 1 AS bare,\n"
      "  CASE c2 = 2 WHEN c3 = 3 THEN c4 = 4 ELSE c5 = 5 END AS k,\n"
      "  f(CASE WHEN c6 = 6 THEN CASE WHEN c7 = 7 THEN 1 END END) AS nested\n"
      "FROM t JOIN u ON c8 = 8 AND (c9 = 9) CROSS JOIN v ON c10 = 10\n"
      "  LEFT JOIN w USING (id), x JOIN y ON c11 = 11\n"
      "WHERE c12 = 12 OR c13 IN (SELECT c14 FROM z WHERE c15 = 15)\n"
      "GROUP BY 1 HAVING c16 = 16 QUALIFY c17 = 17 ORDER BY c18 = 18");
  // Join ON comparisons come first, then CASE operands and conditions, WHERE with its subquery,
  // HAVING and QUALIFY. Bare select-list comparisons, CASE results, ORDER BY, the IN test and c10
  // = 10 under CROSS JOIN at (4, 54) are left out. (c9 = 9) sits at c9, column 30, not at its
  // bracket.
  EXPECT_EQ(comparison_positions(facts.only()),
            (std::vector<sql::Position>{{4, 18}, {4, 30}, {5, 39},  // ON, FROM items in order
                                        {2, 8}, {2, 20},            // CASE operand, WHEN
                                        {3, 15}, {3, 37},           // CASEs in a THEN
                                        {6, 7}, {6, 51},            // WHERE, its subquery
                                        {7, 19}, {7, 36}}));        // HAVING, QUALIFY
}

TEST(SelectFacts, ACaseInsideAConditionCountsItsComparisonsOnce) {
  // The outer comparison starts at the bracket of its CASE operand, column 18. The inner c1 = 1 at
  // column 29 is listed once, though it lies both in a WHEN condition and inside a comparison.
  const Facts facts("SELECT CASE WHEN (CASE WHEN c1 = 1 THEN 1 END) = 1 THEN 0 END AS k FROM t");
  EXPECT_EQ(comparison_positions(facts.only()),
            (std::vector<sql::Position>{{1, 18}, {1, 29}}));
}

TEST(ComparisonFacts, LiteralsIdentifiersAndColumnsOfBothSides) {
  const Facts facts(
      "SELECT 1 FROM t WHERE LOWER(o.Status) || E'x' = COALESCE(\"Kind\", 'a''b', -5, - -2)");
  ASSERT_EQ(facts.only().comparisons.size(), 1u);
  const rilo::ComparisonFact& fact = facts.only().comparisons.front();
  const rilo::ComparisonTerms& terms = facts.only().comparison_terms;
  // Column 23 is LOWER, the start of the left side after "SELECT 1 FROM t WHERE ".
  EXPECT_EQ(fact.position, (sql::Position{1, 23}));
  EXPECT_EQ(listed(terms.string_values_of(fact)), (std::vector<std::string>{"E'x'", "'a''b'"}));
  // Each negation adds a value: -5 gives -5 and 5, and - -2 gives --2, -2 and 2, written without
  // spaces.
  EXPECT_EQ(listed(terms.numeric_values_of(fact)),
            (std::vector<std::string>{"-5", "5", "--2", "-2", "2"}));
  // Identifiers drop qualifiers and keep letter case, and the quoted Kind loses its quotes.
  EXPECT_EQ(listed(terms.identifiers_of(fact)), (std::vector<std::string_view>{"Status", "Kind"}));
  // Both sides are wrapped, so both give columns: Status keeps qualifier o, and Kind has none. The
  // literals inside COALESCE set wrapped_literal.
  EXPECT_EQ(listed(terms.columns_of(fact)),
            (std::vector<ColumnFact>{{"Status", "o"}, {"Kind", std::nullopt}}));
  EXPECT_TRUE(fact.wrapped_literal);
}

// A comparison nested in another, through a subquery or as an operand, is part of the
// outer one: the outer fact holds every term of both, the inner fact its own, and the
// terms are listed once between them.
TEST(ComparisonFacts, NestedComparisonsShareTheirTerms) {
  const Facts facts(
      "SELECT 1 FROM t WHERE a = (SELECT max(b) FROM u WHERE u.c IN (1, 2) AND d = 'x')\n"
      "  AND (e = 3) = (f = -4)");
  const rilo::SelectFacts& select = facts.only();
  const rilo::ComparisonTerms& terms = select.comparison_terms;
  // (1, 73) is d = 'x' in the subquery, and (2, 7) compares two comparisons whose operands sit at
  // (2, 8) and (2, 18).
  ASSERT_EQ(comparison_positions(select),
            (std::vector<sql::Position>{{1, 23}, {1, 73}, {2, 7}, {2, 8}, {2, 18}}));
  const auto& outer = select.comparisons[0];
  const auto& inner = select.comparisons[1];
  // The outer fact takes the 1 and 2 of the subquery's IN list, though IN is no comparison itself.
  EXPECT_EQ(listed(terms.numeric_values_of(outer)), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(listed(terms.string_values_of(outer)), (std::vector<std::string>{"'x'"}));
  // a stands bare on the compared side, so it is an identifier but no column, while b, c and d lie
  // inside the subquery.
  EXPECT_EQ(listed(terms.identifiers_of(outer)),
            (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(listed(terms.columns_of(outer)),
            (std::vector<ColumnFact>{{"b", std::nullopt}, {"c", "u"}, {"d", std::nullopt}}));
  EXPECT_TRUE(outer.wrapped_literal);
  EXPECT_EQ(listed(terms.string_values_of(inner)), (std::vector<std::string>{"'x'"}));
  EXPECT_EQ(listed(terms.identifiers_of(inner)), (std::vector<std::string_view>{"d"}));
  EXPECT_TRUE(listed(terms.columns_of(inner)).empty());
  EXPECT_FALSE(inner.wrapped_literal);
  // Comparisons as operands: the outer one's columns are the inner ones' columns.
  const auto& operands = select.comparisons[2];
  EXPECT_EQ(listed(terms.numeric_values_of(operands)),
            (std::vector<std::string>{"3", "-4", "4"}));
  EXPECT_EQ(listed(terms.columns_of(operands)),
            (std::vector<ColumnFact>{{"e", std::nullopt}, {"f", std::nullopt}}));
  EXPECT_EQ(listed(terms.numeric_values_of(select.comparisons[3])),
            (std::vector<std::string>{"3"}));
  EXPECT_EQ(listed(terms.numeric_values_of(select.comparisons[4])),
            (std::vector<std::string>{"-4", "4"}));
  // The terms are stored once: five numeric values serve all five facts, whose lists overlap.
  EXPECT_EQ(terms.numeric_values.size(), 5u);
}

// A side gives columns only through a function or operator around it; a bare or parenthesised
// name, even multi-part, gives none. Only the last qualifier is kept, in lower case. A string
// literal under a function, concatenation or subquery sets wrapped. Byte, raw, dollar-quoted,
// hexadecimal and typed literals do not set it, while N, U& and triple-quoted ones do.
TEST(ComparisonFacts, WhatCountsAsAColumnSideAndAWrappedLiteral) {
  struct Case {
    std::string_view comparison;
    std::vector<ColumnFact> columns;
    bool wrapped;
  };
  const Case cases[] = {
      {"status = 'open'", {}, false},
      {"(S.Status) = ('open')", {}, false},
      {"db.s.status = x", {}, false},
      {"LOWER(status) = 'open'", {{"status", std::nullopt}}, false},
      {"LOWER(Sch.T.status) = 'open'", {{"status", "t"}}, false},
      {"status = LOWER('OPEN')", {}, true},
      {"status = 'a' || 'b'", {}, true},
      {"status || 'x' = other", {{"status", std::nullopt}}, true},
      {"status = (SELECT max(kind) FROM k WHERE k.flag = 'y')",
       {{"kind", std::nullopt}, {"flag", "k"}}, true},
      // Byte, raw, dollar-quoted, hexadecimal and typed literals are not strings.
      {"status = LOWER(b'x')", {}, false},
      {"status = LOWER(r'x')", {}, false},
      {"status = LOWER($$x$$)", {}, false},
      {"status = LOWER(X'FF')", {}, false},
      {"status = LOWER(DATE '2024-01-01')", {}, false},
      {"status = LOWER(N'x')", {}, true},
      {"status = LOWER(U&'x')", {}, true},
      {"status = LOWER('''x''')", {}, true},
      // (A triple-quoted string with a lone quote inside: """x""" alone is a name.)
      {"status = LOWER(\"\"\"x\"y\"\"\")", {}, true},
  };
  for (const Case& c : cases) {
    const Facts facts("SELECT 1 FROM t WHERE " + std::string(c.comparison));
    ASSERT_FALSE(facts.only().comparisons.empty()) << c.comparison;
    const rilo::ComparisonFact& fact = facts.only().comparisons.front();
    EXPECT_EQ(listed(facts.only().comparison_terms.columns_of(fact)), c.columns) << c.comparison;
    EXPECT_EQ(fact.wrapped_literal, c.wrapped) << c.comparison;
  }
}

TEST(ComparisonFacts, OnlyTheSixComparisonOperators) {
  const Facts facts(
      "SELECT 1 FROM t WHERE a = 1 AND a <> 1 AND a != 1 AND a < 1 AND a > 1 AND a <= 1 "
      "AND a >= 1 AND a <=> 1 AND a LIKE 'x' AND a IN (1) AND a BETWEEN 1 AND 2 "
      "AND a IS DISTINCT FROM 1");
  // Seven of the twelve tests count: =, <>, !=, <, >, <= and >=. <=>, LIKE, IN, BETWEEN and IS
  // DISTINCT FROM do not count.
  EXPECT_EQ(facts.only().comparisons.size(), 7u);
}

// A source is a __source call or a CTE whose body only reads __source, so logic and ref_orders are
// not sources. Aliases come out lower-cased; an unaliased call is named __source and an unaliased
// CTE is named by its CTE name. single_source holds only for a lone such item; a second relation,
// a join, a call of the CTE name, a derived table or a repeated alias clears it.
TEST(SourceContext, SourceCallsAndSourceImportCtes) {
  struct Case {
    std::string_view from;
    std::vector<std::string> aliases;
    bool single_source;
  };
  const Case cases[] = {
      {"__source('crm', 'orders')", {"__source"}, true},
      {"__SOURCE('crm', 'orders') AS O", {"o"}, true},
      {"Src_Orders", {"src_orders"}, true},
      {"src_orders AS s", {"s"}, true},
      {"main.src_orders", {"src_orders"}, true},
      {"ref_orders", {}, false},
      {"logic", {}, false},
      {"__ref('orders')", {}, false},
      {"src_orders('x')", {}, false},
      {"(SELECT * FROM src_orders) AS d", {}, false},
      {"src_orders AS s JOIN ref_orders AS r ON s.id = r.id", {"s"}, false},
      {"ref_orders AS r JOIN src_orders AS s ON s.id = r.id", {"s"}, false},
      {"src_orders AS s, __source('crm', 'x')", {"s", "__source"}, false},
      {"src_orders AS s, src_orders AS S", {"s"}, false},
  };
  for (const Case& c : cases) {
    const Facts facts(
        "WITH src_orders AS (SELECT * FROM __source('crm', 'orders')),\n"
        "ref_orders AS (SELECT * FROM __ref('orders')),\n"
        "logic AS (SELECT * FROM __source('crm', 'orders') WHERE id > 0)\n"
        "SELECT 1 FROM " +
        std::string(c.from));
    // front() is the root query, whose FROM is the one under test.
    const rilo::SourceContext& sources = facts.selects().front().sources;
    EXPECT_EQ(sources.aliases, c.aliases) << c.from;
    EXPECT_EQ(sources.single_source, c.single_source) << c.from;
  }
}

}  // namespace
