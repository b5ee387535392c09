// Constructs of many dialects, a second round family by family (the rows of
// breadth_rows.h), with the positions of the nodes that the new forms make.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "breadth_rows.h"

namespace {

using breadth::Row;
using breadth::check_rows;

// Casts the body of the first statement's query to Select; every text these tests parse this way
// begins with a plain SELECT.
const sql::Select& root_select(const sql::ParseResult& parsed) {
  const auto* select = sql::as<sql::Select>(parsed.statements()[0].query->body);
  EXPECT_NE(select, nullptr);
  return *select;
}

// Parses and moves the result out so the test owns the tree. The error text is read only when
// parsing failed, and it is printed after the input.
sql::ParseResult parse_ok(std::string_view text) {
  auto parsed = sql::parse(text);
  EXPECT_TRUE(parsed) << text << "\n" << (parsed ? "" : parsed.error().text());
  return std::move(*parsed);
}

// A join takes its ON or USING after further joins: each goes to the nearest join that
// still waits for one, and the joins between belong to that join's relation. Join words
// come in any order and render in one.
TEST(SqlBreadthFamilies, Joins) {
  // Each row holds an input and the rendering expected of it. ON and USING bind to the innermost
  // join still waiting, so in "a join b join c on X on Y" a's join gets Y, b's gets X, and the
  // waiting join renders in parentheses. Join words written in any order come out in one order,
  // e.g. "global left any outer" as "GLOBAL LEFT OUTER ANY". CROSS JOIN and joins that take their
  // constraint at once stay flat. In `t hash join u`, hash joins nothing and becomes t's alias.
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
      // Found by fuzzing: the alias of the next FROM item renders with its AS.
      {"select * from a join b using x, c replace where probe", "SELECT * FROM a JOIN b USING x, c AS replace WHERE probe"},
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
  // The waiting join adds no second join to a: a carries one join, whose relation is the group.
  ASSERT_EQ(select.from[0]->joins.size(), 1u);
  const sql::Join& outer = *select.from[0]->joins[0];
  EXPECT_EQ(outer.position, (sql::Position{3, 3}));
  EXPECT_EQ(outer.kind, sql::JoinKind::Left);
  // The hint is stored upper-cased though written in lower case.
  EXPECT_EQ(outer.hint, "HASH");
  EXPECT_EQ(outer.constraint, sql::JoinConstraint::On);
  // The outer join's relation is a NestedJoin, the group of b and its join to c, not a plain
  // table.
  const auto* group = sql::as<sql::NestedJoin>(outer.relation);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->position, (sql::Position{3, 18}));  // where b, its first relation, starts
  ASSERT_EQ(group->items.size(), 1u);
  ASSERT_EQ(group->items[0]->joins.size(), 1u);
  // The inner join's position is its JOIN word at column 20, two columns after b.
  EXPECT_EQ(group->items[0]->joins[0]->position, (sql::Position{3, 20}));
  // The first ON goes to the inner join, which waited nearest; the later ON goes to the outer
  // join.
  EXPECT_EQ(sql::render(*group->items[0]->joins[0]->on), "c.k = b.k");
  EXPECT_EQ(sql::render(*outer.on), "a.k = b.k");
}

// Joins that wait for their constraint nest like parentheses, and count like them.
TEST(SqlBreadthFamilies, WaitingJoinsNestWithinTheBound) {
  // deep(n) writes n joins and then n ONs, so every join waits and nesting reaches n levels;
  // deep(2) is "select * from t join t join t on true on true".
  auto deep = [](size_t joins) {
    std::string text = "select * from t";
    for (size_t i = 0; i < joins; ++i) text += " join t";
    for (size_t i = 0; i < joins; ++i) text += " on true";
    return text;
  };
  // A hundred levels parse; five thousand fail.
  EXPECT_TRUE(sql::parse(deep(100)));
  auto too_deep = sql::parse(deep(5000));
  ASSERT_FALSE(too_deep);
  // Only the phrase about levels of nesting is checked in the error text.
  EXPECT_NE(too_deep.error().text().find("levels of nesting"), std::string::npos);
  // Joins that take their constraints at once are a flat list, however many.
  std::string flat = "select * from t";
  // Here each join takes its ON at once, so no join waits and the text never nests.
  for (size_t i = 0; i < 5000; ++i) flat += " join t on true";
  auto parsed = sql::parse(flat);
  ASSERT_TRUE(parsed);
  // All 5000 joins, one per " join t on true", hang off the first FROM item.
  EXPECT_EQ(root_select(*parsed).from[0]->joins.size(), 5000u);
}

// A parenthesized set operation stands wherever a subquery may; its branches may carry
// aliases, and the whole its ORDER BY and LIMIT.
TEST(SqlBreadthFamilies, SetOperationsAsOperands) {
  // A parenthesized set operation parses as a query inside IN, NOT IN, ANY, EXISTS, function
  // arguments, a select item and FROM, with ORDER BY, LIMIT and OFFSET applying to the whole.
  // Branch aliases written without AS render with it. Single SELECTs in parentheses separated by
  // commas stay a list. A branch carrying SETTINGS or INTO OUTFILE before UNION ALL renders in its
  // own parentheses, keeping those clauses with that branch.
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
  // The left branch's alias x is at column 30, the ON list's b at 57, and the right branch's
  // opening parenthesis, its position, at 60.
  auto parsed = parse_ok("select * from ((select 1) as x union all by name on (a, b) (select 2) y) t");
  const auto* derived = sql::as<sql::Derived>(root_select(parsed).from[0]->relation);
  ASSERT_NE(derived, nullptr);
  // The derived table's subquery body is a SetOperation.
  const auto* operation = sql::as<sql::SetOperation>(derived->subquery->body);
  ASSERT_NE(operation, nullptr);
  // "all by name" becomes the single quantifier AllByName.
  EXPECT_EQ(operation->quantifier, sql::SetQuantifier::AllByName);
  // The ON (a, b) list of the BY NAME form is held in form.columns.
  ASSERT_EQ(operation->form.columns.size(), 2u);
  EXPECT_EQ(operation->form.columns[1].position, (sql::Position{1, 57}));
  const auto* left = sql::as<sql::ParenthesizedQuery>(operation->left);
  const auto* right = sql::as<sql::ParenthesizedQuery>(operation->right);
  // The right alias y has no AS but is still the branch's alias.
  ASSERT_TRUE(left && right && left->alias && right->alias);
  EXPECT_EQ(left->alias->position, (sql::Position{1, 30}));
  EXPECT_EQ(right->alias->value, "y");
  EXPECT_EQ(right->position, (sql::Position{1, 60}));
}

