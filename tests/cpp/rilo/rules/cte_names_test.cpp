/*
 * Checks ZEMTS501, which reports CTEs with placeholder names. faults_for_name builds a one-CTE
 * model whose name starts at column 6, after "WITH ". The message quotes the name in lower case.
 * The whitelist is checked first, then the denylist, then the built-in placeholder patterns and
 * the rule for final. Both lists are compared exactly against the lower-cased name, so their
 * entries are never lower-cased themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

// The faults of a model whose one CTE has the given name, written as given.
std::vector<Seen> faults_for_name(std::string_view written, const rilo::RiloConfig& config = {}) {
  // The name is written both in the definition and in the FROM, so a quoted form must stay valid
  // in both places.
  const std::string name(written);
  return faults_of(model_with_sql("WITH " + name + " AS (SELECT 1 AS x) SELECT * FROM " + name),
                   {"ZEMTS501"}, config);
}

// Column 6 is where the CTE name begins after "WITH ".
std::vector<Seen> meaningless(std::string_view quoted_lower_name) {
  return {{"ZEMTS501", 1, 6, "CTE " + std::string(quoted_lower_name) + " has a meaningless name"}};
}

TEST(CteNames, PlaceholderNamesAreReported) {
  struct Case {
    std::string_view written;
    std::string_view reported_as;  // quoted lower-case name; empty when accepted
  };
  const Case cases[] = {
      // Numbered stems.
      {"cte", "\"cte\""}, {"cte1", "\"cte1\""}, {"CTE1", "\"cte1\""}, {"tmp", "\"tmp\""},
      {"temp2", "\"temp2\""}, {"t", "\"t\""}, {"t2", "\"t2\""}, {"tbl", "\"tbl\""},
      {"q", "\"q\""}, {"query10", "\"query10\""}, {"sub", "\"sub\""}, {"subquery3", "\"subquery3\""},
      {"step", "\"step\""}, {"s10", "\"s10\""}, {"\"table\"", "\"table\""},
      // One or two letters with an optional number.
      {"x", "\"x\""}, {"ab", "\"ab\""}, {"x1", "\"x1\""}, {"ab23", "\"ab23\""},
      // Placeholder words.
      {"data", "\"data\""}, {"rows", "\"rows\""}, {"Result", "\"result\""},
      {"results", "\"results\""}, {"tmp_table", "\"tmp_table\""}, {"temp_table", "\"temp_table\""},
      {"scratch", "\"scratch\""}, {"working", "\"working\""},
      // Numbered or repeated final.
      {"final2", "\"final2\""}, {"finalfinal", "\"finalfinal\""},
      // Accepted.
      {"final", ""}, {"Final", ""}, {"FINAL_1", ""}, {"final_cte", ""}, {"finale", ""}, {"final_orders", ""},
      {"orders_base", ""}, {"_base", ""}, {"abc", ""}, {"abc1", ""}, {"orders", ""},
      {"tmp_orders", ""}, {"t_1", ""}, {"steps", ""}, {"stepwise", ""}, {"base", ""},
      {"\"my orders\"", ""},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> expected =
        c.reported_as.empty() ? std::vector<Seen>{} : meaningless(c.reported_as);
    // Streaming the written form identifies the failing row.
    EXPECT_EQ(faults_for_name(c.written), expected) << c.written;
  }
}

TEST(CteNames, WhitelistAndDenylistCompareExactly) {
  rilo::RiloConfig config;
  config.cte_name_whitelist = {"data", "CTE1", "final2"};
  config.cte_name_denylist = {"orders", "Customers", "final_x"};
  struct Case {
    std::string_view written;
    std::string_view reported_as;
  };
  const Case cases[] = {
      {"data", ""},             // whitelisted before the placeholder words
      {"DATA", ""},             // the name is lower-cased before comparing
      {"final2", ""},           // whitelisted before the final rule
      {"cte1", "\"cte1\""},     // a whitelist entry is not lower-cased
      {"orders", "\"orders\""},
      {"ORDERS", "\"orders\""},
      {"customers", ""},        // nor is a denylist entry
      {"final_x", "\"final_x\""},  // denied before the final rule accepts it
      {"results", "\"results\""},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> expected =
        c.reported_as.empty() ? std::vector<Seen>{} : meaningless(c.reported_as);
    EXPECT_EQ(faults_for_name(c.written, config), expected) << c.written;
  }
}

TEST(CteNames, EachTopLevelCteAtItsName) {
  const std::string sql =
      "WITH orders AS (SELECT 1 AS x),\n"
      "  Tmp AS (WITH t1 AS (SELECT 1 AS x) SELECT * FROM t1),\n"
      "  \"x\u00e9\" AS (SELECT 1 AS x),\n"
      "  cte2 AS (SELECT 1 AS x)\n"
      "SELECT * FROM cte2";
  EXPECT_EQ(faults_of(model_with_sql(sql), {"ZEMTS501"}),
            (std::vector<Seen>{
                {"ZEMTS501", 2, 3, "CTE \"tmp\" has a meaningless name"},
                {"ZEMTS501", 4, 3, "CTE \"cte2\" has a meaningless name"},
            }));
}

TEST(CteNames, TheNameIsQuotedInTheMessage) {
  EXPECT_EQ(faults_for_name("\"Tmp\""), meaningless("\"tmp\""));
  rilo::RiloConfig config;
  config.cte_name_denylist = {"a\"b\\c"};
  // The quoted identifier uses a doubled quote, giving the name a"b\c. That matches the denylist
  // entry exactly, and the message escapes the quote and the backslash.
  EXPECT_EQ(faults_for_name("\"a\"\"b\\c\"", config), meaningless("\"a\\\"b\\\\c\""));
}

}  // namespace
