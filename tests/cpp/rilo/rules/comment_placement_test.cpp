/*
 * Checks ZEMTS000, which reports every line containing a SQL comment marker. The one exception is
 * the first non-blank line after a CTE opening of the form `name AS (`, written on a single line
 * with an unquoted name. The check is textual, line by line: markers inside strings, trailing
 * comments and continuation lines of a block comment all count. Openings split across lines,
 * quoted names, MATERIALIZED and derived tables do not earn the exemption.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

// Every fault carries this single message, at column 1 of its line.
constexpr std::string_view kMessage =
    "standalone SQL comments belong only on the first inner line of a CTE";

struct Case {
  std::string_view name;
  std::string_view sql;
  // An empty list means nothing is reported; otherwise the lines appear in ascending order.
  std::vector<uint64_t> lines;  // lines reported, in order
};

TEST(CommentPlacement, OnlyTheFirstLineInsideACteOpeningHoldsAComment) {
  const Case cases[] = {
      {"first inner line", "WITH orders AS (\n  -- open orders only\n  SELECT 1 AS id\n)\n"
                           "SELECT * FROM orders", {}},
      {"block comment", "WITH orders AS (\n  /* open orders */\n  SELECT 1 AS id\n)\n"
                        "SELECT * FROM orders", {}},
      {"blank lines before it", "WITH orders AS (\n\n   \n\t-- note\nSELECT 1 AS id)\n"
                                "SELECT * FROM orders", {}},
      {"second comment line", "WITH orders AS (\n-- one\n-- two\nSELECT 1 AS id)\n"
                              "SELECT * FROM orders", {3}},
      {"one comment per CTE", "WITH a_1 AS (\n-- a\nSELECT 1 AS id\n), b_2 AS (\n-- b\n"
                              "SELECT * FROM a_1\n)\nSELECT * FROM b_2", {}},
      {"lower case, no space", "with orders as(\n-- a\nselect 1 as id)\nselect * from orders",
       {}},
      {"first line of the model", "-- header\nWITH orders AS (SELECT 1 AS id)\n"
                                  "SELECT * FROM orders", {1}},
      {"below code inside the CTE", "WITH orders AS (\nSELECT 1 AS id\n-- late\n)\n"
                                    "SELECT * FROM orders", {3}},
      {"trailing comment", "WITH orders AS (SELECT 1 AS id)\nSELECT id -- note\nFROM orders",
       {2}},
      {"marker inside a string", "WITH orders AS (SELECT '--' AS id)\nSELECT * FROM orders", {1}},
      {"block marker inside a string", "WITH orders AS (SELECT '/*' AS id)\nSELECT * FROM orders",
       {1}},
      // The opening line with its own comment no longer ends in `(`.
      {"comment after the opening", "WITH orders AS ( -- a\n-- b\nSELECT 1 AS id)\n"
                                    "SELECT * FROM orders", {1, 2}},
      {"parenthesis on its own line", "WITH x AS\n(\n-- c\nSELECT 1 AS id)\nSELECT * FROM x", {3}},
      {"AS on its own line", "WITH x\nAS (\n-- c\nSELECT 1 AS id)\nSELECT * FROM x", {3}},
      {"quoted CTE name", "WITH \"orders\" AS (\n-- c\nSELECT 1 AS id)\nSELECT * FROM \"orders\"",
       {2}},
      {"MATERIALIZED", "WITH orders AS MATERIALIZED (\n-- c\nSELECT 1 AS id)\n"
                       "SELECT * FROM orders", {2}},
      {"derived table", "WITH orders AS (SELECT * FROM (\n-- c\nSELECT 1 AS id) AS d)\n"
                        "SELECT * FROM orders", {2}},
      // Lines after the first of a block comment are code lines; the test is textual.
      {"block comment lines", "WITH orders AS (\n/* first\n   second -- x */\nSELECT 1 AS id)\n"
                              "SELECT * FROM orders", {3}},
      {"last line, no terminator", "WITH orders AS (SELECT 1 AS id)\nSELECT * FROM orders\n-- end",
       {3}},
      {"CRLF", "WITH orders AS (\r\n-- c\r\nSELECT 1 AS id\r\n)\r\nSELECT * FROM orders -- x\r\n",
       {5}},
  };
  for (const Case& c : cases) {
    std::vector<Seen> expected;
    // Each listed line becomes one expected fault at column 1, so a case states only line numbers.
    for (const uint64_t line : c.lines) expected.push_back({"ZEMTS000", line, 1, std::string(kMessage)});
    // The case name is streamed so a mismatch names the failing snippet.
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), {"ZEMTS000"}), expected) << c.name;
  }
}

}  // namespace
