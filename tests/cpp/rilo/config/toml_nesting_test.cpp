/*
 * Tests find_excess_nesting, which scans TOML text and reports the first construct that goes past
 * a nesting limit, giving its kind and byte offset. It enforces two limits: depth counts every
 * table and array around a node, including header and dotted-key tables, while inline_values
 * counts only the brackets and braces within one value. Strings and comments are skipped, so
 * brackets, dots or braces inside them never count.
 */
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
  // Traced: "[[a]]\nb = 1" puts b inside the array a and its last element table, so its depth is
  // 3. In "a = [1, [2, [3]]]" the 3 sits inside three arrays, so its depth is 1 + 3 = 4. "a = []"
  // stays at 1 because an empty array holds no node.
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
      // A header through an array of tables continues in its last element.
      {"[[a]]\n[[a.b]]\nc = 1", 5},
      {"[[a]]\n[a.b]\nc = 1", 4},
      {"[[a.b]]\n[[a.b.c]]\nd = 1", 6},
      {"[[ a ]]\n[ a . b . c ]", 4},
      {"[[a]]\n[\"a\".b]", 3},
      {"[[a]]\n['a'.b]", 3},
      {"[[a]]\n[\"\\u0061\".b]", 3},
      {"[[\"a.b\"]]\n[\"a.b\".c]", 3},
      {"[[x]]\n[a.x]", 2},
      {"[[a.b]]\n[b.c]", 3},
  };
  for (const Case& c : cases) {
    // Each document passes at its listed depth and fails at one less, which pins the measured
    // depth exactly.
    EXPECT_EQ(rilo::find_excess_nesting(c.toml, {.depth = c.depth}), std::nullopt) << c.toml;
    const auto excess = rilo::find_excess_nesting(c.toml, {.depth = c.depth - 1});
    ASSERT_NE(excess, std::nullopt) << c.toml;
    EXPECT_EQ(excess->kind, rilo::NestingKind::Depth) << c.toml;
  }
}

TEST(TomlNesting, PointsAtTheConstructThatGoesTooDeep) {
  const auto offset = [](std::string_view toml, size_t depth) {
    const auto excess = rilo::find_excess_nesting(toml, {.depth = depth});
    return excess ? std::optional(excess->offset) : std::nullopt;
  };
  // Offset 6 is the first byte after "x = 1\n", where the dotted key a.b.c begins; its c is at
  // depth 3.
  EXPECT_EQ(offset("x = 1\na.b.c = 1", 2), 6u);
  EXPECT_EQ(offset("x = 1\n[a.b]\n", 1), 6u);
  // With a limit of 1 the outer array is still the value of x at depth 1. The inner "[" at offset
  // 5 is the first node at depth 2.
  EXPECT_EQ(offset("x = [[1]]", 1), 5u);
  // Offset 14 is the b of b.c. The earlier key a inside the inline table stays within depth 2.
  EXPECT_EQ(offset("x = { a = 1,  b.c = 1 }", 2), 14u);
  // Offset 6 is the second header. It nests inside the last element of a, which puts c-level nodes
  // at depth 5.
  EXPECT_EQ(offset("[[a]]\n[[a.b]]\n", 3), 6u);
}

// Arrays and inline tables count against their own limit within one value, whatever
// depth the value starts at; tables of headers and dotted keys do not.
TEST(TomlNesting, InlineValuesHaveTheirOwnLimit) {
  struct Case {
    std::string_view toml;
    std::optional<size_t> offset;
  };
  // Offsets point at the third opening bracket or brace within the value, for example "[" at 6 in
  // "x = [[[1]]]". Header tables and dotted keys inside an inline table add nothing, so "x =
  // {a.b.c.d = [1]}" counts only two levels.
  const Case cases[] = {
      {"x = [[1]]", std::nullopt},
      {"x = [[[1]]]", 6u},
      {"x = [{a = [1]}]", 10u},
      {"x = {a = {b = {}}}", 14u},
      {"x = [[1], [2], {a = 3}]\ny = [[4]]", std::nullopt},
      {"[a.b.c.d]\ne.f.g = [[1]]", std::nullopt},
      {"x = {a.b.c.d = [1]}", std::nullopt},
      {"x = '[[[['\ny = \"{{{{\"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto excess =
        rilo::find_excess_nesting(c.toml, {.depth = 100, .inline_values = 2});
    EXPECT_EQ(excess ? std::optional(excess->offset) : std::nullopt, c.offset) << c.toml;
    if (excess) {
      EXPECT_EQ(excess->kind, rilo::NestingKind::InlineValues) << c.toml;
    }
  }
}

}  // namespace
