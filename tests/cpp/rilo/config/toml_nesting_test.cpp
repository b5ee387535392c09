#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rilo/config/toml_nesting.h"

namespace {

// The depth of the deepest node of each document: tables and arrays that hold it, with
// a top-level key at depth 1.
TEST(TomlNesting, MeasuresTheDeepestNode) {
  struct Case {
    std::string_view toml;
    size_t depth;
  };
  const Case cases[] = {
      {"a = 1", 1},
      {"a.b.c = 1", 3},
      {"a . b = 1", 2},
      {"[a]\nb = 1", 2},
      {"[a.b]\nc = 1\n[d]\ne = 1", 3},
      {"[ a . b ]", 2},
      {"[[a]]\nb = 1", 3},
      {"[[a.b]]", 3},
      {"a = []\nb = {}", 1},
      {"a = [1, [2, [3]]]", 4},
      {"a = [[1], 2]\nb = 3", 3},
      {"a = {b = {c.d = 1}}", 4},
      {"a = [{b.c = 1}, {d = 2}]", 4},
      {"a = [\n  1, # x.y.z = [[[\n  [2],\n]\n", 3},
      {"\"a.b\".c = 1", 2},
      {"'a.b' = 1", 1},
      {"a = \"x.y.[{\"\nb = 'p.q['", 1},
      {"a = \"x\\\".[\"\nb.c = 1", 2},
      {"a = \"\"\"\n[x.y.z]\nq.r.s = \"\"\"\"\nb = 1", 1},
      {"a = '''\n[x.y.z]\n'''\nb = 1", 1},
      {"# a.b.c = 1\nd = 1 # [e.f.g]", 1},
      {"a = 1.5\nb = 1979-05-27T07:32:00.5\nc = 1e3", 1},
      {"[a]\nb = [{c = [1]}]", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rilo::find_excess_nesting(c.toml, c.depth), std::nullopt) << c.toml;
    EXPECT_NE(rilo::find_excess_nesting(c.toml, c.depth - 1), std::nullopt) << c.toml;
  }
}

TEST(TomlNesting, PointsAtTheConstructThatGoesTooDeep) {
  EXPECT_EQ(rilo::find_excess_nesting("x = 1\na.b.c = 1", 2), 6u);
  EXPECT_EQ(rilo::find_excess_nesting("x = 1\n[a.b]\n", 1), 6u);
  EXPECT_EQ(rilo::find_excess_nesting("x = [[1]]", 1), 5u);
  EXPECT_EQ(rilo::find_excess_nesting("x = { a = 1,  b.c = 1 }", 2), 14u);
}

}  // namespace
