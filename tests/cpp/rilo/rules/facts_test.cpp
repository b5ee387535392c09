/*
 * Tests the facts that rilo's rules read from a parsed query and the sorting of a model's CTEs
 * into import and logical ones. All SQL is parsed through the fixture's `ParsedQuery`.
 * `all_queries` is checked by rendering each query it lists. `root_select`, `star_positions`,
 * `dependency_name` and `dependency_import` each judge the root SELECT or its FROM item.
 * `classify_model` works either from rendered CTEs or, when given the source text, from the
 * written text where `renders_without_doubled_underscore` shows that no call can appear. The tests
 * check that both ways agree, and `model_classification` decides passthrough.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "parsed_query.h"
#include "shared_corpus.h"
#include "rilo/records/model.h"
#include "rilo/rules/model/classification.h"
#include "rilo/rules/model/query_facts.h"
#include "sql/parse.h"
#include "sql/render.h"

namespace {

using rilo::ImportViolation;
using rules_test::ParsedQuery;

// Each listed query is rendered so that the order and choice made by `all_queries` can be compared
// as plain text.
std::vector<std::string> rendered_queries(std::string_view sql) {
  const ParsedQuery parsed{std::string(sql)};
  std::vector<std::string> out;
  for (const sql::Query* query : rilo::all_queries(parsed.root())) {
    out.push_back(sql::render(*query));
  }
  return out;
}

// The root comes first, then each CTE and parenthesised branch in pre-order: a, then b inside a
// with its body SELECT 1, then c and its parenthesised SELECT 3, then the parenthesised SELECT 4
// branch. SELECT 5 (a FROM subquery), SELECT 7 (an IN subquery) and the plain branches SELECT 2
// and SELECT 6 are not listed.
TEST(QueryList, PreOrderThroughCtesSetOperationsAndParenthesesButNotSubqueries) {
  EXPECT_EQ(rendered_queries("WITH a AS (WITH b AS (SELECT 1) SELECT * FROM b), "
                             "c AS (SELECT 2 UNION ALL (SELECT 3)) "
                             "SELECT * FROM a UNION (SELECT 4 FROM (SELECT 5) AS d) "
                             "UNION SELECT 6 WHERE x IN (SELECT 7)"),
            (std::vector<std::string>{
                "WITH a AS (WITH b AS (SELECT 1) SELECT * FROM b), c AS (SELECT 2 UNION ALL "
                "(SELECT 3)) SELECT * FROM a UNION (SELECT 4 FROM (SELECT 5) AS d) UNION "
                "SELECT 6 WHERE x IN (SELECT 7)",
                "WITH b AS (SELECT 1) SELECT * FROM b",
                "SELECT 1",
                "SELECT 2 UNION ALL (SELECT 3)",
                "SELECT 3",
                "SELECT 4 FROM (SELECT 5) AS d",
            }));
}

// A WITH clause still leaves a plain SELECT body. A set operation, a parenthesised query or VALUES
// gives nullptr.
TEST(QueryList, RootSelectOnlyForAPlainSelectBody) {
  EXPECT_NE(rilo::root_select(ParsedQuery("WITH a AS (SELECT 1) SELECT * FROM a").root()),
            nullptr);
  for (const char* sql : {"SELECT 1 UNION SELECT 2", "(SELECT 1)", "VALUES (1)"}) {
    EXPECT_EQ(rilo::root_select(ParsedQuery(sql).root()), nullptr) << sql;
  }
}

TEST(StarPositions, TheStarOfEveryWildcardItemInListOrder) {
  // Positions are line and column of each star. `*` is at column 8 and the star of `t.*` at column
  // 16. The `*` inside `count(*)` is not a wildcard item, so it is not reported.
  const ParsedQuery parsed("SELECT *, a, t.*, count(*)\nFROM t");
  EXPECT_EQ(rilo::star_positions(parsed.root()),
            (std::vector<sql::Position>{{1, 8}, {1, 16}}));
  // A set-operation root has no root SELECT, so no stars are reported even though each branch
  // holds one.
  EXPECT_TRUE(rilo::star_positions(ParsedQuery("SELECT * FROM a UNION SELECT * FROM b").root())
                  .empty());
}

// The name is returned lower-cased only for an unquoted, unqualified function call named __ref or
// __source, even with no arguments. A bare name, a quoted or schema-qualified call, another
// function and a subquery all give nullopt.
TEST(DependencyName, OnlyUnquotedRefAndSourceCallsInAnyCase) {
  struct Case {
    std::string_view sql;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {"SELECT * FROM __ref('x')", "__ref"},
      {"SELECT * FROM __REF('x') AS r", "__ref"},
      {"SELECT * FROM __Source('a_b')", "__source"},
      {"SELECT * FROM __ref()", "__ref"},
      {"SELECT * FROM __ref", std::nullopt},
      {"SELECT * FROM \"__ref\"('x')", std::nullopt},
      {"SELECT * FROM s.__ref('x')", std::nullopt},
      {"SELECT * FROM other('x')", std::nullopt},
      {"SELECT * FROM (SELECT 1) AS d", std::nullopt},
  };
  for (const Case& c : cases) {
    const ParsedQuery parsed{std::string(c.sql)};
    const sql::Select* select = rilo::root_select(parsed.root());
    ASSERT_NE(select, nullptr) << c.sql;
    EXPECT_EQ(rilo::dependency_name(*select->from.front()->relation), c.name) << c.sql;
  }
}

// An import is a single FROM item that is a dependency call, read through a plain projection of
// columns or stars, with aliases, DISTINCT and EXCLUDE allowed. Any expression, parenthesised
// column, filter, grouping, ordering, limit, second FROM item, WITH clause, outer parentheses or
// set operation makes it false.
TEST(ImportShape, NothingButAProjectionOfOneDependency) {
  struct Case {
    std::string_view sql;
    bool import_shape;
  };
  const Case cases[] = {
      {"SELECT * FROM __ref('x')", true},
      {"SELECT o.* FROM __ref('x') AS o", true},
      {"SELECT id, o.name AS customer_name FROM __source('a_b') AS o", true},
      {"SELECT DISTINCT * FROM __ref('x')", true},
      {"SELECT * EXCLUDE (secret) FROM __ref('x')", true},
      {"SELECT *, id FROM __ref('x')", false},
      {"SELECT id + 1 AS id FROM __ref('x')", false},
      {"SELECT (id) FROM __ref('x')", false},
      {"SELECT * FROM __ref('x') WHERE id > 0", false},
      {"SELECT id FROM __ref('x') GROUP BY id", false},
      {"SELECT id FROM __ref('x') GROUP BY ALL", false},
      {"SELECT id FROM __ref('x') HAVING count(*) > 1", false},
      {"SELECT id FROM __ref('x') QUALIFY row_number() OVER () = 1", false},
      {"SELECT * FROM __ref('x') ORDER BY id", false},
      {"SELECT * FROM __ref('x') LIMIT 5", false},
      {"SELECT * FROM __ref('x') JOIN __ref('y') ON TRUE", false},
      {"SELECT * FROM __ref('x'), __ref('y')", false},
      {"SELECT * FROM orders", false},
      {"SELECT * FROM __ref", false},
      {"WITH z AS (SELECT 1) SELECT * FROM __ref('x')", false},
      {"(SELECT * FROM __ref('x'))", false},
      {"SELECT * FROM (SELECT * FROM __ref('x')) AS d", false},
      {"SELECT * FROM __ref('x') UNION ALL SELECT * FROM __ref('y')", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rilo::dependency_import(ParsedQuery(std::string(c.sql)).root()), c.import_shape)
        << c.sql;
  }
}

// `position` is the line and column of the CTE's name.
struct Expected {
  std::string_view name;
  sql::Position position;
  bool import_shape;
  // Empty for a logical CTE.
  std::vector<std::string> calls;
  std::vector<ImportViolation> violations;
};

// A CTE whose expected calls are empty must not be an import. For the others, the calls and
// violations are compared in order.
void expect_ctes(std::string_view sql, const std::vector<rilo::CteClassification>& ctes,
                 const std::vector<Expected>& expected) {
  ASSERT_EQ(ctes.size(), expected.size()) << sql;
  for (size_t i = 0; i < ctes.size(); ++i) {
    SCOPED_TRACE(std::string(sql) + " / CTE " + std::string(expected[i].name));
    EXPECT_EQ(ctes[i].name, expected[i].name);
    EXPECT_EQ(ctes[i].position, expected[i].position);
    EXPECT_EQ(ctes[i].import_shape, expected[i].import_shape);
    const rilo::ImportCte* import = ctes[i].as_import();
    if (expected[i].calls.empty()) {
      EXPECT_EQ(import, nullptr);
      continue;
    }
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->calls, expected[i].calls);
    EXPECT_EQ(import->violations, expected[i].violations);
  }
}

// The same, whether each CTE is rendered or its source may show that it need not be.
void expect_classification(std::string_view sql, const std::vector<Expected>& expected) {
  const ParsedQuery parsed{std::string(sql)};
  // An empty source view forces every CTE to be rendered. The real text lets CTEs be read from the
  // source where that is allowed, and both ways must give the same classification.
  for (const bool with_source : {false, true}) {
    SCOPED_TRACE(with_source ? "from the source" : "rendered");
    const std::vector<rilo::CteClassification> ctes =
        rilo::classify_model(parsed.root(), with_source ? parsed.text() : std::string_view());
    expect_ctes(sql, ctes, expected);
  }
}

TEST(CteClassification, ViolationsInDetectionOrder) {
  expect_classification(
      "WITH logic AS (SELECT 1 AS id),\n"
      "  late AS (SELECT * FROM __ref('a') WHERE id IN (SELECT id FROM __ref('b')))\n"
      "SELECT * FROM late",
      {{"logic", {1, 6}, false, {}, {}},
       {"late",
        {2, 3},
        false,
        {"__ref('a')", "__ref('b')"},
        {ImportViolation::MultipleDependencies, ImportViolation::AfterLogicalCtes,
         ImportViolation::TransformationLogic}}});
}

// The expected call is the same in both modes. The written text contains "__", so the source
// cannot stand in for the rendering here.
TEST(CteClassification, CallsComeFromTheRenderedCte) {
  // The raw text has spaces inside the call; the standard rendering has none.
  expect_classification("WITH src AS (SELECT * FROM __REF ( 'X' )) SELECT * FROM src",
                        {{"src", {1, 6}, true, {"__ref('x')"}, {}}});
}

// The text passes only when it has no backslash and every '_' sits between two ASCII letters or
// digits. An empty text passes, and a lone "_" fails.
TEST(CteClassification, SourceShowsWhenARenderingCannotHoldACall) {
  struct Case {
    std::string_view source;
    bool without_doubled_underscore;
  };
  const Case cases[] = {
      {"SELECT order_id, a_1_b FROM t", true},
      {"", true},
      {"SELECT a__b FROM t", false},          // "__" as written
      {"SELECT _a FROM t", false},            // a name that starts with '_'
      {"SELECT a_ FROM t", false},            // or ends with it
      {"SELECT '_' FROM t", false},           // beside a quote
      {"SELECT \"a_\" FROM t", false},
      // Two tokens, the second starting with '_': no token ends with '_' before a letter
      // or digit, so nothing can meet it.
      {"SELECT 0x1F_g FROM t", true},
      {"SELECT a FROM t WHERE b = 'x\\y'", false},  // any backslash
      {"SELECT \xc3\xa9_a FROM t", false},  // beside a byte that is no ASCII letter
      {"SELECT $_a FROM t", false},
      {"_", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rilo::renders_without_doubled_underscore(c.source), c.without_doubled_underscore)
        << c.source;
  }
  // Every place in texts long enough to be judged sixteen bytes at a time.
  for (size_t length = 1; length <= 50; ++length) {
    // For example, at length 3, "q_q" passes, while "_qq" and "qq_" fail because the underscore
    // lacks a letter or digit on one side.
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'q');
      text[at] = '_';
      const bool inner = at > 0 && at + 1 < length;
      EXPECT_EQ(rilo::renders_without_doubled_underscore(text), inner) << text;
      // A backslash anywhere makes the text fail.
      text[at] = '\\';
      EXPECT_FALSE(rilo::renders_without_doubled_underscore(text)) << text;
      if (!inner) continue;
      // The neighbours sit on the edges of the ASCII letter ranges ('@' '[' '`' '{'), along with
      // the first non-ASCII byte, a space and a second underscore. Only '9' and 'Z' keep the text
      // passing.
      for (const char beside : {' ', '_', '\x80', '9', 'Z', '@', '[', '`', '{'}) {
        text[at] = '_';
        // Even positions change the right neighbour and odd positions the left one, so both sides
        // are covered across the loop.
        text[at + (at % 2 == 0 ? 1 : -1)] = beside;
        const bool letter_or_digit = beside == '9' || beside == 'Z';
        EXPECT_EQ(rilo::renders_without_doubled_underscore(text), letter_or_digit) << text;
        // The neighbour is put back to 'q' so the next case starts from the plain text.
        text[at + (at % 2 == 0 ? 1 : -1)] = 'q';
      }
    }
  }
}

TEST(CteClassification, CtesWhoseSourceCannotTellAreRendered) {
  // Names and strings with '_' at their edges, and a backslash (read with backslash
  // escapes, as the standard reading fails on 'It\'s').
  expect_classification(
      "WITH _a AS (SELECT 1 AS x_), b_ AS (SELECT '_' AS c) SELECT * FROM _a, b_",
      {{"_a", {1, 6}, false, {}, {}}, {"b_", {1, 30}, false, {}, {}}});
  expect_classification(
      "WITH a AS (SELECT \"_\\_ref('x')\" AS c, 'It\\'s' AS d), "
      "b AS (SELECT * FROM __ref('y')) SELECT * FROM a",
      {{"a", {1, 6}, false, {}, {}},
       {"b", {1, 54}, true, {"__ref('y')"}, {ImportViolation::AfterLogicalCtes}}});
}

// For every corpus query with a WITH clause, classifying by source and by rendering must agree on
// import-ness, calls and violations. Whenever the written CTE passes the underscore check, its
// rendering must indeed hold no "__". Both paths must be taken more than 100 times.
TEST(CteClassification, SourceAndRenderingAgreeOnEveryCorpusQuery) {
  REQUIRE_CORPUS(RILO_CORPUS_DIR);
  size_t from_source = 0;
  size_t rendered = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RILO_CORPUS_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto parsed = sql::parse(text);
    // Corpus files that do not parse are skipped rather than failed.
    if (!parsed) continue;
    for (const sql::Statement& statement : parsed->statements()) {
      if (statement.query == nullptr || statement.query->with == nullptr) continue;
      const sql::Query& root = *statement.query;
      const auto by_rendering = rilo::classify_model(root);
      const auto by_source = rilo::classify_model(root, text);
      ASSERT_EQ(by_source.size(), by_rendering.size());
      for (size_t i = 0; i < by_source.size(); ++i) {
        SCOPED_TRACE(entry.path().string() + " / CTE " + std::string(by_source[i].name));
        const rilo::ImportCte* import = by_source[i].as_import();
        const rilo::ImportCte* expected = by_rendering[i].as_import();
        ASSERT_EQ(import == nullptr, expected == nullptr);
        if (import != nullptr) {
          EXPECT_EQ(import->calls, expected->calls);
          EXPECT_EQ(import->violations, expected->violations);
        }
        // An empty text means the CTE's source could not be found, and the rendered path counts
        // instead.
        const std::string_view written = rilo::cte_source(root, i, text);
        if (!written.empty() && rilo::renders_without_doubled_underscore(written)) {
          ++from_source;
          EXPECT_EQ(sql::render(*root.with->ctes[i]->query).find("__"), std::string::npos);
        } else {
          ++rendered;
        }
      }
    }
  }
  // Both ways are taken, many times.
  EXPECT_GT(from_source, 100u);
  EXPECT_GT(rendered, 100u);
}

// Only top-level CTEs are classified, so `inner_cte` inside `Quoted` is not listed. The quoted
// name appears without its quotes. A query with no WITH clause yields no CTEs at all.
TEST(CteClassification, ImportAfterLogicalAndOnlyTopLevelCtes) {
  expect_classification(
      "WITH \"Quoted\" AS (WITH inner_cte AS (SELECT 1) SELECT * FROM inner_cte),\n"
      "imp AS (SELECT * FROM __source('s')),\n"
      "two AS (SELECT a.id FROM __ref('x') AS a JOIN __ref('y') AS b ON a.id = b.id)\n"
      "SELECT * FROM imp",
      {{"Quoted", {1, 6}, false, {}, {}},
       {"imp", {2, 1}, true, {"__source('s')"}, {ImportViolation::AfterLogicalCtes}},
       {"two",
        {3, 1},
        false,
        {"__ref('x')", "__ref('y')"},
        {ImportViolation::MultipleDependencies, ImportViolation::AfterLogicalCtes,
         ImportViolation::TransformationLogic}}});
  expect_classification("SELECT * FROM __ref('x')", {});
}

// Passthrough needs exactly one model reference and exactly one call in the raw text. The import
// CTE must carry no logic. The root must read it once, by its name written unquoted and in the
// same case, with only a projection, ORDER BY and LIMIT allowed. Any other CTE or a missing WITH
// clause gives false.
TEST(Passthrough, OneReferenceOneImportAndAPlainRead) {
  struct Case {
    std::string_view sql;
    size_t references;
    bool passthrough;
  };
  const Case cases[] = {
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src", 1, true},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src WHERE id > 0", 1, false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT id, s.name AS n FROM src AS s", 1,
       true},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src ORDER BY id LIMIT 3", 1,
       true},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT id + 1 AS id FROM src", 1, false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src", 2, false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src", 0, false},
      // The raw text must hold exactly one call.
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT '__ref(x)' AS c FROM src", 1, false},
      {"WITH src AS (SELECT * FROM __ref('orders') WHERE id > 0) SELECT * FROM src", 1, false},
      {"WITH src AS (SELECT * FROM __ref('orders')), b AS (SELECT * FROM src) "
       "SELECT * FROM b",
       1, false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM \"src\"", 1, false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM SRC", 1, false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src JOIN src AS b ON TRUE", 1,
       false},
      {"WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src GROUP BY ALL", 1, false},
      {"SELECT * FROM __ref('orders')", 1, false},
  };
  for (const Case& c : cases) {
    rilo::Model model;
    model.query_sql = std::string(c.sql);
    // One reference is copied `c.references` times, so only the count varies between cases.
    model.references.assign(c.references, rilo::Reference{"ref", "orders", std::nullopt});
    const ParsedQuery parsed{model.query_sql};
    EXPECT_EQ(rilo::model_classification(model, parsed.root()).passthrough, c.passthrough)
        << c.sql << " with " << c.references << " references";
  }
}

}  // namespace