// Reserved words that are common names are names wherever their construct cannot start:
// a column end, a table values, a CTE all, inside CASE and after a dot.
TEST(SqlBreadthFamilies, KeywordsAsNames) {
  // end, case, values, all, interval, order, group, offset, limit and similar words read as
  // column, table, CTE and alias names, after a dot and inside CASE. "select all from t" keeps all
  // as a column, while "select all a" makes it the quantifier, and "then case end" takes the inner
  // case as a name. The last rows show the constructs still opening where they can; a bare `values
  // (3) w (x)` in FROM renders as a parenthesized VALUES with AS.
  const Row rows[] = {
      {"select start, end from t where probe", "SELECT start, end FROM t WHERE probe"},
      {"select t.end, t.case, t.values, t.all, t.interval, t.order from t",
       "SELECT t.end, t.case, t.values, t.all, t.interval, t.order FROM t"},
      {"select case when end > 1 then end else probe end from t",
       "SELECT CASE WHEN end > 1 THEN end ELSE probe END FROM t"},
      {"select case t.end when 1 then all else values end, case when x then case end from t",
       "SELECT CASE t.end WHEN 1 THEN all ELSE values END, CASE WHEN x THEN case END FROM t"},
      {"select values, all, case, interval from t", "SELECT values, all, case, interval FROM t"},
      {"select all from t", "SELECT all FROM t"},
      {"select all a from t", "SELECT ALL a FROM t"},
      {"select interval * 2, interval is null, interval as i from t",
       "SELECT interval * 2, interval IS NULL, interval AS i FROM t"},
      {"select order, group, probe from t group by group order by order",
       "SELECT order, group, probe FROM t GROUP BY group ORDER BY order"},
      {"select offset, key, name, type, view, limit, probe from t", "SELECT offset, key, name, type, view, limit, probe FROM t"},
      {"with end as (select 1), values as (select 2), all as (select 3) select * from end, values, all",
       "WITH end AS (SELECT 1), values AS (SELECT 2), all AS (SELECT 3) SELECT * FROM end, values, all"},
      {"select * from case join values on case.k = values.k join order on probe",
       "SELECT * FROM case JOIN values ON case.k = values.k JOIN order ON probe"},
      {"select * from view v join key k on v.id = k.id", "SELECT * FROM view AS v JOIN key AS k ON v.id = k.id"},
      {"select a as end, b as values, c as case, d as all from t as interval",
       "SELECT a AS end, b AS values, c AS case, d AS all FROM t AS interval"},
      {"select * exclude (end, values) from t", "SELECT * EXCLUDE (end, values) FROM t"},
      {"select max(end) over (partition by case order by values) from t",
       "SELECT max(end) OVER (PARTITION BY case ORDER BY values) FROM t"},
      // The constructs still open where they can.
      {"select case when probe then 1 end, case x when 1 then 2 end, interval '1' day from t",
       "SELECT CASE WHEN probe THEN 1 END, CASE x WHEN 1 THEN 2 END, INTERVAL '1' DAY FROM t"},
      {"select * from (values (1), (2)) v, values (3) w (x)", "SELECT * FROM (VALUES (1), (2)) AS v, (VALUES (3)) AS w (x)"},
      {"select a from t group by all order by all", "SELECT a FROM t GROUP BY ALL ORDER BY ALL"},
  };
  check_rows(rows);
  auto parsed = parse_ok("select\n  end,\n  t.case\nfrom values");
  const sql::Select& select = root_select(parsed);
  // end parses as a plain Identifier, not as a word closing a CASE.
  const auto* end = sql::as<sql::Identifier>(select.items[0]->expr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->position, (sql::Position{2, 3}));
  const auto* table = sql::as<sql::Table>(select.from[0]->relation);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->name.parts[0].value, "values");
  EXPECT_EQ(table->position, (sql::Position{4, 6}));
}

