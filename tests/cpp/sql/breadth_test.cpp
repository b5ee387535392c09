// Constructs of many dialects, family by family (the rows of breadth_rows.h).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "breadth_rows.h"

namespace {

using breadth::Row;
using breadth::check_rows;

// Each row pairs an input with the text expected back. The rows show what rendering normalizes.
// Keywords are upper-cased, while function names such as explode, posexplode and sum keep their
// case. Join modifiers come back in one order whatever order they were written in: global any left
// becomes GLOBAL LEFT ANY, all inner becomes INNER ALL, and semi left becomes LEFT SEMI. A bare
// alias gains AS, so 3rd_table t becomes 3rd_table AS t, and the trailing m of MATCH_RECOGNIZE
// becomes AS m.
TEST(SqlBreadth, RelationsAndJoins) {
  // A FROM VALUES list written without parentheses comes back wrapped: "values (1, probe), (3, 4)
  // t (a, b)" becomes "(VALUES (1, probe), (3, 4)) AS t (a, b)". Sample fractions gain spaces, so
  // 1/10 becomes 1 / 10. reservoir(50 rows) becomes reservoir (50 ROWS). Inside MATCH_RECOGNIZE,
  // ONE ROW PER MATCH and AFTER MATCH SKIP stay in lower case as written. Backquoted, bracketed,
  // dashed, double-dot, #- and ##-prefixed, and digit-leading names all come back unchanged.
  const Row rows[] = {
      {"select c from t lateral view explode(probe) x as c", "SELECT c FROM t LATERAL VIEW explode(probe) x AS c"},
      {"select * from t lateral view outer posexplode(m) v as k, val lateral view explode(probe) w",
       "SELECT * FROM t LATERAL VIEW OUTER posexplode(m) v AS k, val LATERAL VIEW explode(probe) w"},
      {"select * from a global any left join b using id", "SELECT * FROM a GLOBAL LEFT ANY JOIN b USING id"},
      {"select * from a all inner join b on a.x = probe", "SELECT * FROM a INNER ALL JOIN b ON a.x = probe"},
      {"select * from a semi left join b using (x)", "SELECT * FROM a LEFT SEMI JOIN b USING (x)"},
      {"select * from a left anti join b using x, y", "SELECT * FROM a LEFT ANTI JOIN b USING x, y"},
      {"select * from a asof inner join b on a.t >= b.t", "SELECT * FROM a ASOF INNER JOIN b ON a.t >= b.t"},
      {"select * from a asof join b match_condition (a.t >= probe) on a.k = b.k",
       "SELECT * FROM a ASOF JOIN b MATCH_CONDITION (a.t >= probe) ON a.k = b.k"},
      {"select * from t array join arr as a, [1, probe] as b", "SELECT * FROM t ARRAY JOIN arr AS a, [1, probe] AS b"},
      {"select * from t left array join probe", "SELECT * FROM t LEFT ARRAY JOIN probe"},
      {"select * from a natural semi join b", "SELECT * FROM a NATURAL SEMI JOIN b"},
      {"select * from a inner directed join b on a.x = b.x", "SELECT * FROM a INNER DIRECTED JOIN b ON a.x = b.x"},
      {"select * from t with (nolock)", "SELECT * FROM t WITH (nolock)"},
      {"select * from t as x with (nolock, index(probe))", "SELECT * FROM t AS x WITH (nolock, index(probe))"},
      {"select * from t force index (i1) where a = 1", "SELECT * FROM t FORCE INDEX (i1) WHERE a = 1"},
      {"select * from t use index for join (i1)", "SELECT * FROM t USE INDEX FOR JOIN (i1)"},
      {"select * from t at (timestamp => probe)", "SELECT * FROM t AT (timestamp => probe)"},
      {"select * from t before (statement => '8e5d')", "SELECT * FROM t BEFORE (statement => '8e5d')"},
      {"select * from t changes (information => default) at (offset => -60)",
       "SELECT * FROM t CHANGES (information => default) AT (offset => -60)"},
      {"select * from t for system_time as of probe", "SELECT * FROM t FOR SYSTEM_TIME AS OF probe"},
      {"select * from t version as of 3", "SELECT * FROM t VERSION AS OF 3"},
      {"select * from t timestamp as of '2024-01-01' x", "SELECT * FROM t TIMESTAMP AS OF '2024-01-01' AS x"},
      {"select * from t tablesample (10 percent)", "SELECT * FROM t TABLESAMPLE (10 PERCENT)"},
      {"select * from t tablesample bernoulli (10%) repeatable (7)", "SELECT * FROM t TABLESAMPLE bernoulli (10%) REPEATABLE (7)"},
      {"select * from t using sample 10%", "SELECT * FROM t USING SAMPLE 10%"},
      {"select * from t using sample reservoir(50 rows)", "SELECT * FROM t USING SAMPLE reservoir (50 ROWS)"},
      {"select * from t tablesample (bucket 1 out of 4 on probe)", "SELECT * FROM t TABLESAMPLE (BUCKET 1 OUT OF 4 ON probe)"},
      {"select * from t sample 1/10 offset 1/2", "SELECT * FROM t SAMPLE 1 / 10 OFFSET 1 / 2"},
      {"select * from t final sample 0.1 where x = 1", "SELECT * FROM t FINAL SAMPLE 0.1 WHERE x = 1"},
      {"select * from t pivot (sum(v) for k in (any order by probe))", "SELECT * FROM t PIVOT (sum(v) FOR k IN (ANY ORDER BY probe))"},
      {"select * from t pivot (sum(v) for k in ('a', 'b') default on null (probe)) as p (x, y)",
       "SELECT * FROM t PIVOT (sum(v) FOR k IN ('a', 'b') DEFAULT ON NULL (probe)) AS p (x, y)"},
      {"select * from t unpivot include nulls ((a, b) for k in ((x, y) as 'one', (z, w) as 'two'))",
       "SELECT * FROM t UNPIVOT INCLUDE NULLS ((a, b) FOR k IN ((x, y) AS 'one', (z, w) AS 'two'))"},
      {"select * from t match_recognize (partition by a order by b measures first(probe) as f one row per match "
       "after match skip past last row pattern (s d+ u{1,3}) subset su = (s, u) define d as d.p < prev(d.p)) m",
       "SELECT * FROM t MATCH_RECOGNIZE (PARTITION BY a ORDER BY b MEASURES first(probe) AS f one row per match "
       "after match skip past last row PATTERN (s d+ u{1,3}) SUBSET su = (s, u) DEFINE d AS d.p < prev(d.p)) AS m"},
      {"select * from t start with probe is null connect by nocycle prior id = parent_id order siblings by name",
       "SELECT * FROM t START WITH probe IS NULL CONNECT BY NOCYCLE PRIOR id = parent_id ORDER SIBLINGS BY name"},
      {"select connect_by_root name from t connect by prior id = pid start with pid is null",
       "SELECT CONNECT_BY_ROOT name FROM t CONNECT BY PRIOR id = pid START WITH pid IS NULL"},
      {"pivot cities on year in (2000, 2010) using sum(population) as total group by probe order by country",
       "PIVOT cities ON year IN (2000, 2010) USING sum(population) AS total GROUP BY probe ORDER BY country"},
      {"with p as (unpivot (select * from t) on jan, feb into name month value amount) select * from p where probe",
       "WITH p AS (UNPIVOT (SELECT * FROM t) ON jan, feb INTO NAME month VALUE amount) SELECT * FROM p WHERE probe"},
      {"select * from (pivot t on k using first(probe))", "SELECT * FROM (PIVOT t ON k USING first(probe))"},
      {"select * from values (1, probe), (3, 4) t (a, b)", "SELECT * FROM (VALUES (1, probe), (3, 4)) AS t (a, b)"},
      {"values 1, 2", "VALUES (1), (2)"},
      {"values row(1, 2), row(3, 4)", "VALUES (1, 2), (3, 4)"},
      {"select * from `project-a.dataset.t`", "SELECT * FROM `project-a.dataset.t`"},
      {"select * from project-a.dataset.t join my-project-123.d.u on true",
       "SELECT * FROM project-a.dataset.t JOIN my-project-123.d.u ON TRUE"},
      {"select * from db..t", "SELECT * FROM db..t"},
      {"select * into #tmp from #source join ##global on 1 = 1", "SELECT * INTO #tmp FROM #source JOIN ##global ON 1 = 1"},
      {"select [Order Id], [dbo].[t].[x] from [dbo].[Order Details]",
       "SELECT [Order Id], [dbo].[t].[x] FROM [dbo].[Order Details]"},
      {"select 1st_place, t.2nd from 3rd_table t", "SELECT 1st_place, t.2nd FROM 3rd_table AS t"},
  };
  // All rows of this family go to check_rows in one call, so a new construct of the family is
  // added as another row of the array above.
  check_rows(rows);
}

// Locking, FOR XML / JSON and OPTION clauses are kept as written.
TEST(SqlBreadth, QueryForms) {
  // In the pipe rows, each |> stage keeps its own clause, and FROM may stand alone or lead a
  // query. A branch that carries its own ORDER BY and LIMIT is parenthesized when a set operation
  // follows it: "select 1 order by 1 limit 1 union all select probe" gives "(SELECT 1 ORDER BY 1
  // LIMIT 1) UNION ALL SELECT probe". WITH also takes an expression or a parenthesized subquery
  // before the alias, not only a name before AS. FORMAT JSONEachRow keeps its written case.
  const Row rows[] = {
      {"from t select probe", "FROM t SELECT probe"},
      {"from t", "FROM t"},
      {"from t where probe > 1", "FROM t WHERE probe > 1"},
      {"from t |> where probe > 1 |> aggregate count(*) as n group by k |> order by n desc |> limit 10",
       "FROM t |> WHERE probe > 1 |> AGGREGATE count(*) AS n GROUP BY k |> ORDER BY n DESC |> LIMIT 10"},
      {"select * from t |> extend a + 1 as b |> set c = probe |> drop d, e |> rename f as g |> as h",
       "SELECT * FROM t |> EXTEND a + 1 AS b |> SET c = probe |> DROP d, e |> RENAME f AS g |> AS h"},
      {"from t |> left join u using (k) |> union all (select probe), (select 2) |> distinct |> call tvf(1) as x",
       "FROM t |> LEFT JOIN u USING (k) |> UNION ALL (SELECT probe), (SELECT 2) |> DISTINCT |> CALL tvf(1) AS x"},
      {"from t |> pivot (sum(probe) for k in ('a')) |> tablesample system (1 percent)",
       "FROM t |> PIVOT (sum(probe) FOR k IN ('a')) |> TABLESAMPLE system (1 PERCENT)"},
      {"select a from t cluster by probe", "SELECT a FROM t CLUSTER BY probe"},
      {"select a from t distribute by a sort by probe desc", "SELECT a FROM t DISTRIBUTE BY a SORT BY probe DESC"},
      {"select a from t prewhere probe = 1 where b = 2", "SELECT a FROM t PREWHERE probe = 1 WHERE b = 2"},
      {"select a from t final", "SELECT a FROM t FINAL"},
      {"select a from t order by a limit 2 by probe limit 10", "SELECT a FROM t ORDER BY a LIMIT 2 BY probe LIMIT 10"},
      {"select a from t limit 1 offset 2 by probe", "SELECT a FROM t LIMIT 1 OFFSET 2 BY probe"},
      {"select d from t order by d with fill from 1 to probe step 1", "SELECT d FROM t ORDER BY d WITH FILL FROM 1 TO probe STEP 1"},
      {"select k, count() from t group by k with totals", "SELECT k, count() FROM t GROUP BY k WITH TOTALS"},
      {"select a from t settings max_threads = 8, probe = 1 format JSONEachRow",
       "SELECT a FROM t SETTINGS max_threads = 8, probe = 1 FORMAT JSONEachRow"},
      {"select top 10 a from t", "SELECT TOP 10 a FROM t"},
      {"select distinct top (probe) percent with ties a from t order by a",
       "SELECT DISTINCT TOP (probe) PERCENT WITH TIES a FROM t ORDER BY a"},
      {"select a from t limit 5, 10", "SELECT a FROM t LIMIT 5, 10"},
      {"select a from t order by a limit 5 with ties", "SELECT a FROM t ORDER BY a LIMIT 5 WITH TIES"},
      {"select a from t order by #1, #2 desc", "SELECT a FROM t ORDER BY #1, #2 DESC"},
      {"select a from t fetch 5", "SELECT a FROM t FETCH 5"},
      {"select a, sum(b) from t group by a with rollup", "SELECT a, sum(b) FROM t GROUP BY a WITH ROLLUP"},
      {"select a into new_t from t", "SELECT a INTO new_t FROM t"},
      {"select a into temporary table new_t from t", "SELECT a INTO TEMPORARY TABLE new_t FROM t"},
      {"select a from t for update of t skip locked", "SELECT a FROM t for update of t skip locked"},
      {"select a from t for share", "SELECT a FROM t for share"},
      {"select a from t lock in share mode", "SELECT a FROM t lock in share mode"},
      {"select (select name + ',' from u for xml path(''), type).value('.', 'nvarchar(max)') from t", ""},
      {"select a from t for json auto", "SELECT a FROM t for json auto"},
      {"select a from t option (recompile, maxdop 1)", "SELECT a FROM t option (recompile, maxdop 1)"},
      {"select as struct probe, 2", "SELECT AS STRUCT probe, 2"},
      {"select distinct as value probe from t", "SELECT DISTINCT AS VALUE probe FROM t"},
      {"select 1 order by 1 limit 1 union all select probe", "(SELECT 1 ORDER BY 1 LIMIT 1) UNION ALL SELECT probe"},
      {"with recursive r (n) as (select 1 union all select n + 1 from r) search depth first by n set ord "
       "cycle n set is_cycle to true default false using path select * from r",
       "WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SEARCH DEPTH FIRST BY n SET ord "
       "CYCLE n SET is_cycle TO TRUE DEFAULT FALSE USING path SELECT * FROM r"},
      {"select a from t order by a using <, b using > nulls first", "SELECT a FROM t ORDER BY a USING <, b USING > NULLS FIRST"},
      {"with 1 + probe as x, t as (select x) select * from t", "WITH 1 + probe AS x, t AS (SELECT x) SELECT * FROM t"},
      {"with t as (select 1), (select max(v) from u) as m select m from t",
       "WITH t AS (SELECT 1), (SELECT max(v) FROM u) AS m SELECT m FROM t"},
  };
  // check_rows gets the whole family in one call, as in the other tests.
  check_rows(rows);
}

// The rows show the rewrites expressions go through. c ? probe : b becomes a CASE WHEN, while j ?
// 'key' has no ':' and stays an operator. IN [1, 2] becomes IN (1, 2). Trailing commas in calls,
// arrays and tuples are dropped. group_concat moves SEPARATOR before ORDER BY. A bare string alias
// gains AS, as in b 'x'. In "a mod from t", mod is read as an alias.
TEST(SqlBreadth, Expressions) {
  // Adjacent string literals come back joined on one line with single spaces, even when a newline
  // separated them. "a #b" gains a space after #, while #- stays one operator. Typed literals such
  // as timestamp with time zone keep the case they were written in.
  const Row rows[] = {
      {"select @v, @@session.sql_mode, @param, ?, $1", "SELECT @v, @@session.sql_mode, @param, ?, $1"},
      {"select 7 div 2, 7 mod probe, a xor b, !c", "SELECT 7 DIV 2, 7 MOD probe, a XOR b, !c"},
      {"select a mod from t", "SELECT a AS mod FROM t"},
      {"select j @> k, j <@ k, a && b, j ?| probe, j ?& k, v @@ q, p <-> r, a ~= b",
       "SELECT j @> k, j <@ k, a && b, j ?| probe, j ?& k, v @@ q, p <-> r, a ~= b"},
      {"select a operator(pg_catalog.+) probe", "SELECT a operator(pg_catalog.+) probe"},
      {"select * from t where probe match 'x' and a glob 'b*' and c regexp '^d'",
       "SELECT * FROM t WHERE probe MATCH 'x' AND a GLOB 'b*' AND c REGEXP '^d'"},
      {"select probe is json, b is not json object with unique keys, c is nfc normalized, d is not normalized",
       "SELECT probe IS JSON, b IS NOT JSON OBJECT WITH UNIQUE KEYS, c IS NFC NORMALIZED, d IS NOT NORMALIZED"},
      {"select (a, b) overlaps (c, probe)", "SELECT (a, b) OVERLAPS (c, probe)"},
      {"select json_object('k' value probe absent on null), json_object(key 'a' value 1), json_object('b': 2)",
       "SELECT json_object('k' VALUE probe ABSENT ON NULL), json_object(KEY 'a' VALUE 1), json_object('b': 2)"},
      {"select json_value(j, '$.a' returning int default probe on empty error on error)",
       "SELECT json_value(j, '$.a' RETURNING int DEFAULT probe ON EMPTY ERROR ON ERROR)"},
      {"select json_array(1, 2 null on null returning jsonb)", "SELECT json_array(1, 2 NULL ON NULL RETURNING jsonb)"},
      {"select group_concat(distinct x order by probe separator ', ')",
       "SELECT group_concat(DISTINCT x SEPARATOR ', ' ORDER BY probe)"},
      {"select listagg(x, ',' on overflow truncate '...' with count) within group (order by probe) from t",
       "SELECT listagg(x, ',' ON OVERFLOW TRUNCATE '...' WITH COUNT) WITHIN GROUP (ORDER BY probe) FROM t"},
      {"select cast(probe as date format 'YYYY-MM-DD')", "SELECT CAST(probe AS date FORMAT 'YYYY-MM-DD')"},
      {"select timestamp with time zone '2024-01-01 00:00', numeric '0', json '{}', timestamp(3) '2024-01-01'",
       "SELECT timestamp with time zone '2024-01-01 00:00', numeric '0', json '{}', timestamp(3) '2024-01-01'"},
      {"select 5D, 1.5BD, 1_000, 10L", "SELECT 5D, 1.5BD, 1_000, 10L"},
      {"select 'a' 'b'\n  'c', U&'d\\0061t!0061' uescape '!', X\"4142\", b\"x\", br'\\d', rb\"y\"",
       "SELECT 'a' 'b' 'c', U&'d\\0061t!0061' UESCAPE '!', X\"4142\", b\"x\", br'\\d', rb\"y\""},
      {"select quantile(0.5)(probe), quantiles(0.1, 0.9)(x)", "SELECT quantile(0.5)(probe), quantiles(0.1, 0.9)(x)"},
      {"select c ? probe : b, x > 1 ? 'a' : 'b'", "SELECT CASE WHEN c THEN probe ELSE b END, CASE WHEN x > 1 THEN 'a' ELSE 'b' END"},
      {"select j ? 'key' from t", "SELECT j ? 'key' FROM t"},
      {"select t.1, t.2.name, probe.3", "SELECT t.1, t.2.name, probe.3"},
      {"select * from t where probe in [1, 2] and b global in (1) and c global not in (select 1)",
       "SELECT * FROM t WHERE probe IN (1, 2) AND b GLOBAL IN (1) AND c GLOBAL NOT IN (SELECT 1)"},
      {"select [x * 2 for x in probe if x > 0], [y for y, i in l]", "SELECT [x * 2 FOR x IN probe IF x > 0], [y FOR y, i IN l]"},
      {"select 5!, (probe)! + 1", "SELECT 5!, (probe)! + 1"},
      {"select * from a, b where a.x = b.x(+) and probe(+) = 1", "SELECT * FROM a, b WHERE a.x = b.x(+) AND probe(+) = 1"},
      {"select f(a, b,), [1, 2,], (1, 2,) from t", "SELECT f(a, b), [1, 2], (1, 2) FROM t"},
      {"select extract('year' from probe), extract(month from d)", "SELECT EXTRACT('year' FROM probe), EXTRACT(month FROM d)"},
      {"select * ilike 'a%', * exclude a, * rename a as b, * replace (probe + 1 as c), * apply (sum) from t",
       "SELECT * ILIKE 'a%', * EXCLUDE a, * RENAME a AS b, * REPLACE (probe + 1 AS c), * APPLY (sum) FROM t"},
      {"select (x).*, arr[0].*, (probe).upper(), a[1].f(2)", "SELECT (x).*, arr[0].*, (probe).upper(), a[1].f(2)"},
      {"select struct<a int64, b string>(probe, 'x'), array<int64>[1, 2]",
       "SELECT struct<a int64, b string>(probe, 'x'), array<int64>[1, 2]"},
      {"select interval 7 * 4 day, interval (probe) hour", "SELECT INTERVAL 7 * 4 DAY, INTERVAL (probe) HOUR"},
      {"select match (a, b) against ('x' in boolean mode) from t where probe",
       "SELECT MATCH (a, b) AGAINST ('x' IN BOOLEAN MODE) FROM t WHERE probe"},
      {"select a as 'Total Amount', b 'x' from t", "SELECT a AS 'Total Amount', b AS 'x' FROM t"},
      {"select a #b, c # d, e #- '{x}' from t", "SELECT a # b, c # d, e #- '{x}' FROM t"},
  };
  // Every expression row runs through check_rows in this one call.
  check_rows(rows);
}

// The backslash reading of '...' strings applies only where the standard one fails.
TEST(SqlBreadth, BackslashEscapesOnlyWhereTheStandardReadingFails) {
  // After C++ escapes, the SQL texts are 'It\'s' and 'C:\' with one backslash each, and 'a\\' with
  // two. Read the standard way, 'C:\' ends at its second quote and 'a\\' closes normally. 'It\'
  // followed by s' leaves a quote unclosed, so only that row needs the backslash reading.
  const Row rows[] = {
      {"select 'It\\'s', probe", "SELECT 'It\\'s', probe"},
      {"select 'C:\\' as path", "SELECT 'C:\\' AS path"},
      {"select 'a\\\\' || 'b'", "SELECT 'a\\\\' || 'b'"},
  };
  check_rows(rows);
  // The rows alone do not show which reading was chosen, so the string kind is read from the
  // literal of the first select item.
  auto standard = sql::parse("select 'C:\\' as path");
  ASSERT_TRUE(standard);
  auto item = sql::as<sql::Select>(standard->statements()[0].query->body)->items[0];
  // Single means the standard reading was used: the backslash before the closing quote is an
  // ordinary character.
  EXPECT_EQ(sql::as<sql::Literal>(item->expr)->value.string_kind, sql::StringKind::Single);
  auto escaped = sql::parse("select 'It\\'s'");
  ASSERT_TRUE(escaped);
  item = sql::as<sql::Select>(escaped->statements()[0].query->body)->items[0];
  // Backslash is chosen here because the standard reading leaves the quote after s open at end of
  // input.
  EXPECT_EQ(sql::as<sql::Literal>(item->expr)->value.string_kind, sql::StringKind::Backslash);
  // The stored text keeps the backslash as written rather than decoding \' to a quote, which lets
  // rendering reproduce 'It\'s' unchanged.
  EXPECT_EQ(sql::as<sql::Literal>(item->expr)->value.text, "It\\'s");
}

// New nodes start where their first token does.
TEST(SqlBreadth, NewNodesCarryTheirFirstPosition) {
  // Each select item begins a line, and its expected column is easy to count. The join's first
  // token GLOBAL comes before JOIN, so the test can tell whether a node starts at its first token
  // or at a later keyword.
  std::string text =
      "select x ? 1 : 2,\n"
      "  'a' 'b',\n"
      "  [v for v in l],\n"
      "  (p).f(),\n"
      "  match (a) against ('x')\n"
      "from t\n"
      "  global any left join u using k\n"
      "  lateral view explode(e) w";
  auto parsed = sql::parse(text);
  // The error text is streamed so that a failure shows why parsing stopped.
  ASSERT_TRUE(parsed) << parsed.error().text();
  const auto* select = sql::as<sql::Select>(parsed->statements()[0].query->body);
  ASSERT_TRUE(select);
  // Positions are {line, column}, both counted from 1. In "select x ? 1 : 2", x sits at column 8
  // because "select " takes seven characters, so the ternary starts at its condition, not at '?'.
  // The other items sit at column 3 after two spaces. This includes 'a' 'b', which starts at its
  // first piece.
  const sql::Position expected[] = {{1, 8}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
  ASSERT_EQ(select->items.size(), std::size(expected));
  // Streaming i names the item whose position differs.
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(select->items[i]->expr->position, expected[i]) << i;
  // The join hangs off the first FROM item. Its position {7, 3} is that of GLOBAL, the first of
  // its modifiers, not that of JOIN.
  const sql::Join* join = select->from[0]->joins[0];
  EXPECT_EQ(join->position, (sql::Position{7, 3}));
  // The three written modifiers land in three separate fields: locality, strictness and kind.
  EXPECT_EQ(join->locality, sql::JoinLocality::Global);
  EXPECT_EQ(join->strictness, sql::JoinStrictness::Any);
  EXPECT_EQ(join->kind, sql::JoinKind::Left);
  EXPECT_EQ(select->lateral_views[0]->position, (sql::Position{8, 3}));
}

}  // namespace
