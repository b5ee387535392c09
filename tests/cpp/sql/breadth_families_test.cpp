// Constructs of many dialects, a second round family by family (the rows of
// breadth_rows.h), with the positions of the nodes that the new forms make.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "breadth_rows.h"

namespace {

using breadth::Row;
using breadth::check_rows;

const sql::Select& root_select(const sql::ParseResult& parsed) {
  const auto* select = sql::as<sql::Select>(parsed.statements()[0].query->body);
  EXPECT_NE(select, nullptr);
  return *select;
}

sql::ParseResult parse_ok(std::string_view text) {
  auto parsed = sql::parse(text);
  EXPECT_TRUE(parsed) << text << "\n" << (parsed ? "" : parsed.error().text());
  return std::move(*parsed);
}

// A join takes its ON or USING after further joins: each goes to the nearest join that
// still waits for one, and the joins between belong to that join's relation. Join words
// come in any order and render in one.
TEST(SqlBreadthFamilies, Joins) {
  const Row rows[] = {
      {"select * from a join b join c on b.k = c.k on a.k = probe",
       "SELECT * FROM a JOIN (b JOIN c ON b.k = c.k) ON a.k = probe"},
      {"select * from a left join b left outer join c using (k) on a.k = b.k",
       "SELECT * FROM a LEFT JOIN (b LEFT OUTER JOIN c USING (k)) ON a.k = b.k"},
      {"select * from a full outer join b right join c using (k) using (k)",
       "SELECT * FROM a FULL OUTER JOIN (b RIGHT JOIN c USING (k)) USING (k)"},
      {"select * from a join b join c join d on c.k = d.k on b.k = c.k on a.k = b.k",
       "SELECT * FROM a JOIN (b JOIN (c JOIN d ON c.k = d.k) ON b.k = c.k) ON a.k = b.k"},
      {"select * from a join b natural join c on a.k = b.k", "SELECT * FROM a JOIN (b NATURAL JOIN c) ON a.k = b.k"},
      {"select * from a join b cross join c on a.k = c.k", "SELECT * FROM a JOIN b CROSS JOIN c ON a.k = c.k"},
      {"select * from a join b join c on b.k = c.k", "SELECT * FROM a JOIN b JOIN c ON b.k = c.k"},
      {"select * from a join b on a.k = b.k join c on probe", "SELECT * FROM a JOIN b ON a.k = b.k JOIN c ON probe"},
      {"select * from a inner hash join b on a.k = b.k left loop join c on c.k = a.k "
       "full outer merge join d on d.k = a.k right outer remote join e on probe",
       "SELECT * FROM a INNER HASH JOIN b ON a.k = b.k LEFT LOOP JOIN c ON c.k = a.k "
       "FULL OUTER MERGE JOIN d ON d.k = a.k RIGHT OUTER REMOTE JOIN e ON probe"},
      {"select * from a global left any outer join b using k", "SELECT * FROM a GLOBAL LEFT OUTER ANY JOIN b USING k"},
      {"select * from a any global full join b using k", "SELECT * FROM a GLOBAL FULL ANY JOIN b USING k"},
      {"select * from a right semi outer join b using k", "SELECT * FROM a RIGHT OUTER SEMI JOIN b USING k"},
      {"select * from a full all outer join b using k", "SELECT * FROM a FULL OUTER ALL JOIN b USING k"},
      {"select * from a left asof outer join b using k", "SELECT * FROM a ASOF LEFT OUTER JOIN b USING k"},
      {"select * from a local inner anti join b on probe", "SELECT * FROM a LOCAL INNER ANTI JOIN b ON probe"},
      {"select * from a paste join b", "SELECT * FROM a PASTE JOIN b"},
      {"select * from t array join t.*", "SELECT * FROM t ARRAY JOIN t.*"},
      {"select * from t left array join t.*, [probe] as p", "SELECT * FROM t LEFT ARRAY JOIN t.*, [probe] AS p"},
      {"select * from a asof right join b on a.t >= b.t", "SELECT * FROM a ASOF RIGHT JOIN b ON a.t >= b.t"},
      {"select * from a asof full outer join b on a.t >= b.t", "SELECT * FROM a ASOF FULL OUTER JOIN b ON a.t >= b.t"},
      {"select * from a asof semi join b on a.t >= probe", "SELECT * FROM a ASOF SEMI JOIN b ON a.t >= probe"},
      {"select * from a asof anti join b using (k, t)", "SELECT * FROM a ASOF ANTI JOIN b USING (k, t)"},
      {"select * from a directed join b on a.k = b.k", "SELECT * FROM a DIRECTED JOIN b ON a.k = b.k"},
      {"select * from a left outer directed join b on a.k = b.k", "SELECT * FROM a LEFT OUTER DIRECTED JOIN b ON a.k = b.k"},
      {"select * from a join b using x, y where probe", "SELECT * FROM a JOIN b USING x, y WHERE probe"},
      {"select * from a join b using x, c join d using y", "SELECT * FROM a JOIN b USING x, c JOIN d USING y"},
      {"select * from (a, b)", "SELECT * FROM (a, b)"},
      {"select * from (a join b on a.k = b.k, c) as g", "SELECT * FROM (a JOIN b ON a.k = b.k, c) AS g"},
      {"select * from (t lateral view explode(probe) v as c)", "SELECT * FROM (t LATERAL VIEW explode(probe) v AS c)"},
      {"select * from (a, b lateral view outer explode(x) v) join c on true",
       "SELECT * FROM (a, b LATERAL VIEW OUTER explode(x) v) JOIN c ON TRUE"},
      // Words that join nothing stay what they were: aliases.
      {"select * from t hash join u on true", "SELECT * FROM t AS hash JOIN u ON TRUE"},
      {"select * from t merge, u paste", "SELECT * FROM t AS merge, u AS paste"},
  };
  check_rows(rows);
}

TEST(SqlBreadthFamilies, JoinGroupsAndOperatorsKeepTheirPlaces) {
  auto parsed = parse_ok("select *\nfrom a\n  left hash join b join c on c.k = b.k\n  on a.k = b.k");
  const sql::Select& select = root_select(parsed);
  ASSERT_EQ(select.from[0]->joins.size(), 1u);
  const sql::Join& outer = *select.from[0]->joins[0];
  EXPECT_EQ(outer.position, (sql::Position{3, 3}));
  EXPECT_EQ(outer.kind, sql::JoinKind::Left);
  EXPECT_EQ(outer.hint, "HASH");
  EXPECT_EQ(outer.constraint, sql::JoinConstraint::On);
  const auto* group = sql::as<sql::NestedJoin>(outer.relation);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->position, (sql::Position{3, 18}));  // where b, its first relation, starts
  ASSERT_EQ(group->items.size(), 1u);
  ASSERT_EQ(group->items[0]->joins.size(), 1u);
  EXPECT_EQ(group->items[0]->joins[0]->position, (sql::Position{3, 20}));
  EXPECT_EQ(sql::render(*group->items[0]->joins[0]->on), "c.k = b.k");
  EXPECT_EQ(sql::render(*outer.on), "a.k = b.k");
}

