// Deep input never overflows the stack: it parses within the bound or is an error, and
// the deepest trees that parse render and walk inside a small thread stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deep_nesting.h"
#include "sql/parse.h"
#include "sql/render.h"
#include "sql/visit.h"

namespace {

using deep_nesting::repeat;
using deep_nesting::run_with_stack;

// Deep shapes: nesting `depth` levels of one construct.
std::string nested_parens(size_t depth) { return "select " + repeat("(", depth) + "1" + repeat(")", depth); }
// terms must be at least 1, because terms - 1 is passed to repeat. For example, plus_chain(3) is
// "select 1 + 1 + 1".
std::string plus_chain(size_t terms) { return "select 1" + repeat(" + 1", terms - 1); }
std::string and_chain(size_t terms) { return "select a" + repeat(" and a", terms - 1); }
std::string not_chain(size_t depth) { return "select " + repeat("not ", depth) + "a"; }
std::string minus_chain(size_t depth) { return "select " + repeat("- ", depth) + "1"; }
std::string cast_chain(size_t depth) { return "select a" + repeat("::int", depth); }
std::string subscript_chain(size_t depth) { return "select a" + repeat("[1]", depth); }
std::string calls(size_t depth) { return "select " + repeat("f(", depth) + "1" + repeat(")", depth); }
// subqueries(2) is "select (select (select 1))", so each level is a query inside an expression.
std::string subqueries(size_t depth) { return repeat("select (", depth) + "select 1" + repeat(")", depth); }
// ctes(2) is "with a as (with a as (select 1) select 1) select 1": each CTE body holds the next
// WITH.
std::string ctes(size_t depth) { return repeat("with a as (", depth) + "select 1" + repeat(") select 1", depth); }
std::string join_groups(size_t depth) { return "select * from " + repeat("(", depth) + "t" + repeat(")", depth); }
std::string derived(size_t depth) { return "select * from " + repeat("(select * from ", depth) + "t" + repeat(")", depth); }
std::string types(size_t depth) { return "select cast(a as " + repeat("array<", depth) + "int" + repeat(">", depth) + ")"; }
std::string cases(size_t depth) { return "select " + repeat("case when ", depth) + "a" + repeat(" then 1 end", depth); }
std::string arrays(size_t depth) { return "select " + repeat("[", depth) + "1" + repeat("]", depth); }
std::string pivots(size_t depth) { return "select * from t" + repeat(" pivot (sum(v) for k in (1))", depth); }
std::string typed_strings(size_t depth) { return "select " + repeat("(", depth) + "date '2024-01-01'" + repeat(")", depth); }
std::string wildcards(size_t depth) { return "select " + repeat("f(", depth) + "count(t.*)" + repeat(")", depth); }
std::string in_lists(size_t depth) { return "select " + repeat("a in (", depth) + "1" + repeat(")", depth); }

std::string limit_unions(size_t terms) { return "select 1 limit 1" + repeat(" union select 1 limit 1", terms - 1); }
std::string method_calls(size_t depth) { return "select " + repeat("(", depth) + "x" + repeat(").f()", depth); }
std::string comprehensions(size_t depth) { return "select " + repeat("[x for x in ", depth) + "l" + repeat("]", depth); }
std::string ternaries(size_t depth) { return "select " + repeat("c ? (", depth) + "1" + repeat(") : 2", depth); }
std::string factorials(size_t depth) { return "select 5" + repeat("!", depth); }
std::string bangs(size_t depth) { return "select " + repeat("!", depth) + "a"; }
std::string pipes(size_t depth) { return repeat("from t |> where a in (", depth) + "select 1" + repeat(")", depth); }
std::string lateral_views(size_t depth) { return "select * from t lateral view explode(" + repeat("f(", depth) + "x" + repeat(")", depth) + ") v"; }
// waiting_joins(2) is "select * from t join t join t on true on true". No join can finish until
// the ON clauses arrive after all of them, so the joins nest rather than chain.
std::string waiting_joins(size_t depth) { return "select * from t" + repeat(" join t", depth) + repeat(" on true", depth); }
std::string nested_columns(size_t depth) {
  return "select * from json_table(d, '$' columns (" + repeat("nested path '$' columns (", depth) + "v int" +
         repeat(")", depth) + "))";
}
std::string changing_ctes(size_t depth) {
  return repeat("with a as (update t set x = (", depth) + "select 1" + repeat(") returning x) select 1", depth);
}

using Shape = std::function<std::string(size_t)>;
struct NamedShape {
  const char* name;
  Shape shape;
};
// Each shape truly nests, so a large enough depth must hit the parser's bound.
const NamedShape kShapes[] = {
    {"parens", nested_parens}, {"not", not_chain}, {"minus", minus_chain}, {"cast", cast_chain},
    {"subscript", subscript_chain}, {"calls", calls}, {"subqueries", subqueries},
    {"ctes", ctes}, {"join groups", join_groups}, {"derived", derived}, {"types", types}, {"cases", cases},
    {"arrays", arrays}, {"pivots", pivots}, {"in lists", in_lists}, {"typed strings", typed_strings},
    {"wildcards", wildcards}, {"limit unions", limit_unions}, {"method calls", method_calls},
    {"comprehensions", comprehensions}, {"ternaries", ternaries}, {"factorials", factorials},
    {"bangs", bangs}, {"pipes", pipes}, {"lateral views", lateral_views}, {"waiting joins", waiting_joins},
    {"nested columns", nested_columns}, {"changing ctes", changing_ctes}};

// Operator chains are not nesting: generated SQL strings thousands of terms together.
std::string or_chain(size_t terms) { return "select a" + repeat(" or a = 1", terms - 1); }
std::string concat_chain(size_t terms) { return "select 'a'" + repeat(" || 'b'", terms - 1); }
std::string mixed_chain(size_t terms) { return "select * from t where a = 1" + repeat(" and b > 2 or c + 1 - d < 3", terms - 1); }
// Nor are chains of set operations: generated SQL unions one branch per source.
std::string set_chain(std::string_view op, size_t terms) {
  return "select a from t" + repeat(" " + std::string(op) + " select a from t where a > 1", terms - 1);
}
std::string union_all_chain(size_t terms) { return set_chain("union all", terms); }
std::string union_chain(size_t terms) { return set_chain("union", terms); }
std::string intersect_chain(size_t terms) { return set_chain("intersect", terms); }
std::string except_chain(size_t terms) { return "(select 1)" + repeat(" except (select 2)", terms - 1); }
// With terms 10000, this is 5000 UNION ALL branches followed by 2500 pairs of INTERSECT and
// EXCEPT, which mixes operators of different precedence in one long chain.
std::string mixed_set_chain(size_t terms) { return set_chain("union all", terms / 2) + repeat(" intersect select 3 except select 4", terms / 4); }
const NamedShape kChains[] = {{"plus", plus_chain}, {"and", and_chain}, {"or", or_chain},
                              {"concat", concat_chain}, {"mixed", mixed_chain},
                              {"union all", union_all_chain}, {"union", union_chain},
                              {"intersect", intersect_chain}, {"except", except_chain},
                              {"mixed set operations", mixed_set_chain}};

// How deep the walk nests, counting a chain of binary operators as one level, as the
// walk itself does.
class DepthProbe : public sql::ExprVisitor {
 public:
  // link is true when this Binary is the left operand recorded by its parent. For (a + b) + c,
  // entering the root counts level 1. Entering a + b is a link, so the depth stays at 1. Entering
  // a then counts level 2. A left-leaning chain of any length therefore costs one level.
  bool enter(const sql::Expr& expr) override {
    bool link = expr.kind == sql::ExprKind::Binary && chain_.size() > 0 && chain_.back() == &expr;
    chain_.push_back(sql::as<sql::Binary>(&expr) ? sql::as<sql::Binary>(&expr)->left : nullptr);
    if (!link) ++depth_;
    // The depth changes only on counted enters, so counted_ records each decision and leave undoes
    // exactly what enter did.
    counted_.push_back(!link);
    deepest_ = std::max(deepest_, depth_);
    return true;
  }
  void leave(const sql::Expr&) override {
    chain_.pop_back();
    if (counted_.back()) --depth_;
    counted_.pop_back();
  }
  // Each query counts as a level, so subqueries and CTE bodies add to the depth just as nested
  // expressions do.
  bool enter_query(const sql::Query&) override {
    deepest_ = std::max(deepest_, ++depth_);
    return true;
  }
  void leave_query(const sql::Query&) override { --depth_; }
  int deepest() const { return deepest_; }

