// Parse-then-render over the constructs of the grammar: each row is one construct in
// some spelling and its standard form, which must also render back to itself.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sql/parse.h"
#include "sql/render.h"

namespace {

// One construct as written and the exact text it must render to.
struct Case {
  std::string_view input;
  std::string_view rendered;
};

// Parses and renders every statement, joined by "; "; a parse error becomes a string beginning
// "error: " so it shows up as a mismatch rather than stopping the test, and statements of kind
// Other render as the placeholder "<other>".
std::string render_text(std::string_view text) {
  auto parsed = sql::parse(text);
  if (!parsed) return "error: " + parsed.error().text();
  std::string out;
  for (const sql::Statement& statement : parsed->statements()) {
    if (!out.empty()) out += "; ";
    if (statement.kind == sql::StatementKind::Other) {
      out += "<other>";
    } else {
      // render appends to out, so all statements accumulate in the one string.
      sql::render(*statement.query, out);
    }
  }
  return out;
}

// Checks the expected rendering, then renders that output once more and requires the same text, so
// the standard form is stable under a second pass.
void expect_renders(const Case& c) {
  std::string once = render_text(c.input);
  EXPECT_EQ(once, c.rendered) << c.input;
  // The placeholder is not SQL, so output containing it is not parsed again.
  if (once.find("<other>") == std::string::npos) {
    EXPECT_EQ(render_text(once), once) << "not a fixpoint: " << c.input;
  }
}

TEST(SqlRender, QueryStructure) {
  // Keywords come out in upper case and names keep theirs; OFFSET written before LIMIT is moved
  // after it, a trailing semicolon adds no statement, and doubled parentheses around a query are
  // kept.
  const Case cases[] = {
      {"select 1", "SELECT 1"},
      {"with recursive t (n) as (select 1 union all select n+1 from t) select * from t",
       "WITH RECURSIVE t (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) SELECT * FROM t"},
      {"with a as materialized (select 1), b as not materialized (select 2) select 3",
       "WITH a AS MATERIALIZED (SELECT 1), b AS NOT MATERIALIZED (SELECT 2) SELECT 3"},
      {"select a from t union select b from u except distinct select c from v",
       "SELECT a FROM t UNION SELECT b FROM u EXCEPT DISTINCT SELECT c FROM v"},
      {"select 1 union by name select 2 union all by name select 3 union distinct by name select 4",
       "SELECT 1 UNION BY NAME SELECT 2 UNION ALL BY NAME SELECT 3 UNION DISTINCT BY NAME SELECT 4"},
      {"(with x as (select 1) select * from x order by 1 limit 1) intersect select 2",
       "(WITH x AS (SELECT 1) SELECT * FROM x ORDER BY 1 LIMIT 1) INTERSECT SELECT 2"},
      {"values (1, 'a'), (2, 'b')", "VALUES (1, 'a'), (2, 'b')"},
      {"select a minus select b", "SELECT a MINUS SELECT b"},
      {"select * from t order by a desc nulls first, b asc, c nulls last",
       "SELECT * FROM t ORDER BY a DESC NULLS FIRST, b ASC, c NULLS LAST"},
      {"select * from t order by all desc", "SELECT * FROM t ORDER BY ALL DESC"},
      {"select * from t offset 5 rows limit 10", "SELECT * FROM t LIMIT 10 OFFSET 5 ROWS"},
      {"select * from t limit all", "SELECT * FROM t LIMIT ALL"},
      {"select * from t fetch next 3 rows with ties", "SELECT * FROM t FETCH NEXT 3 ROWS WITH TIES"},
      {"select * from t fetch first row only", "SELECT * FROM t FETCH FIRST ROW ONLY"},
      {"select 1; select 2;", "SELECT 1; SELECT 2"},
      {"insert into t select 1; create table x (a int)", "<other>; <other>"},
      {"with a as (select 1) insert into t select * from a", "<other>"},
      {"((select 1))", "((SELECT 1))"},
  };
  for (const Case& c : cases) expect_renders(c);
}

TEST(SqlRender, SelectClauses) {
  // An alias without AS gains it; a trailing comma in the select list is dropped; QUALIFY is moved
  // after WINDOW; and EXCEPT after a star is a column list, while EXCEPT after a FROM item begins
  // a set operation.
  const Case cases[] = {
      {"select distinct a, b x, c as \"Y\" from t", "SELECT DISTINCT a, b AS x, c AS \"Y\" FROM t"},
      {"select all a from t", "SELECT ALL a FROM t"},
      {"select distinct on (a, b) a, c from t", "SELECT DISTINCT ON (a, b) a, c FROM t"},
      {"select *, t.*, \"s\".\"t\".* from t", "SELECT *, t.*, \"s\".\"t\".* FROM t"},
      {"select * exclude (a, b) replace (c + 1 as c) from t",
       "SELECT * EXCLUDE (a, b) REPLACE (c + 1 AS c) FROM t"},
      {"select * exclude a, t.* rename (a as b) from t", "SELECT * EXCLUDE a, t.* RENAME (a AS b) FROM t"},
      {"select * except (a) from t", "SELECT * EXCEPT (a) FROM t"},
      {"select * from a except (select * from b)", "SELECT * FROM a EXCEPT (SELECT * FROM b)"},
      {"select a, from t", "SELECT a FROM t"},
      {"select a from t where b group by all having count(*) > 1",
       "SELECT a FROM t WHERE b GROUP BY ALL HAVING count(*) > 1"},
      {"select a from t group by a, rollup (b, c), cube (d), grouping sets ((a, b), (c), ())",
       "SELECT a FROM t GROUP BY a, ROLLUP (b, c), CUBE (d), GROUPING SETS ((a, b), (c), ())"},
      {"select a from t qualify row_number() over w = 1 window w as (partition by a order by b)",
       "SELECT a FROM t WINDOW w AS (PARTITION BY a ORDER BY b) QUALIFY row_number() OVER w = 1"},
      {"select a from t window w as (order by a), v as w", "SELECT a FROM t WINDOW w AS (ORDER BY a), v AS w"},
  };
  for (const Case& c : cases) expect_renders(c);
}

TEST(SqlRender, FromItemsAndJoins) {
  // Aliases gain AS, spaces inside call parentheses go away, and names and sampling methods such
  // as system or bernoulli keep the case they were written in; the last case shows a join with no
  // constraint rendering without one.
  const Case cases[] = {
      {"select * from __ref('orders') o, __source ( \"raw\" )",
       "SELECT * FROM __ref('orders') AS o, __source(\"raw\")"},
      {"select * from db.sch.\"T\" as x (a, b)", "SELECT * FROM db.sch.\"T\" AS x (a, b)"},
      {"select * from f() t", "SELECT * FROM f() AS t"},
      {"select * from (select 1) as d, lateral (select 2) e",
       "SELECT * FROM (SELECT 1) AS d, LATERAL (SELECT 2) AS e"},
      {"select * from ((select 1) union (select 2)) u", "SELECT * FROM ((SELECT 1) UNION (SELECT 2)) AS u"},
      {"select * from ((select 1) x join y on true)", "SELECT * FROM ((SELECT 1) AS x JOIN y ON TRUE)"},
      {"select * from (a join b using (id)) as g", "SELECT * FROM (a JOIN b USING (id)) AS g"},
      {"select * from unnest(arr) with ordinality as u (x, n)",
       "SELECT * FROM UNNEST(arr) WITH ORDINALITY AS u (x, n)"},
      {"select * from unnest([1, 2]) as x with offset as o", "SELECT * FROM UNNEST([1, 2]) AS x WITH OFFSET AS o"},
      {"select * from t, lateral flatten(input => t.v) f", "SELECT * FROM t, LATERAL flatten(input => t.v) AS f"},
      {"select * from t tablesample system (10) repeatable (7)",
       "SELECT * FROM t TABLESAMPLE system (10) REPEATABLE (7)"},
      {"select * from t sample (5 rows) s", "SELECT * FROM t SAMPLE (5 ROWS) AS s"},
      {"select * from t using sample 10% (bernoulli)", "SELECT * FROM t USING SAMPLE 10% (bernoulli)"},
      {"select * from t pivot (sum(v) as s for k in ('a' as a, 'b')) p",
       "SELECT * FROM t PIVOT (sum(v) AS s FOR k IN ('a' AS a, 'b')) AS p"},
      {"select * from t unpivot exclude nulls (v for k in (a, b))",
       "SELECT * FROM t UNPIVOT EXCLUDE NULLS (v FOR k IN (a, b))"},
      {"select * from a join b on a.id = b.id inner join c on true left join d using (k) "
       "left outer join e on 1 = 1 right join f on x right outer join g on x full join h on x "
       "full outer join i on x cross join j",
       "SELECT * FROM a JOIN b ON a.id = b.id INNER JOIN c ON TRUE LEFT JOIN d USING (k) "
       "LEFT OUTER JOIN e ON 1 = 1 RIGHT JOIN f ON x RIGHT OUTER JOIN g ON x FULL JOIN h ON x "
       "FULL OUTER JOIN i ON x CROSS JOIN j"},
      {"select * from a natural join b natural left outer join c natural full join d",
       "SELECT * FROM a NATURAL JOIN b NATURAL LEFT OUTER JOIN c NATURAL FULL JOIN d"},
      {"select * from a semi join b on x anti join c on x left semi join d on x right anti join e on x",
       "SELECT * FROM a SEMI JOIN b ON x ANTI JOIN c ON x LEFT SEMI JOIN d ON x RIGHT ANTI JOIN e ON x"},
      {"select * from a asof join b on a.t >= b.t asof left join c on x positional join d",
       "SELECT * FROM a ASOF JOIN b ON a.t >= b.t ASOF LEFT JOIN c ON x POSITIONAL JOIN d"},
      {"select * from a straight_join b cross apply f(a.x) outer apply g(a.y)",
       "SELECT * FROM a STRAIGHT_JOIN b CROSS APPLY f(a.x) OUTER APPLY g(a.y)"},
      {"select * from a join b", "SELECT * FROM a JOIN b"},
  };
  for (const Case& c : cases) expect_renders(c);
}

TEST(SqlRender, Operators) {
  // Spacing is normalised around every binary operator; "- -1" keeps its space so the two minus
  // signs never render as a line comment, and isnull and notnull become IS NULL and IS NOT NULL.
  const Case cases[] = {
      {"select a=1 and b<>2 or not c!=3", "SELECT a = 1 AND b <> 2 OR NOT c != 3"},
      {"select a<b, a>b, a<=b, a>=b, a<=>b, a==b", "SELECT a < b, a > b, a <= b, a >= b, a <=> b, a == b"},
      {"select a+b-c*d/e%f, a//b, a**b, a^b", "SELECT a + b - c * d / e % f, a // b, a ** b, a ^ b"},
      {"select a||b, a|b, a&b, a<<b, a>>b, a#b", "SELECT a || b, a | b, a & b, a << b, a >> b, a # b"},
      {"select j->'a', j->>'b', j#>'{a}', j#>>'{a}', j@>k, k<@j, a&&b",
       "SELECT j -> 'a', j ->> 'b', j #> '{a}', j #>> '{a}', j @> k, k <@ j, a && b"},
      {"select a~'x', a~*'x', a!~'x', a!~*'x'", "SELECT a ~ 'x', a ~* 'x', a !~ 'x', a !~* 'x'"},
      {"select -a, +b, ~c, - -1, -(-1)", "SELECT -a, +b, ~c, - -1, -(-1)"},
      {"select a is null, a isnull, a notnull, a is not true, a is false, a is unknown",
       "SELECT a IS NULL, a IS NULL, a IS NOT NULL, a IS NOT TRUE, a IS FALSE, a IS UNKNOWN"},
      {"select a is distinct from b, a is not distinct from b",
       "SELECT a IS DISTINCT FROM b, a IS NOT DISTINCT FROM b"},
      {"select a between 1 and 2 and b not between 3 and 4",
       "SELECT a BETWEEN 1 AND 2 AND b NOT BETWEEN 3 AND 4"},
      {"select a in (1, 2), a not in (select 1), a in unnest(xs), a in ()",
       "SELECT a IN (1, 2), a NOT IN (SELECT 1), a IN UNNEST(xs), a IN ()"},
      {"select a like 'x' escape '!', a not ilike 'y', a similar to 'z', a rlike 'r', a regexp 'e', a glob 'g'",
       "SELECT a LIKE 'x' ESCAPE '!', a NOT ILIKE 'y', a SIMILAR TO 'z', a RLIKE 'r', a REGEXP 'e', a GLOB 'g'"},
      {"select a like any ('x', 'y'), a = any (select 1), a > all (select 2), a <> some (b)",
       "SELECT a LIKE ANY ('x', 'y'), a = ANY (SELECT 1), a > ALL (SELECT 2), a <> SOME (b)"},
      {"select a collate \"C\", ts at time zone 'UTC'", "SELECT a COLLATE \"C\", ts AT TIME ZONE 'UTC'"},
      {"select (a + b) * c, (a, b), ()", "SELECT (a + b) * c, (a, b), ()"},
  };
  for (const Case& c : cases) expect_renders(c);
}

TEST(SqlRender, CallsAndSpecialForms) {
  // Function names keep their case (COUNT, Sum) while keywords inside calls are upper-cased;
  // keyword forms such as EXTRACT, POSITION with IN, SUBSTRING with FROM and TRIM with BOTH are
  // upper-cased, but the same names called with plain commas keep their case.
  const Case cases[] = {
      {"select count ( * ), COUNT(DISTINCT a), Sum(all b), t.f(), s.count(t.*)",
       "SELECT count(*), COUNT(DISTINCT a), Sum(ALL b), t.f(), s.count(t.*)"},
      {"select f(a => 1, b := 2), struct(1 as a), array(select 1)",
       "SELECT f(a => 1, b := 2), struct(1 AS a), array(SELECT 1)"},
      {"select string_agg(x, ',' order by y desc limit 3), array_agg(x ignore nulls)",
       "SELECT string_agg(x, ',' ORDER BY y DESC LIMIT 3), array_agg(x IGNORE NULLS)"},
      {"select listagg(x, ',') within group (order by y), count(*) filter (where z)",
       "SELECT listagg(x, ',') WITHIN GROUP (ORDER BY y), count(*) FILTER (WHERE z)"},
      {"select first_value(x) ignore nulls over (partition by a, b order by c rows between unbounded preceding and current row)",
       "SELECT first_value(x) IGNORE NULLS OVER (PARTITION BY a, b ORDER BY c ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)"},
      {"select sum(x) over (w range between 1 preceding and 2 following), lag(x) respect nulls over w",
       "SELECT sum(x) OVER (w RANGE BETWEEN 1 PRECEDING AND 2 FOLLOWING), lag(x) RESPECT NULLS OVER w"},
      {"select sum(x) over (groups unbounded following), sum(y) over ()",
       "SELECT sum(x) OVER (GROUPS UNBOUNDED FOLLOWING), sum(y) OVER ()"},
      {"select cast(a as decimal(16,2)), try_cast(b as varchar), safe_cast(c as int64), d::text",
       "SELECT CAST(a AS decimal(16, 2)), TRY_CAST(b AS varchar), SAFE_CAST(c AS int64), d::text"},
      {"select a::double precision, b::character varying(10), c::timestamp(3) with time zone, d::int[][3]",
       "SELECT a::double precision, b::character varying(10), c::timestamp(3) with time zone, d::int[][3]"},
      {"select cast(a as array<struct<x int, y array<int>>>), b::map(varchar, int), c::\"My Type\"",
       "SELECT CAST(a AS array<struct<x int, y array<int>>>), b::map(varchar, int), c::\"My Type\""},
      {"select extract(year from d), position('a' in s), substring(s from 2 for 3), substring(s, 1, 2)",
       "SELECT EXTRACT(year FROM d), POSITION('a' IN s), SUBSTRING(s FROM 2 FOR 3), substring(s, 1, 2)"},
      {"select trim(both 'x' from s), trim(leading from s), trim('y' from s), trim(s), trim(s, 'z')",
       "SELECT TRIM(BOTH 'x' FROM s), TRIM(LEADING FROM s), TRIM('y' FROM s), trim(s), trim(s, 'z')"},
      {"select overlay(s placing 'x' from 2 for 1), position(a, b)",
       "SELECT OVERLAY(s PLACING 'x' FROM 2 FOR 1), position(a, b)"},
      {"select interval '1' day, interval 3 months, interval '1-2' year to month, interval '90' day (3), interval '1 hour'",
       "SELECT INTERVAL '1' DAY, INTERVAL 3 MONTHS, INTERVAL '1-2' YEAR TO MONTH, INTERVAL '90' DAY(3), INTERVAL '1 hour'"},
      {"select date '2024-01-01', TIMESTAMP '2024-01-01 00:00:00'",
       "SELECT date '2024-01-01', TIMESTAMP '2024-01-01 00:00:00'"},
      {"select case a when 1 then 'x' when 2 then 'y' else 'z' end, case when b then 1 end",
       "SELECT CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' ELSE 'z' END, CASE WHEN b THEN 1 END"},
      {"select exists (select 1), not exists(select 2), (select max(x) from t)",
       "SELECT EXISTS (SELECT 1), NOT EXISTS (SELECT 2), (SELECT max(x) FROM t)"},
      {"select list_transform(l, x -> x + 1), list_reduce(l, (a, b) -> a + b), lambda x: x * 2, f(j -> 'k')",
       "SELECT list_transform(l, x -> x + 1), list_reduce(l, (a, b) -> a + b), LAMBDA x: x * 2, f(j -> 'k')"},
      {"select [1, 2], array[3], {'a': 1, 'b': [2]}, map {'k': 'v'}, a[1], a[1:2], a[:2], a[1:]",
       "SELECT [1, 2], ARRAY[3], {'a': 1, 'b': [2]}, MAP {'k': 'v'}, a[1], a[1:2], a[:2], a[1:]"},
      {"select (s).f, a[1].g, v:name::string, m:\"Key\", parse(x):host.y[0]",
       "SELECT (s).f, a[1].g, v:name::string, m:\"Key\", parse(x):host.y[0]"},
      {"select ?, $1, $name, :param", "SELECT ?, $1, $name, :param"},
      {"select current_date, current_timestamp(), left(s, 2), right(s, 1)",
       "SELECT current_date, current_timestamp(), left(s, 2), right(s, 1)"},
  };
  for (const Case& c : cases) expect_renders(c);
}

TEST(SqlRender, LiteralsKeepTheirSpelling) {
  // Numbers keep their exact text, such as 1., .5 and 007; string prefixes are upper-cased (e'
  // becomes E') while bodies and quote styles stay as written; booleans and NULL are upper-cased.
  const Case cases[] = {
      {"select 1, 1., .5, 1.5e-3, 0xFF, 007", "SELECT 1, 1., .5, 1.5e-3, 0xFF, 007"},
      {"select 'it''s', e'a\\'b', n'n', u&'\\0041', x'ff', b'01', r'\\d'",
       "SELECT 'it''s', E'a\\'b', N'n', U&'\\0041', X'ff', B'01', R'\\d'"},
      {"select '''tri'ple''', \"\"\"dq\"\"\", $$a'b$$, $tag$x$$y$tag$, ''''",
       "SELECT '''tri'ple''', \"\"\"dq\"\"\", $$a'b$$, $tag$x$$y$tag$, ''''"},
      {"select true, False, null", "SELECT TRUE, FALSE, NULL"},
      // """" has no closing triple quote: an identifier holding one double quote.
      {"select \"a\"\"b\", `c``d`, \"\"\"\" from t", "SELECT \"a\"\"b\", `c``d`, \"\"\"\" FROM t"},
  };
  for (const Case& c : cases) expect_renders(c);
}

}  // namespace