// Joins that wait for their constraint nest like parentheses, and count like them.
TEST(SqlBreadthFamilies, WaitingJoinsNestWithinTheBound) {
  auto deep = [](size_t joins) {
    std::string text = "select * from t";
    for (size_t i = 0; i < joins; ++i) text += " join t";
    for (size_t i = 0; i < joins; ++i) text += " on true";
    return text;
  };
  EXPECT_TRUE(sql::parse(deep(100)));
  auto too_deep = sql::parse(deep(5000));
  ASSERT_FALSE(too_deep);
  EXPECT_NE(too_deep.error().text().find("levels of nesting"), std::string::npos);
  // Joins that take their constraints at once are a flat list, however many.
  std::string flat = "select * from t";
  for (size_t i = 0; i < 5000; ++i) flat += " join t on true";
  auto parsed = sql::parse(flat);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(root_select(*parsed).from[0]->joins.size(), 5000u);
}

// A parenthesized set operation stands wherever a subquery may; its branches may carry
// aliases, and the whole its ORDER BY and LIMIT.
TEST(SqlBreadthFamilies, SetOperationsAsOperands) {
  const Row rows[] = {
      {"select * from t where x in ((select probe) except (select 2))",
       "SELECT * FROM t WHERE x IN ((SELECT probe) EXCEPT (SELECT 2))"},
      {"select * from t where x not in ((select 1) union all (select 2) order by 1 limit 1)",
       "SELECT * FROM t WHERE x NOT IN ((SELECT 1) UNION ALL (SELECT 2) ORDER BY 1 LIMIT 1)"},
      {"select * from t where x = any ((select a from u) intersect (select probe from v))",
       "SELECT * FROM t WHERE x = ANY ((SELECT a FROM u) INTERSECT (SELECT probe FROM v))"},
      {"select * from t where exists ((select 1) union (select probe))",
       "SELECT * FROM t WHERE EXISTS ((SELECT 1) UNION (SELECT probe))"},
      {"select f((select 1) union (select probe)), array((select 1) union all (select 2))",
       "SELECT f((SELECT 1) UNION (SELECT probe)), array((SELECT 1) UNION ALL (SELECT 2))"},
      {"select ((select 1) union (select probe)) as x", "SELECT ((SELECT 1) UNION (SELECT probe)) AS x"},
      {"select * from ((select 1 as a) as x union all (select probe) as y order by 1 limit 1 offset 1) t",
       "SELECT * FROM ((SELECT 1 AS a) AS x UNION ALL (SELECT probe) AS y ORDER BY 1 LIMIT 1 OFFSET 1) AS t"},
      {"select * from ((select 1) x union (select 2) y) t", "SELECT * FROM ((SELECT 1) AS x UNION (SELECT 2) AS y) AS t"},
      {"select * from t where (a, b) in ((select 1, 2) union (select 3, 4)) and probe",
       "SELECT * FROM t WHERE (a, b) IN ((SELECT 1, 2) UNION (SELECT 3, 4)) AND probe"},
      // Still lists and scalar subqueries when nothing makes them a query.
      {"select * from t where x in ((select 1), (select probe))", "SELECT * FROM t WHERE x IN ((SELECT 1), (SELECT probe))"},
      {"select coalesce((select max(a) from u), probe)", "SELECT coalesce((SELECT max(a) FROM u), probe)"},
      // BY NAME and CORRESPONDING, with the kept side, in queries and pipes.
      {"select a from t left union all by name select probe from u",
       "SELECT a FROM t LEFT UNION ALL BY NAME SELECT probe FROM u"},
      {"select a from t full outer union all by name on (a) select a from u",
       "SELECT a FROM t FULL OUTER UNION ALL BY NAME ON (a) SELECT a FROM u"},
      {"select a from t inner union distinct corresponding select a from u",
       "SELECT a FROM t INNER UNION DISTINCT CORRESPONDING SELECT a FROM u"},
      {"select a from t except all strict corresponding by (a, b) select a from u",
       "SELECT a FROM t EXCEPT ALL STRICT CORRESPONDING BY (a, b) SELECT a FROM u"},
      {"select a from t left outer union by name select b from u left join v on true",
       "SELECT a FROM t LEFT OUTER UNION BY NAME SELECT b FROM u LEFT JOIN v ON TRUE"},
      {"from t |> union all by name (select probe)", "FROM t |> UNION ALL BY NAME (SELECT probe)"},
      {"from t |> left outer union all by name on (a) (select 1), (select 2)",
       "FROM t |> LEFT OUTER UNION ALL BY NAME ON (a) (SELECT 1), (SELECT 2)"},
      // SETTINGS, INTO OUTFILE and FORMAT after any branch.
      {"select a from t settings max_threads = 1 union all select probe from u settings max_threads = 2",
       "(SELECT a FROM t SETTINGS max_threads = 1) UNION ALL SELECT probe FROM u SETTINGS max_threads = 2"},
      {"select a from t into outfile 'x' union all select probe from u",
       "(SELECT a FROM t INTO OUTFILE 'x') UNION ALL SELECT probe FROM u"},
  };
  check_rows(rows);
}

TEST(SqlBreadthFamilies, SetOperationFormsAndBranchAliases) {
  auto parsed = parse_ok("select * from ((select 1) as x union all by name on (a, b) (select 2) y) t");
  const auto* derived = sql::as<sql::Derived>(root_select(parsed).from[0]->relation);
  ASSERT_NE(derived, nullptr);
  const auto* operation = sql::as<sql::SetOperation>(derived->subquery->body);
  ASSERT_NE(operation, nullptr);
  EXPECT_EQ(operation->quantifier, sql::SetQuantifier::AllByName);
  ASSERT_EQ(operation->form.columns.size(), 2u);
  EXPECT_EQ(operation->form.columns[1].position, (sql::Position{1, 57}));
  const auto* left = sql::as<sql::ParenthesizedQuery>(operation->left);
  const auto* right = sql::as<sql::ParenthesizedQuery>(operation->right);
  ASSERT_TRUE(left && right && left->alias && right->alias);
  EXPECT_EQ(left->alias->position, (sql::Position{1, 30}));
  EXPECT_EQ(right->alias->value, "y");
  EXPECT_EQ(right->position, (sql::Position{1, 60}));
}

}  // namespace
