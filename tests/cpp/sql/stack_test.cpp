// The nesting limit follows the calling thread's stack: deep input on a small stack is
// the nesting error, never a crash, and what is accepted renders and walks there. The
// stack taken per level of nesting is measured on a painted stack and held against the
// budget that the limit assumes (kStackPerLevel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "deep_nesting.h"
#include "sql/parse.h"
#include "sql/render.h"
#include "sql/visit.h"

namespace {

using deep_nesting::repeat;
using deep_nesting::run_with_stack;

struct Shape {
  const char* name;
  std::string (*text)(size_t depth);
};

const Shape kShapes[] = {
    {"parens", [](size_t d) { return "select " + repeat("(", d) + "1" + repeat(")", d); }},
    {"calls", [](size_t d) { return "select " + repeat("f(", d) + "1" + repeat(")", d); }},
    {"subqueries", [](size_t d) { return repeat("select (", d) + "select 1" + repeat(")", d); }},
    {"cases", [](size_t d) { return "select " + repeat("case when ", d) + "a" + repeat(" then 1 end", d); }},
    {"minus", [](size_t d) { return "select " + repeat("- ", d) + "1"; }},
    {"derived", [](size_t d) { return "select * from " + repeat("(select * from ", d) + "t" + repeat(")", d); }},
    {"types", [](size_t d) { return "select cast(a as " + repeat("array<", d) + "int" + repeat(">", d) + ")"; }},
    {"arrays", [](size_t d) { return "select " + repeat("[", d) + "1" + repeat("]", d); }},
    {"in lists", [](size_t d) { return "select " + repeat("a in (", d) + "1" + repeat(")", d); }},
    {"json calls", [](size_t d) { return "select " + repeat("json_object('k' value ", d) + "1" + repeat(" absent on null)", d); }},
    {"method calls", [](size_t d) { return "select " + repeat("(", d) + "x" + repeat(").f()", d); }},
    {"pipes", [](size_t d) { return repeat("from t |> where a in (", d) + "select 1" + repeat(")", d); }},
    {"lateral views", [](size_t d) { return repeat("select * from (", d) + "select 1" + repeat(") lateral view explode(x) v", d); }},
    {"table clauses", [](size_t d) { return repeat("select * from t at (timestamp => (", d) + "select 1" + repeat("))", d); }},
    {"unions", [](size_t d) { return "select 1" + repeat(" union select 1 limit 1", d); }},
    {"waiting joins", [](size_t d) { return "select * from t" + repeat(" join t", d) + repeat(" on true", d); }},
    {"nested columns", [](size_t d) {
       return "select * from json_table(d, '$' columns (" + repeat("nested path '$' columns (", d) + "v int" +
              repeat(")", d) + "))";
     }},
};

// Runs work on a thread whose stack is memory painted with a pattern, and returns how
// many bytes of that stack the work touched beyond what an empty run touches.
class PaintedStack {
 public:
  explicit PaintedStack(size_t bytes) : bytes_(bytes) {}

  size_t measure(const std::function<void()>& work) {
    size_t empty = run([] {});
    size_t used = run(work);
    return used > empty ? used - empty : 0;
  }

  size_t run(const std::function<void()>& work) {
    void* memory = std::aligned_alloc(4096, bytes_);
    std::memset(memory, kPaint, bytes_);
    deep_nesting::run_on_stack(memory, bytes_, work);
    const auto* bytes = static_cast<const unsigned char*>(memory);
    size_t untouched = 0;
    while (untouched < bytes_ && bytes[untouched] == kPaint) ++untouched;
    std::free(memory);
    return bytes_ - untouched;
  }

 private:
  static constexpr unsigned char kPaint = 0xA5;
  size_t bytes_;
};

struct Nothing : sql::ExprVisitor {
  bool enter(const sql::Expr&) override { return true; }
};

// The deepest text of a shape that parses on this thread.
size_t deepest_accepted(const Shape& shape) {
  return deep_nesting::deepest_accepted(shape.text, 2 * sql::kMaxDepth + 2);
}

// On a 4 MiB stack the limit is kMaxDepth; the deepest tree of each shape takes less
// than kStackPerLevel bytes per level to parse, and at most half of that to render or
// walk, which leaves the rest to the caller's own frames inside a walk.
TEST(SqlStack, EachLevelFitsItsBudget) {
  PaintedStack stack(size_t{4} << 20);
  size_t worst_parse = 0;
  size_t worst_render = 0;
  size_t worst_walk = 0;
  for (const Shape& shape : kShapes) {
    size_t depth = 0;
    stack.run([&] { depth = deepest_accepted(shape); });
    std::string text = shape.text(depth);
    auto parsed = sql::parse(text);
    ASSERT_TRUE(parsed) << shape.name;
    const sql::Query& query = *parsed->statements()[0].query;
    size_t parse = stack.measure([&] { EXPECT_TRUE(sql::parse(text)) << shape.name; });
    size_t render = stack.measure([&] { EXPECT_FALSE(sql::render(query).empty()); });
    size_t walk = stack.measure([&] {
      Nothing nothing;
      sql::walk(query, nothing);
    });
    size_t levels = sql::kMaxDepth;
    worst_parse = std::max(worst_parse, parse / levels);
    worst_render = std::max(worst_render, render / levels);
    worst_walk = std::max(worst_walk, walk / levels);
    EXPECT_LE(parse / levels, sql::kStackPerLevel) << shape.name << " at depth " << depth;
    EXPECT_LE(render / levels, sql::kStackPerLevel / 2) << shape.name;
    EXPECT_LE(walk / levels, sql::kStackPerLevel / 2) << shape.name;
  }
  std::printf("stack per level: parse %zu, render %zu, walk %zu bytes (budget %zu)\n", worst_parse,
              worst_render, worst_walk, sql::kStackPerLevel);
}

// On the smallest stacks Python threads get, deep input is the nesting error and what
// parses renders and walks without running out of stack.
TEST(SqlStack, SmallThreadsGetTheNestingErrorNotACrash) {
  for (size_t stack_bytes : {size_t{128} << 10, size_t{192} << 10, size_t{256} << 10}) {
    run_with_stack(stack_bytes, [&] {
      // Realistic nesting still parses there.
      EXPECT_GT(sql::depth_limit_here(), 100) << stack_bytes;
      for (const Shape& shape : kShapes) {
        auto deep = sql::parse(shape.text(490));
        if (!deep) {
          EXPECT_NE(deep.error().text().find("levels of nesting"), std::string::npos) << deep.error().text();
        }
        size_t depth = deepest_accepted(shape);
        auto parsed = sql::parse(shape.text(depth));
        ASSERT_TRUE(parsed) << shape.name;
        EXPECT_FALSE(sql::render(*parsed->statements()[0].query).empty());
        Nothing nothing;
        sql::walk(*parsed->statements()[0].query, nothing);
      }
    });
  }
}

}  // namespace