// An interval's value is any expression when a unit ends it; MySQL's compound units,
// Spark's parts, abbreviations, EXTRACT's fields, and time travel in its forms.
TEST(SqlBreadthFamilies, IntervalsAndTime) {
  // A trailing unit lets the interval value be any expression, so "interval a + probe day" holds
  // the sum; "interval '1 day'" needs no unit. Multi-part intervals repeat value and unit, and
  // abbreviated units such as yyyy, hh24 and mins are kept. EXTRACT accepts fields like isoyear,
  // epoch and week(monday). FOR SYSTEM_TIME, FOR SYSTEM TIME, AS OF and `t@v12` forms attach to
  // tables. range<date> followed by a string is a typed literal, while `range < probe` stays a
  // comparison.
  const Row rows[] = {
      {"select interval a + probe day", "SELECT INTERVAL a + probe DAY"},
      {"select interval -1 + 2 day, interval (x) hour", "SELECT INTERVAL -1 + 2 DAY, INTERVAL (x) HOUR"},
      {"select d + interval n * 7 + 1 day > now() and probe", "SELECT d + INTERVAL n * 7 + 1 DAY > now() AND probe"},
      {"select now() - interval '1 day' + probe", "SELECT now() - INTERVAL '1 day' + probe"},
      {"select interval '1:2' minute_second, interval 1 second_microsecond, interval '1 2' day_hour, "
       "interval '1-2' year_month",
       "SELECT INTERVAL '1:2' MINUTE_SECOND, INTERVAL 1 SECOND_MICROSECOND, INTERVAL '1 2' DAY_HOUR, "
       "INTERVAL '1-2' YEAR_MONTH"},
      {"select interval 1 year 2 months 3 days", "SELECT INTERVAL 1 YEAR 2 MONTHS 3 DAYS"},
      {"select interval -2 hour '3' minute, interval '1' year '2' month + probe",
       "SELECT INTERVAL -2 HOUR '3' MINUTE, INTERVAL '1' YEAR '2' MONTH + probe"},
      {"select interval 1 yyyy, interval 2 mm, interval 3 hh24, interval 4 mins, interval probe ms",
       "SELECT INTERVAL 1 YYYY, INTERVAL 2 MM, INTERVAL 3 HH24, INTERVAL 4 MINS, INTERVAL probe MS"},
      {"select date_add(d, interval 1 day), interval '1' day to second, interval '90' day(3)",
       "SELECT date_add(d, INTERVAL 1 DAY), INTERVAL '1' DAY TO SECOND, INTERVAL '90' DAY(3)"},
      {"select extract(microsecond from d), extract(millisecond from d), extract(isoyear from d), "
       "extract(dayofweek from probe), extract(epoch from d), extract(timezone_hour from d)",
       "SELECT EXTRACT(microsecond FROM d), EXTRACT(millisecond FROM d), EXTRACT(isoyear FROM d), "
       "EXTRACT(dayofweek FROM probe), EXTRACT(epoch FROM d), EXTRACT(timezone_hour FROM d)"},
      {"select extract(week(monday) from probe), extract(date from d)",
       "SELECT EXTRACT(week(monday) FROM probe), EXTRACT(date FROM d)"},
      {"select * from t for system_time between probe and b", "SELECT * FROM t FOR SYSTEM_TIME BETWEEN probe AND b"},
      {"select * from t for system_time from a to probe", "SELECT * FROM t FOR SYSTEM_TIME FROM a TO probe"},
      {"select * from t for system_time contained in (a, probe) as x",
       "SELECT * FROM t FOR SYSTEM_TIME CONTAINED IN (a, probe) AS x"},
      {"select * from t for system time as of probe", "SELECT * FROM t FOR SYSTEM TIME AS OF probe"},
      {"select * from t for system_time all where probe", "SELECT * FROM t FOR SYSTEM_TIME ALL WHERE probe"},
      {"select * from t as of timestamp systimestamp - interval '1' hour as x where probe",
       "SELECT * FROM t AS OF TIMESTAMP systimestamp - INTERVAL '1' HOUR AS x WHERE probe"},
      {"select range<date> '[2024-01-01, 2024-02-01)', range < probe from t",
       "SELECT range<date> '[2024-01-01, 2024-02-01)', range < probe FROM t"},
      {"select * from t@v12 join d.u@20190101000000000 as x on probe",
       "SELECT * FROM t@v12 JOIN d.u@20190101000000000 AS x ON probe"},
  };
  check_rows(rows);
  auto parsed = parse_ok("select interval 1 year\n  2 months,\n  interval a + b day");
  const sql::Select& select = root_select(parsed);
  const auto* parts = sql::as<sql::Interval>(select.items[0]->expr);
  ASSERT_NE(parts, nullptr);
  // The first value and unit sit on the Interval itself and only later parts go to more, so "1
  // year 2 months" has one entry.
  ASSERT_EQ(parts->more.size(), 1u);
  EXPECT_EQ(parts->more[0]->value->position, (sql::Position{2, 3}));
  // Units are stored as written, in lower case, though the rows render them upper-cased.
  EXPECT_EQ(parts->more[0]->unit, "months");
  const auto* sum = sql::as<sql::Interval>(select.items[1]->expr);
  ASSERT_NE(sum, nullptr);
  EXPECT_NE(sql::as<sql::Binary>(sum->value), nullptr);
  EXPECT_EQ(sum->position, (sql::Position{3, 3}));
  EXPECT_EQ(sum->unit, "day");
}

// Typed literals whose string is double-quoted where "..." is a string, money, charset
// introducers, N'...' wherever a string stands, names with doubled quotes inside and
// backslash-escaped quotes where a backslash reading applies.
TEST(SqlBreadthFamilies, TypedAndSpecialLiterals) {
  // A double-quoted body is the literal of date, numeric, json or timestamp only where it reads as
  // one; otherwise the quotes name an alias, as with `date "d"`. _utf8mb4'abc' is an introducer,
  // and _latin1 'x' renders without its space, while `_id 'ID'` is a name with an alias. N'...'
  // renders upper-cased, except as an alias, where it becomes a plain string. A backslash-escaped
  // quote in a double-quoted name renders doubled, while 'It\'s' keeps its backslash.
  const Row rows[] = {
      {"select date \"2024-01-01\", numeric \"1.5\", json \"{}\", timestamp \"2024-01-01 10:00:00\" from t where probe",
       "SELECT date \"2024-01-01\", numeric \"1.5\", json \"{}\", timestamp \"2024-01-01 10:00:00\" FROM t WHERE probe"},
      // Where the body reads as no literal of the type, the quotes name an alias.
      {"select date \"d\", json \"payload\", numeric \"n\" from t", "SELECT date AS \"d\", json AS \"payload\", numeric AS \"n\" FROM t"},
      {"select $1.50, $0.5 * probe, $1", "SELECT $1.50, $0.5 * probe, $1"},
      {"select _utf8mb4'abc', _latin1 'x', _binary X'41', _x'y' collate utf8mb4_bin from t where probe",
       "SELECT _utf8mb4'abc', _latin1'x', _binary X'41', _x'y' COLLATE utf8mb4_bin FROM t WHERE probe"},
      {"select _id 'ID' from t", "SELECT _id AS 'ID' FROM t"},
      {"select n'x' as a, probe like n'%x%', concat(n'a', n'b') as n'c' from t",
       "SELECT N'x' AS a, probe LIKE N'%x%', concat(N'a', N'b') AS 'c' FROM t"},
      {"select \"\"\"a\"\"\", \"b\"\"c\" from t where probe", "SELECT \"\"\"a\"\"\", \"b\"\"c\" FROM t WHERE probe"},
      {"select \"\"\"a\n\"\"\" as s", "SELECT \"\"\"a\n\"\"\" AS s"},
      {"select \"a\\\"b\" from t where x = 'It\\'s' and probe", "SELECT \"a\"\"b\" FROM t WHERE x = 'It\\'s' AND probe"},
  };
  check_rows(rows);
  // Three items over four lines: a typed string, an introduced string and a quoted name.
  auto parsed = parse_ok("select\n  date \"2024-01-01\",\n  _utf8mb4'x',\n  \"\"\"a\"\"\"");
  const sql::Select& select = root_select(parsed);
  const auto* date = sql::as<sql::TypedString>(select.items[0]->expr);
  ASSERT_NE(date, nullptr);
  // The date's body keeps its double-quote kind and holds its text without the quotes.
  EXPECT_EQ(date->value.string_kind, sql::StringKind::Double);
  EXPECT_EQ(date->value.text, "2024-01-01");
  const auto* introduced = sql::as<sql::TypedString>(select.items[1]->expr);
  ASSERT_NE(introduced, nullptr);
  EXPECT_TRUE(introduced->introducer);
  EXPECT_EQ(introduced->position, (sql::Position{3, 3}));
  const auto* name = sql::as<sql::Identifier>(select.items[2]->expr);
  ASSERT_NE(name, nullptr);
  // The doubled quotes of `"""a"""` collapse: the identifier's value is a wrapped in one double
  // quote on each side.
  EXPECT_EQ(name->ident.value, "\"a\"");
  EXPECT_EQ(name->position, (sql::Position{4, 3}));
}