 private:
  int depth_ = 0;
  int deepest_ = 0;
  // A null entry stands for a non-Binary expression. Nothing entered below it can then pass as a
  // link.
  std::vector<const sql::Expr*> chain_;  // per entered expression: the left operand of a Binary
  std::vector<bool> counted_;
};

// Parses, renders, re-parses and walks; true when the text parsed.
bool exercise(const std::string& text) {
  auto parsed = sql::parse(text);
  if (!parsed) {
    // The only failure accepted is the nesting-bound error. Any other parse error means the shape
    // itself was misread, and the test fails.
    EXPECT_NE(parsed.error().text().find("levels of nesting"), std::string::npos)
        << parsed.error().text() << "\n" << text.substr(0, 80);
    return false;
  }
  for (const sql::Statement& statement : parsed->statements()) {
    std::string rendered = sql::render(*statement.query);
    auto again = sql::parse(rendered);
    EXPECT_TRUE(again) << rendered.substr(0, 80);
    if (again) {
      // statements()[0] is compared because each rendered query is parsed on its own.
      EXPECT_EQ(sql::render(*again->statements()[0].query), rendered);
    }
    DepthProbe probe;
    sql::walk(*statement.query, probe);
    // The walk must not go deeper than the bound the parser enforces.
    EXPECT_LE(probe.deepest(), sql::kMaxDepth);
  }
  return true;
}

TEST(SqlDepth, HugeNestingIsAnErrorNotACrash) {
  for (const NamedShape& shape : kShapes) {
    // 100000 levels is far past sql::kMaxDepth, so every shape must fail with the nesting error
    // instead of exhausting the stack.
    std::string text = shape.shape(100000);
    EXPECT_FALSE(exercise(text)) << shape.name;
  }
}

TEST(SqlDepth, RealisticNestingParses) {
  for (const NamedShape& shape : kShapes) {
    std::string text = shape.shape(40);
    EXPECT_TRUE(exercise(text)) << shape.name;
  }
}

// The deepest text of each shape that still parses goes through parse, render and walk
// in a thread with a 1 MB stack, as when Python calls from a small thread.
TEST(SqlDepth, DeepestAcceptedTreesFitInOneMegabyteOfStack) {
  // 1 << 20 is 1048576 bytes. low + 1 must fail, which pins low as the exact boundary, so the
  // deepest tree any shape allows is the one exercised.
  run_with_stack(size_t{1} << 20, [] {
    for (const NamedShape& shape : kShapes) {
      const size_t low = deep_nesting::deepest_accepted(shape.shape, sql::kMaxDepth + 1);
      EXPECT_TRUE(exercise(shape.shape(low))) << shape.name;
      EXPECT_FALSE(exercise(shape.shape(low + 1))) << shape.name;
    }
  });
}

// Ten thousand terms of a chain parse, render to a fixpoint and walk on a 128 KiB
// stack; the walk meets every term (each branch of a set operation has an expression).
TEST(SqlDepth, LongOperatorChainsAreNotNesting) {
  // 128 << 10 is 131072 bytes, an eighth of the stack above, so a chain that recursed once per
  // term would overflow it.
  run_with_stack(size_t{128} << 10, [] {
    for (const NamedShape& chain : kChains) {
      std::string text = chain.shape(10000);
      auto parsed = sql::parse(text);
      ASSERT_TRUE(parsed) << chain.name << ": " << parsed.error().text();
      const sql::Query& query = *parsed->statements()[0].query;
      std::string rendered = sql::render(query);
      auto again = sql::parse(rendered);
      ASSERT_TRUE(again) << chain.name;
      EXPECT_EQ(sql::render(*again->statements()[0].query), rendered) << chain.name;
      struct Counter : sql::ExprVisitor {
        size_t entered = 0;
        size_t left = 0;
        // The increment makes the result always true, so the walk counts the expression and still
        // descends into it.
        bool enter(const sql::Expr&) override { return ++entered > 0; }
        void leave(const sql::Expr&) override { ++left; }
      } counter;
      sql::walk(query, counter);
      EXPECT_GE(counter.entered, 10000u) << chain.name;
      // Equal counts show that every entered expression was also left, with nothing skipped on the
      // way out.
      EXPECT_EQ(counter.entered, counter.left) << chain.name;
    }
  });
}

// Shapes that could make a parser retry the same text many times stay fast.
TEST(SqlDepth, AmbiguousParenthesesAreTriedOnce) {
  // The text is cut off inside an open '[', with every parenthesis still unclosed, so parsing must
  // fail.
  std::string text = repeat("select (((((select ((((", 40) + "select g, [";
  auto parsed = sql::parse(text);
  EXPECT_FALSE(parsed);
  // One repetition gives "select * from ((select 1) union (select 2)) x". Each '(' could open a
  // subquery or a join group, and 60 levels of that choice must still parse.
  std::string from = "select * from " + repeat("((select 1) union (", 60) + "select 2" + repeat("))", 60) + " x";
  EXPECT_TRUE(exercise(from));
}

}  // namespace
