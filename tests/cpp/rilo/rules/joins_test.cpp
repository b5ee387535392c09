#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

using rules_test::catalogue_fault;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

const std::vector<std::string> kJoinCodes = {"ZEMTJ001", "ZEMTJ002", "ZEMTJ101"};

Seen comma(uint64_t line, uint64_t column) { return catalogue_fault("ZEMTJ001", line, column); }
Seen cross(uint64_t line, uint64_t column) { return catalogue_fault("ZEMTJ002", line, column); }
Seen key(uint64_t line, uint64_t column) { return catalogue_fault("ZEMTJ101", line, column); }

TEST(Joins, EachSelectReportsAtItsSelectKeyword) {
  struct Case {
    std::string_view sql;
    std::vector<Seen> faults;
  };
  const Case cases[] = {
      {"SELECT * FROM a JOIN b ON a.id = b.id", {}},
      {"SELECT * FROM a JOIN b USING (id)", {}},
      {"SELECT * FROM a NATURAL JOIN b", {}},
      {"SELECT * FROM a JOIN b ON 1 = 2", {}},
      {"SELECT * FROM a CROSS APPLY f(a.id) AS b", {}},
      {"SELECT * FROM a JOIN b ON TRUE", {key(1, 1)}},
      {"SELECT * FROM a JOIN b ON 1 = 1", {key(1, 1)}},
      {"SELECT * FROM a LEFT JOIN b", {key(1, 1)}},
      {"SELECT * FROM a, b", {comma(1, 1)}},
      {"SELECT * FROM a, b, c", {comma(1, 1)}},
      {"SELECT * FROM a CROSS JOIN b", {cross(1, 1)}},
      // Both joins of one SELECT, in join order, at the SELECT.
      {"SELECT * FROM a JOIN b JOIN c ON TRUE", {key(1, 1), key(1, 1)}},
      {"SELECT * FROM a CROSS JOIN b JOIN c", {cross(1, 1), key(1, 1)}},
      {"SELECT * FROM a JOIN c CROSS JOIN b", {key(1, 1), cross(1, 1)}},
      // The comma join first, then the joins of each FROM item in order.
      {"SELECT * FROM a JOIN b, c CROSS JOIN d", {comma(1, 1), key(1, 1), cross(1, 1)}},
      // Per SELECT of the query list, in its order: the root first, then the CTEs.
      {"WITH x AS (\n  SELECT * FROM a, b\n),\ny AS (SELECT * FROM x CROSS JOIN c)\n"
       "SELECT * FROM y JOIN x",
       {key(5, 1), comma(2, 3), cross(4, 7)}},
      {"(SELECT * FROM a, b) UNION ALL (SELECT * FROM c JOIN d ON TRUE)",
       {comma(1, 2), key(1, 33)}},
      // A plain branch of a set operation is not a query of the list; a parenthesised
      // one is.
      {"SELECT * FROM a, b UNION ALL SELECT * FROM c CROSS JOIN d", {}},
      // Subqueries in FROM and in expressions are not part of the query list.
      {"SELECT * FROM (SELECT * FROM a, b) AS d WHERE EXISTS (SELECT 1 FROM c CROSS JOIN e)", {}},
      // Positions count code points.
      {"SELECT 'é' AS e UNION ALL (SELECT 'ü' AS u FROM c JOIN d)", {key(1, 28)}},
      {"SELECT 1 UNION ALL (\n\tSELECT * FROM c JOIN d)", {key(2, 2)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faults_of(model_with_sql(std::string(c.sql)), kJoinCodes), c.faults) << c.sql;
  }
}

TEST(Joins, OnlyTheSelectedCodesReport) {
  const std::string sql = "SELECT * FROM a, b CROSS JOIN c JOIN d";
  struct Case {
    std::vector<std::string> codes;
    std::vector<Seen> faults;
  };
  const Case cases[] = {
      {{"ZEMTJ001"}, {comma(1, 1)}},
      {{"ZEMTJ002"}, {cross(1, 1)}},
      {{"ZEMTJ101"}, {key(1, 1)}},
      {{"ZEMTJ002", "ZEMTJ101"}, {cross(1, 1), key(1, 1)}},
      {{"ZEMTS002"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faults_of(model_with_sql(sql), c.codes), c.faults) << ::testing::PrintToString(c.codes);
  }
}

TEST(Joins, FaultsCarryTheCatalogueRemediation) {
  const auto faults = rules_test::evaluate(
      model_with_sql("SELECT * FROM a, b CROSS JOIN c JOIN d"), kJoinCodes);
  ASSERT_TRUE(faults.has_value()) << faults.error();
  ASSERT_EQ(faults->size(), 3u);
  for (const rilo::Fault& fault : *faults) {
    EXPECT_EQ(fault.path, rules_test::kModelPath);
    EXPECT_EQ(fault.remediation, rules_test::catalogue_rule(fault.code).remediation);
  }
}

}  // namespace