// Calls with a syntax of their own: keyword arguments, labeled arguments, clauses with
// values, columns defined by JSON_TABLE, OPENJSON and column definition lists.
TEST(SqlBreadthFamilies, FunctionsWithTheirOwnSyntax) {
  // SUBSTRING, TRIM, CAST with AS and CONVERT(x, signed integer) render their function word
  // upper-cased. CONVERT ... USING, T-SQL's CONVERT(type, x, style), CONVERT(x, date) and CAST
  // without AS keep it as written, and "cast(x ,)" loses its empty argument. FILTER (probe > 1)
  // renders with WHERE added. Parentheses around a windowed call move to enclose its OVER clause
  // too.
  const Row rows[] = {
      {"select substring(x from 1 for 2), substring(x for probe from 1), substring(x similar '%#\"o#\"%' escape '#')",
       "SELECT SUBSTRING(x FROM 1 FOR 2), SUBSTRING(x FOR probe FROM 1), SUBSTRING(x SIMILAR '%#\"o#\"%' ESCAPE '#')"},
      {"select * from substring('abc' from probe) as s, trim(both 'x' from y)",
       "SELECT * FROM SUBSTRING('abc' FROM probe) AS s, TRIM(BOTH 'x' FROM y)"},
      {"select * from t where x similar to 'a%' escape '#' and probe", "SELECT * FROM t WHERE x SIMILAR TO 'a%' ESCAPE '#' AND probe"},
      {"select convert(probe using utf8mb4), char(77, 121 using latin1)", "SELECT convert(probe USING utf8mb4), char(77, 121 USING latin1)"},
      {"select convert(probe, signed integer), convert(x, unsigned), convert(x, char(10) character set utf8)",
       "SELECT CONVERT(probe, signed integer), CONVERT(x, unsigned), CONVERT(x, char(10) character set utf8)"},
      // T-SQL's CONVERT(type, x, style) and CONVERT(x, DATE) stay calls.
      {"select convert(varchar(10), probe, 120), convert(x, date)", "SELECT convert(varchar(10), probe, 120), convert(x, date)"},
      {"select cast(probe as unsigned integer), cast(x as char character set utf8mb4), cast(y as char(2) charset latin1)",
       "SELECT CAST(probe AS unsigned integer), CAST(x AS char character set utf8mb4), CAST(y AS char(2) charset latin1)"},
      // Without AS (ClickHouse's CAST(x, 'String')) a cast is an ordinary call.
      {"select cast(probe, 'String'), cast(x ,)", "SELECT cast(probe, 'String'), cast(x)"},
      {"select f(variadic probe), concat_ws(',', variadic array['a', 'b'])",
       "SELECT f(variadic probe), concat_ws(',', variadic ARRAY['a', 'b'])"},
      // Found by fuzzing: a labeled value that renders as a CASE reads back labeled.
      {"select f(variadic c ? 1 : 2), g(model case when probe then 1 end)",
       "SELECT f(variadic CASE WHEN c THEN 1 ELSE 2 END), g(model CASE WHEN probe THEN 1 END)"},
      {"select next value for seq, next value for s.seq over (order by probe)",
       "SELECT NEXT VALUE FOR seq, NEXT VALUE FOR s.seq OVER (ORDER BY probe)"},
      {"select * from json_table(probe, '$[*]' columns (id for ordinality, name varchar(10) path '$.name' "
       "default 'x' on empty error on error, nested path '$.a[*]' columns (v int path '$'), e int exists path '$.e')) as jt",
       "SELECT * FROM json_table(probe, '$[*]' COLUMNS (id FOR ORDINALITY, name varchar(10) PATH '$.name' "
       "DEFAULT 'x' ON EMPTY ERROR ON ERROR, NESTED PATH '$.a[*]' COLUMNS (v int PATH '$'), e int EXISTS PATH '$.e')) AS jt"},
      {"select * from xmltable('/rows/row' passing probe columns a int path 'a', b text path '@b' default 'x')",
       "SELECT * FROM xmltable('/rows/row' PASSING probe COLUMNS a int PATH 'a', b text PATH '@b' DEFAULT 'x')"},
      {"select * from openjson(@j, '$.x') with (id int '$.id', name nvarchar(50) n'$.name', obj nvarchar(max) '$.obj' as json) as j "
       "cross apply openjson(j.obj) with (v int) where probe",
       "SELECT * FROM openjson(@j, '$.x') WITH (id int '$.id', name nvarchar(50) N'$.name', obj nvarchar(max) '$.obj' AS JSON) AS j "
       "CROSS APPLY openjson(j.obj) WITH (v int) WHERE probe"},
      {"select * from openxml(@idoc, '/ROOT/Customer', 1) with (CustomerID varchar(10), ContactName varchar(20) '@n')",
       "SELECT * FROM openxml(@idoc, '/ROOT/Customer', 1) WITH (CustomerID varchar(10), ContactName varchar(20) '@n')"},
      {"select * from openrowset(bulk 'data.csv', format = 'csv', firstrow = probe) as rows",
       "SELECT * FROM openrowset(bulk 'data.csv', format = 'csv', firstrow = probe) AS rows"},
      {"select * from containstable(t, (a, b), 'x', language 1033, 10) as k join freetexttable(t, *, probe) as f on true",
       "SELECT * FROM containstable(t, (a, b), 'x', language 1033, 10) AS k JOIN freetexttable(t, *, probe) AS f ON TRUE"},
      {"select * from predict(model = @model, data = dbo.t as d, runtime = onnx) with (score float) as p where probe",
       "SELECT * FROM predict(model = @model, data = dbo.t AS d, runtime = onnx) WITH (score float) AS p WHERE probe"},
      {"select * from ml.predict(model m, (select probe from t)), ml.evaluate(model `p.d.m`, table t)",
       "SELECT * FROM ml.predict(model m, (SELECT probe FROM t)), ml.evaluate(model `p.d.m`, table t)"},
      {"select xmlelement(name foo, probe), xmlserialize(content x as text)",
       "SELECT xmlelement(name foo, probe), xmlserialize(content x AS text)"},
      {"select any_value(x having min probe), array_agg(y having max z) from t",
       "SELECT any_value(x HAVING MIN probe), array_agg(y HAVING MAX z) FROM t"},
      {"select array(select x from unnest(a) as x with offset as o order by probe)",
       "SELECT array(SELECT x FROM UNNEST(a) AS x WITH OFFSET AS o ORDER BY probe)"},
      {"select x from t, t.arr as x with offset as i, u.b with offset where probe",
       "SELECT x FROM t, t.arr AS x WITH OFFSET AS i, u.b WITH OFFSET WHERE probe"},
      {"select json_object(absent on null), json_array(1, probe null on null), json_object(returning jsonb)",
       "SELECT json_object(ABSENT ON NULL), json_array(1, probe NULL ON NULL), json_object(RETURNING jsonb)"},
      {"select count(*) filter (probe > 1), sum(x) filter (where y) from t",
       "SELECT count(*) FILTER (WHERE probe > 1), sum(x) FILTER (WHERE y) FROM t"},
      {"select lag(x) ignore nulls over w, first_value(x) respect nulls over (order by probe) from t",
       "SELECT lag(x) IGNORE NULLS OVER w, first_value(x) RESPECT NULLS OVER (ORDER BY probe) FROM t"},
      {"select nth_value(x, 2) from last ignore nulls over w, nth_value(y, 1) from first over w from first",
       "SELECT nth_value(x, 2) FROM LAST IGNORE NULLS OVER w, nth_value(y, 1) FROM FIRST OVER w FROM first"},
      {"select (f(x)) over (partition by probe) from t", "SELECT (f(x) OVER (PARTITION BY probe)) FROM t"},
      {"select * from json_to_record(x) as t(a text, b int) where probe", "SELECT * FROM json_to_record(x) AS t (a text, b int) WHERE probe"},
      {"select * from f() as (a int, b text), crosstab('q') as ct(row_name text, cat1 numeric(10, 2))",
       "SELECT * FROM f() AS (a int, b text), crosstab('q') AS ct (row_name text, cat1 numeric(10, 2))"},
  };
  check_rows(rows);
  auto parsed = parse_ok("select *\nfrom openjson(@j)\n  with (id int '$.id',\n        n text)");
  const auto* table = sql::as<sql::Table>(root_select(parsed).from[0]->relation);
  ASSERT_NE(table, nullptr);
  // The WITH schema is the table's single clause.
  ASSERT_EQ(table->clauses.size(), 1u);
  const sql::TableClause& schema = *table->clauses[0];
  EXPECT_EQ(schema.position, (sql::Position{3, 3}));
  ASSERT_EQ(schema.columns.size(), 2u);
  EXPECT_EQ(schema.columns[1]->position, (sql::Position{4, 9}));
  EXPECT_EQ(schema.columns[0]->name->value, "id");
  ASSERT_EQ(schema.columns[0]->options.size(), 1u);
  // A bare path string after the type is an option with no words, holding only the value '$.id'.
  EXPECT_EQ(schema.columns[0]->options[0]->words, "");
  EXPECT_EQ(sql::render(*schema.columns[0]->options[0]->value), "'$.id'");
}

