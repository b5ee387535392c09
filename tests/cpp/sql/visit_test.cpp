// The expression walk reaches every expression, subqueries included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/parse.h"
#include "sql/render.h"
#include "sql/visit.h"

namespace {

// Collects the names of the identifiers met, in walk order.
class Names : public sql::ExprVisitor {
 public:
  // Records each identifier's name and returns true, so the walk descends into every child and the
  // names come out in walk order.
  bool enter(const sql::Expr& expr) override {
    if (const auto* identifier = sql::as<sql::Identifier>(&expr)) names.emplace_back(identifier->ident.value);
    return true;
  }
  std::vector<std::string> names;
};

// Walks only the first statement's query. On a parse failure the expectation reports the error
// text and an empty list comes back, so the caller's comparison fails too.
std::vector<std::string> names_in(std::string_view text) {
  auto parsed = sql::parse(text);
  EXPECT_TRUE(parsed) << text << ": " << (parsed ? "" : parsed.error().text());
  Names names;
  if (parsed) sql::walk(*parsed->statements()[0].query, names);
  return names.names;
}

// Each case numbers its identifiers a1, a2, … in the order they appear in the text, so the
// expected list also checks that the walk visits them in source order, not just that it reaches
// them.
TEST(SqlVisit, ReachesExpressionsInEveryPlace) {
  struct Case {
    std::string_view text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"with c as (select a1 from t where a2) select a3 from c", {"a1", "a2", "a3"}},
      {"select a1 from t union all (select a2 from u order by a3 limit a4)", {"a1", "a2", "a3", "a4"}},
      {"select (select a1 from t), exists (select a2), a3 in (select a4), a5 = any (select a6)",
       {"a1", "a2", "a3", "a4", "a5", "a6"}},
      {"select * from (select a1) d join lateral (select a2) e on a3 join f(a4) on true",
       {"a1", "a2", "a3", "a4"}},
      {"select * from (t join u on a1) left join (select a2) v using (k)", {"a1", "a2"}},
      {"select f(a1 order by a2) filter (where a3) over (partition by a4 order by a5 rows a6 preceding)",
       {"a1", "a2", "a3", "a4", "a5", "a6"}},
      {"select listagg(a1) within group (order by a2), case a3 when a4 then a5 else a6 end",
       {"a1", "a2", "a3", "a4", "a5", "a6"}},
      {"select a1 from t group by rollup (a2) having a3 window w as (order by a4) qualify a5",
       {"a1", "a2", "a3", "a4", "a5"}},
      {"select distinct on (a1) * replace (a2 as x) from t pivot (sum(a3) for a4 in (a5))",
       {"a1", "a2", "a3", "a4", "a5"}},
      {"values (a1, (select a2))", {"a1", "a2"}},
      {"select cast(a1 as int), a2::int, extract(year from a3), substring(a4 from a5), trim(a6)",
       {"a1", "a2", "a3", "a4", "a5", "a6"}},
      {"select [a1], {'k': a2}, a3[a4], (a5).f, a6:k", {"a1", "a2", "a3", "a4", "a5", "a6"}},
      {"select f(x -> a1), a2 between a3 and a4, a5 like a6", {"a1", "a2", "a3", "a4", "a5", "a6"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names_in(c.text), c.names) << c.text;
}

// A visitor can skip the children of a node and whole queries.
class Pruning : public sql::ExprVisitor {
 public:
  // Returning false for a Function node skips its arguments, so a2 inside f(a2) is never recorded,
  // while the call node itself is still entered.
  bool enter(const sql::Expr& expr) override {
    if (const auto* identifier = sql::as<sql::Identifier>(&expr)) names.emplace_back(identifier->ident.value);
    return !sql::as<sql::Function>(&expr);
  }
  // The first query entered, the outermost, is always walked. Any later query is walked only when
  // it has no with clause, so the subquery holding a3 is skipped and (select a4) is walked.
  bool enter_query(const sql::Query& query) override { return ++queries == 1 || !query.with; }
  std::vector<std::string> names;
  int queries = 0;
};

TEST(SqlVisit, EnterCanSkipChildrenAndQueries) {
  auto parsed = sql::parse("select a1, f(a2), (with c as (select 1) select a3), (select a4) from t");
  ASSERT_TRUE(parsed);
  Pruning pruning;
  sql::walk(*parsed->statements()[0].query, pruning);
  // a1 is reached, a2 is cut off by the Function rule, a3 is cut off with its with-query, and a4
  // is reached.
  EXPECT_EQ(pruning.names, (std::vector<std::string>{"a1", "a4"}));
}

}  // namespace