// Operators of PostgreSQL's extensions, MySQL and T-SQL variables and assignments,
// names that T-SQL writes with a leading dot or a digit, psql variables, and ? anywhere.
TEST(SqlBreadthFamilies, OperatorsAndVariables) {
  // Multi-character PostgreSQL operators stay single tokens. @ is absolute value before an operand
  // and an operator between two, and ! is postfix. Spaced comparisons such as `> =` and `< >`
  // render as one operator. ? stays a placeholder in TOP, LIMIT, lists and casts, while `j ? 'k'`
  // and `?|` are operators.
  const Row rows[] = {
      {"select a <% b, a %> b, a <<% b, a %>> probe from t", "SELECT a <% b, a %> b, a <<% b, a %>> probe FROM t"},
      {"select a <->> b, a <<-> b, a <<<-> b, a <->>> b, a <#> b, a <+> probe",
       "SELECT a <->> b, a <<-> b, a <<<-> b, a <->>> b, a <#> b, a <+> probe"},
      {"select a &&& b, a &<| b, a |&> b, a |=| b, a @ probe, a <<= b, a >>= b",
       "SELECT a &&& b, a &<| b, a |&> b, a |=| b, a @ probe, a <<= b, a >>= b"},
      {"select @(probe), @ -5, @ abs(x), 5!, (x)! + 1", "SELECT @ (probe), @ -5, @ abs(x), 5!, (x)! + 1"},
      {"select @v := 1, @r := @r + probe as rn, a xor b from t", "SELECT @v := 1, @r := @r + probe AS rn, a XOR b FROM t"},
      {"select @i += 1, @j -= probe, @k *= 3, @s |= 4 from t", "SELECT @i += 1, @j -= probe, @k *= 3, @s |= 4 FROM t"},
      {"select @x.value('(/a)[1]', 'int'), @g.STArea(), @p.x from t where probe",
       "SELECT @x.value('(/a)[1]', 'int'), @g.STArea(), @p.x FROM t WHERE probe"},
      {"select @$v, @@session.sql_mode, @v from t where probe", "SELECT @$v, @@session.sql_mode, @v FROM t WHERE probe"},
      {"select * from #1tmp join ##2g on probe", "SELECT * FROM #1tmp JOIN ##2g ON probe"},
      {"select * from ..t join .[#t] on probe", "SELECT * FROM ..t JOIN .[#t] ON probe"},
      // Found by fuzzing: the spaces between the dots are not rendered, so ..0u must not
      // read back as a dot and the number .0.
      {"select * from . . 0u join db..1t on probe", "SELECT * FROM ..0u JOIN db..1t ON probe"},
      {"select * from t where a > = 1 and b < = 2 and c < > probe", "SELECT * FROM t WHERE a >= 1 AND b <= 2 AND c <> probe"},
      {"select :name, :'name', :\"name\", :1 from t where probe", "SELECT :name, :'name', :\"name\", :1 FROM t WHERE probe"},
      {"select top ? a, ?1, ? from t where a = ? and b in (?, probe) and ? is null limit ? offset ?",
       "SELECT TOP ? a, ?1, ? FROM t WHERE a = ? AND b IN (?, probe) AND ? IS NULL LIMIT ? OFFSET ?"},
      {"select * from t where j ? 'k' and x = ?::int and probe ?| array['a']",
       "SELECT * FROM t WHERE j ? 'k' AND x = ?::int AND probe ?| ARRAY['a']"},
  };
  check_rows(rows);
  auto parsed = parse_ok("select\n  @v := a + 1,\n  @g.STArea(),\n  @ b");
  const sql::Select& select = root_select(parsed);
  const auto* assign = sql::as<sql::Binary>(select.items[0]->expr);
  ASSERT_NE(assign, nullptr);
  EXPECT_EQ(assign->op, sql::BinaryOp::Assign);
  EXPECT_EQ(assign->position, (sql::Position{2, 3}));
  EXPECT_NE(sql::as<sql::Binary>(assign->right), nullptr);  // := binds loosest
  const auto* method = sql::as<sql::MethodCall>(select.items[1]->expr);
  ASSERT_NE(method, nullptr);
  // The call's base is the variable @g, kept as a Placeholder with its text.
  EXPECT_EQ(sql::as<sql::Placeholder>(method->base)->text, "@g");
  const auto* abs = sql::as<sql::Unary>(select.items[2]->expr);
  ASSERT_NE(abs, nullptr);
  EXPECT_EQ(abs->op, sql::UnaryOp::Abs);
  EXPECT_EQ(abs->position, (sql::Position{4, 3}));
}

// Select-list and FROM forms of many dialects: modifiers, INTO, star patterns and
// unpacking, trailing commas, bare IN sets, inline aliases, WITH FILL INTERPOLATE, VALUES
// as a named query, script transforms, paths, FETCH without ONLY, stages, structured
// types, typed lambdas, samples, files, frames that exclude rows, SYMMETRIC, MAP[...].
TEST(SqlBreadthFamilies, SelectListAndFromForms) {
  // MySQL select modifiers render upper-cased in their written order, but a modifier word placed
  // as an item, like sql_cache after a, is a column. Trailing commas in items, GROUP BY, ORDER BY,
  // window specs and column lists vanish from the rendering. "a, limit 5 + probe" makes limit a
  // clause, while "a, limit prewhere" keeps it a column. FROM values without parentheses becomes a
  // parenthesized VALUES, SORT BY renders after ORDER BY, and FETCH needs no ONLY.
  const Row rows[] = {
      {"select distinctrow high_priority straight_join sql_no_cache sql_calc_found_rows probe from t",
       "SELECT DISTINCTROW HIGH_PRIORITY STRAIGHT_JOIN SQL_NO_CACHE SQL_CALC_FOUND_ROWS probe FROM t"},
      {"select sql_small_result sql_big_result sql_buffer_result sql_cache a, sql_cache from t",
       "SELECT SQL_SMALL_RESULT SQL_BIG_RESULT SQL_BUFFER_RESULT SQL_CACHE a, sql_cache FROM t"},
      {"select a into outfile '/tmp/x' fields terminated by ',' optionally enclosed by '\"' from t where probe",
       "SELECT a INTO OUTFILE '/tmp/x' fields terminated by ',' optionally enclosed by '\"' FROM t WHERE probe"},
      {"select a from t where probe into dumpfile '/tmp/y'", "SELECT a FROM t WHERE probe INTO DUMPFILE '/tmp/y'"},
      {"select a from t where probe limit 1 into @v, @w for update", "SELECT a FROM t WHERE probe LIMIT 1 INTO @v, @w for update"},
      {"select * like 'a%', * not ilike 'b%', * glob 'a*', * similar to 'a.*', * ~~ 'a%' from t where probe",
       "SELECT * LIKE 'a%', * NOT ILIKE 'b%', * GLOB 'a*', * SIMILAR TO 'a.*', * ~~ 'a%' FROM t WHERE probe"},
      {"select * exclude x replace (probe as y) rename (z as w) from t",
       "SELECT * EXCLUDE x REPLACE (probe AS y) RENAME (z AS w) FROM t"},
      {"select columns(* replace (probe + 1 as x)), *columns('a.*'), count(*columns(* exclude (b))) from t",
       "SELECT columns(* REPLACE (probe + 1 AS x)), *columns('a.*'), count(*columns(* EXCLUDE (b))) FROM t"},
      {"select a, b, from t where probe group by a, b, order by a, b,",
       "SELECT a, b FROM t WHERE probe GROUP BY a, b ORDER BY a, b"},
      {"select a, limit, prewhere -probe", "SELECT a, limit PREWHERE -probe"},
      {"select a, limit prewhere -probe", "SELECT a, limit PREWHERE -probe"},
      {"select a, window qualify probe limit 1", "SELECT a, window QUALIFY probe LIMIT 1"},
      {"select a, limit 5 + probe", "SELECT a LIMIT 5 + probe"},
      {"select sum(x) over (partition by a, order by b,) from t where probe",
       "SELECT sum(x) OVER (PARTITION BY a ORDER BY b) FROM t WHERE probe"},
      {"select * from t as x (a, b,) where y in (1, 2,) and probe", "SELECT * FROM t AS x (a, b) WHERE y IN (1, 2) AND probe"},
      {"select * from t where x in 'text' or x in probe or x in tuple(1, 2) or x not in map {'a': 1}",
       "SELECT * FROM t WHERE x IN 'text' OR x IN probe OR x IN tuple(1, 2) OR x NOT IN MAP {'a': 1}"},
      {"select (probe as one) + 1, one", "SELECT (probe AS one) + 1, one"},
      {"with 1 as x, todate('2020-01-01') as d, probe as y select x, d, y",
       "WITH 1 AS x, todate('2020-01-01') AS d, probe AS y SELECT x, d, y"},
      {"select d from t order by d with fill from 1 to 10 step 1 interpolate (x as x + probe, y)",
       "SELECT d FROM t ORDER BY d WITH FILL FROM 1 TO 10 STEP 1 INTERPOLATE (x AS x + probe, y)"},
      {"select d from t order by d with fill interpolate", "SELECT d FROM t ORDER BY d WITH FILL INTERPOLATE"},
      {"values (1, probe), (3, 4) as t(a, b)", "VALUES (1, probe), (3, 4) AS t (a, b)"},
      {"select * from values 1, probe", "SELECT * FROM (VALUES (1), (probe))"},
      {"select * from (values (1, probe)) as (a, b) join u as (c, d) on true",
       "SELECT * FROM (VALUES (1, probe)) AS (a, b) JOIN u AS (c, d) ON TRUE"},
      {"select transform (a, probe) using 'cat' as (x, y) from t", "SELECT TRANSFORM (a, probe) USING 'cat' AS (x, y) FROM t"},
      {"select transform (a) row format delimited fields terminated by ',' null defined as 'n' using 'cat' "
       "as (x string, y int) row format serde 'c' with serdeproperties ('k' = 'v') from t where probe",
       "SELECT TRANSFORM (a) row format delimited fields terminated by ',' null defined as 'n' USING 'cat' "
       "AS (x string, y int) row format serde 'c' with serdeproperties ('k' = 'v') FROM t WHERE probe"},
      {"select transform (a) using 'cat' as x, y from t", "SELECT TRANSFORM (a) USING 'cat' AS x, y FROM t"},
      {"select transform(arr, x -> x + probe) from t", "SELECT transform(arr, x -> x + probe) FROM t"},
      {"select * from t pivot (sum(v) for (a, b) in ((1, 2) as x, (3, probe) as y))",
       "SELECT * FROM t PIVOT (sum(v) FOR (a, b) IN ((1, 2) AS x, (3, probe) AS y))"},
      {"select c:['k'], c:a.b[0], c:[0], probe:x from t", "SELECT c:['k'], c:a.b[0], c:[0], probe:x FROM t"},
      {"select a from t where probe fetch first 5", "SELECT a FROM t WHERE probe FETCH FIRST 5"},
      {"select a from t fetch probe row", "SELECT a FROM t FETCH probe ROW"},
      {"select a from t offset 5 row fetch next probe rows", "SELECT a FROM t OFFSET 5 ROW FETCH NEXT probe ROWS"},
      {"select a from t fetch first 10 percent rows with ties", "SELECT a FROM t FETCH FIRST 10 PERCENT ROWS WITH TIES"},
      {"select t.$1, $2:k, probe from @stage t", "SELECT t.$1, $2:k, probe FROM @stage AS t"},
      {"select * from @my_stage/path/ (file_format => 'fmt', pattern => probe)",
       "SELECT * FROM @my_stage/path/(file_format => 'fmt', pattern => probe)"},
      {"select * from @~/staged, @%t where probe", "SELECT * FROM @~/staged, @%t WHERE probe"},
      {"select * from t changes (information => default) at (timestamp => x) end (timestamp => probe)",
       "SELECT * FROM t CHANGES (information => default) AT (timestamp => x) END (timestamp => probe)"},
      {"select * from t match_recognize (measures final last(probe) as l, running count(*) as c pattern (a b*) "
       "define b as b.x > prev(b.x))",
       "SELECT * FROM t MATCH_RECOGNIZE (MEASURES FINAL last(probe) AS l, RUNNING count(*) AS c PATTERN (a b*) "
       "DEFINE b AS b.x > prev(b.x))"},
      {"select cast(probe as object(a varchar not null, b number)), x::array(number)",
       "SELECT CAST(probe AS object(a varchar NOT NULL, b number)), x::array(number)"},
      {"select transform(arr, (i int, j variant) -> i + probe), filter(arr, a int -> a > 1) from t",
       "SELECT transform(arr, (i int, j variant) -> i + probe), filter(arr, a int -> a > 1) FROM t"},
      {"pivot t on a using sum(probe) group by b", "PIVOT t ON a USING sum(probe) GROUP BY b"},
      {"unpivot t on a, b into name k value v", "UNPIVOT t ON a, b INTO NAME k VALUE v"},
      {"select * from t using sample 10% where probe", "SELECT * FROM t USING SAMPLE 10% WHERE probe"},
      {"select * from t tablesample 10% where probe", "SELECT * FROM t TABLESAMPLE 10% WHERE probe"},
      {"select * from 'file.parquet' as f where probe", "SELECT * FROM 'file.parquet' AS f WHERE probe"},
      {"select * from my-project-12.dataset.t, a-1.b.c where probe", "SELECT * FROM my-project-12.dataset.t, a-1.b.c WHERE probe"},
      {"select x[0].* except (a), f(probe).*, (s).* replace (1 as b) from t",
       "SELECT x[0].* EXCEPT (a), f(probe).*, (s).* REPLACE (1 AS b) FROM t"},
      {"select * from t unpivot (v for q in (q1 as 1, probe as 2))", "SELECT * FROM t UNPIVOT (v FOR q IN (q1 AS 1, probe AS 2))"},
      {"select sum(x) over (order by y rows between unbounded preceding and current row exclude current row), "
       "sum(x) over (range 1 preceding exclude ties), sum(x) over (groups 1 preceding exclude group), "
       "sum(probe) over (rows 1 preceding exclude no others) from t",
       "SELECT sum(x) OVER (ORDER BY y ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW EXCLUDE CURRENT ROW), "
       "sum(x) OVER (RANGE 1 PRECEDING EXCLUDE TIES), sum(x) OVER (GROUPS 1 PRECEDING EXCLUDE GROUP), "
       "sum(probe) OVER (ROWS 1 PRECEDING EXCLUDE NO OTHERS) FROM t"},
      {"select * from t where a between symmetric 1 and probe and b not between asymmetric 1 and 2",
       "SELECT * FROM t WHERE a BETWEEN SYMMETRIC 1 AND probe AND b NOT BETWEEN ASYMMETRIC 1 AND 2"},
      {"select probe collate 'utf8_bin', a collate \"C\" from t", "SELECT probe COLLATE 'utf8_bin', a COLLATE \"C\" FROM t"},
      {"select * from t where a like any ('a%', 'b%') and probe not ilike all ('x')",
       "SELECT * FROM t WHERE a LIKE ANY ('a%', 'b%') AND probe NOT ILIKE ALL ('x')"},
      {"select map[array(1, 2), array(probe, 4)]", "SELECT MAP[array(1, 2), array(probe, 4)]"},
      {"select a from t sort by a order by probe", "SELECT a FROM t ORDER BY probe SORT BY a"},
      {"select * from t where probe limit 10%", "SELECT * FROM t WHERE probe LIMIT 10%"},
      {"select * from t order by probe limit 10 percent", "SELECT * FROM t ORDER BY probe LIMIT 10 PERCENT"},
  };
  check_rows(rows);
  // Four lines: a star with a LIKE pattern, an inline alias inside parentheses, and a stage path
  // as the table.
  auto parsed = parse_ok("select\n  * like 'a%',\n  (1 as one)\nfrom @stage/p t");
  const sql::Select& select = root_select(parsed);
  ASSERT_EQ(select.items[0]->modifiers.size(), 1u);
  EXPECT_EQ(select.items[0]->modifiers[0]->pattern, "LIKE");
  EXPECT_EQ(select.items[0]->star, (sql::Position{2, 3}));
  const auto* nested = sql::as<sql::Nested>(select.items[1]->expr);
  ASSERT_TRUE(nested && nested->alias);
  EXPECT_EQ(nested->alias->position, (sql::Position{3, 9}));
  const auto* stage = sql::as<sql::Table>(select.from[0]->relation);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->name.parts[0].value, "@stage/p");
  EXPECT_EQ(stage->position, (sql::Position{4, 6}));
}

// INSERT, UPDATE and DELETE inside a CTE or a derived table: a query whose body is the
// statement, read through RETURNING or OUTPUT.
TEST(SqlBreadthFamilies, ChangingStatementsInQueries) {
  // INSERT, UPDATE and DELETE with RETURNING or OUTPUT form the body of a CTE or derived table. ON
  // CONFLICT, ON DUPLICATE KEY UPDATE, INSERT OR REPLACE and OUTPUT ... INTO are kept. The
  // constraint name t_pk renders as T_PK, and `update only t x` renders its alias with AS.
  const Row rows[] = {
      {"with t as (insert into x (a) values (probe) returning *) select * from t",
       "WITH t AS (INSERT INTO x (a) VALUES (probe) RETURNING *) SELECT * FROM t"},
      {"with u as (update x set a = 1, b = probe where c = 2 returning a, b as bee) select * from u",
       "WITH u AS (UPDATE x SET a = 1, b = probe WHERE c = 2 RETURNING a, b AS bee) SELECT * FROM u"},
      {"with d as (delete from x as y using z where y.k = z.k and probe returning y.*) select * from d",
       "WITH d AS (DELETE FROM x AS y USING z WHERE y.k = z.k AND probe RETURNING y.*) SELECT * FROM d"},
      {"with i as (insert into t (a, b) select a, b from s on conflict (a) do update set b = excluded.b "
       "where t.b <> probe returning *) select count(*) from i",
       "WITH i AS (INSERT INTO t (a, b) SELECT a, b FROM s ON CONFLICT (a) DO UPDATE SET b = excluded.b "
       "WHERE t.b <> probe RETURNING *) SELECT count(*) FROM i"},
      {"with i as (insert into t values (probe) on conflict on constraint t_pk do nothing returning id) select id from i",
       "WITH i AS (INSERT INTO t VALUES (probe) ON CONFLICT ON CONSTRAINT T_PK DO NOTHING RETURNING id) SELECT id FROM i"},
      {"with i as (insert or replace into t default values returning probe) select 1",
       "WITH i AS (INSERT OR REPLACE INTO t DEFAULT VALUES RETURNING probe) SELECT 1"},
      {"with m as (insert into t (a) values (1) on duplicate key update a = values(a) + probe) select 1",
       "WITH m AS (INSERT INTO t (a) VALUES (1) ON DUPLICATE KEY UPDATE a = values(a) + probe) SELECT 1"},
      {"select * from (delete from x output deleted.* where probe) as d",
       "SELECT * FROM (DELETE FROM x OUTPUT deleted.* WHERE probe) AS d"},
      {"select * from (insert into t (a) output inserted.id, inserted.a into @log values (probe), (2)) as x",
       "SELECT * FROM (INSERT INTO t (a) OUTPUT inserted.id, inserted.a INTO @log VALUES (probe), (2)) AS x"},
      {"select * from (update t set a = a + 1 output deleted.a as old from t join u on t.k = u.k where probe) as c",
       "SELECT * FROM (UPDATE t SET a = a + 1 OUTPUT deleted.a AS old FROM t JOIN u ON t.k = u.k WHERE probe) AS c"},
      {"with upd as (update only t x set y = 2 from u where x.k = u.k returning x.k, probe) select * from upd",
       "WITH upd AS (UPDATE ONLY t AS x SET y = 2 FROM u WHERE x.k = u.k RETURNING x.k, probe) SELECT * FROM upd"},
  };
  check_rows(rows);
  auto parsed = parse_ok("with changed as (\n  update t set a = 1\n  returning a\n) select * from changed");
  const sql::Query& query = *parsed.statements()[0].query;
  const sql::Query& changed = *query.with->ctes[0]->query;
  // The CTE's query body is a Dml node rather than a Select.
  const auto* dml = sql::as<sql::Dml>(changed.body);
  ASSERT_NE(dml, nullptr);
  EXPECT_EQ(dml->dml, sql::DmlKind::Update);
  EXPECT_EQ(dml->position, (sql::Position{2, 3}));
  EXPECT_EQ(dml->target->position, (sql::Position{2, 10}));
  ASSERT_EQ(dml->returning.size(), 1u);
  EXPECT_EQ(dml->returning[0]->position, (sql::Position{3, 13}));
  // At the top of a text such a statement stays one that is not a query.
  auto top = parse_ok("insert into t select 1 returning *; with x as (select 1) delete from t");
  ASSERT_EQ(top.statements().size(), 2u);
  EXPECT_EQ(top.statements()[0].kind, sql::StatementKind::Other);
  EXPECT_EQ(top.statements()[1].kind, sql::StatementKind::Other);
}

}  // namespace
