#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

// All three codes are selected together so that first-match precedence between the patterns shows
// in the results.
const std::vector<std::string> kNameCodes = {"ZEMTN001", "ZEMTN002", "ZEMTN003"};

// The SQL is a fixed SELECT 1, so only the column list differs between models.
rilo::Model model_with_columns(const std::vector<rilo::Column>& columns) {
  rilo::Model model = model_with_sql("SELECT 1");
  model.columns = columns;
  return model;
}

TEST(ColumnNames, NameAgainstType) {
  struct Case {
    std::string_view name;
    std::string_view type;
    std::string_view code;  // empty: nothing reported
    std::string_view message;
  };
  const Case cases[] = {
      {"is_active", "BOOLEAN", "", ""},
      {"is_active", "boolean", "", ""},
      {"has_orders", "Boolean", "", ""},
      {"is_active", "VARCHAR", "ZEMTN001", "column \"is_active\" implies BOOLEAN but is typed VARCHAR"},
      {"is_active", "bool", "ZEMTN001", "column \"is_active\" implies BOOLEAN but is typed BOOL"},
      {"can_edit", "BOOLEAN NOT NULL", "ZEMTN001",
       "column \"can_edit\" implies BOOLEAN but is typed BOOLEAN NOT NULL"},
      {"has_", "int", "ZEMTN001", "column \"has_\" implies BOOLEAN but is typed INT"},
      {"is_", "", "ZEMTN001", "column \"is_\" implies BOOLEAN but is typed "},
      // Prefixes are case-sensitive and must be whole words.
      {"IS_ACTIVE", "VARCHAR", "", ""},
      {"Is_active", "VARCHAR", "", ""},
      {"island", "VARCHAR", "", ""},
      {"hash", "VARCHAR", "", ""},
      {"created_at", "TIMESTAMP", "", ""},
      {"created_at", "timestamp_ntz", "", ""},
      {"loaded_ts", "TIMESTAMP WITH TIME ZONE", "", ""},
      {"event_timestamp", "TIMESTAMPTZ", "", ""},
      {"updated_ts", "DATETIME", "ZEMTN002",
       "column \"updated_ts\" implies a timestamp but is typed DATETIME"},
      {"created_at", "date", "ZEMTN002",
       "column \"created_at\" implies a timestamp but is typed DATE"},
      {"_timestamp", "text", "ZEMTN002",
       "column \"_timestamp\" implies a timestamp but is typed TEXT"},
      {"_at", "text", "ZEMTN002", "column \"_at\" implies a timestamp but is typed TEXT"},
      {"created_AT", "text", "", ""},
      {"order_date", "DATE", "", ""},
      {"order_date", "date", "", ""},
      {"order_date", "TIMESTAMP", "ZEMTN003",
       "column \"order_date\" implies DATE but is typed TIMESTAMP"},
      {"_date", "DATE32", "ZEMTN003", "column \"_date\" implies DATE but is typed DATE32"},
      {"order_dates", "int", "", ""},
      // The first pattern that matches decides: an is_ name is judged as a boolean only.
      {"is_created_at", "TIMESTAMP", "ZEMTN001",
       "column \"is_created_at\" implies BOOLEAN but is typed TIMESTAMP"},
      {"is_closed_date", "BOOLEAN", "", ""},
      {"snapshot_at_date", "DATE", "", ""},
      // Two characters or fewer promise nothing.
      {"at", "int", "", ""},
      {"ts", "int", "", ""},
      // Quoted form of the name; the type as it is, upper-cased in ASCII only.
      {"is_\"x\"\n", "varchar(ß)", "ZEMTN001",
       "column \"is_\\\"x\\\"\\n\" implies BOOLEAN but is typed VARCHAR(ß)"},
  };
  for (const Case& c : cases) {
    const rilo::Model model =
        model_with_columns({rilo::Column{std::string(c.name), std::string(c.type), {}, 0}});
    // Messages upper-case the declared type in ASCII: "bool" is reported as BOOL and "date" as
    // DATE.
    const std::vector<Seen> expected =
        c.code.empty() ? std::vector<Seen>{}
                       : std::vector<Seen>{{std::string(c.code), 1, 1, std::string(c.message)}};
    // Streaming the name and type identifies which table row failed.
    EXPECT_EQ(faults_of(model, kNameCodes), expected) << c.name << " " << c.type;
  }
}

// Faults follow column order, id matches no pattern and is skipped, and a repeated column is
// reported once for each occurrence.
TEST(ColumnNames, PerColumnInDeclarationOrder) {
  const rilo::Model model = model_with_columns({
      {"order_date", "TIMESTAMP", {}, 0},
      {"id", "BIGINT", {}, 0},
      {"is_open", "INT", {}, 0},
      {"closed_at", "DATE", {}, 0},
      {"is_open", "INT", {}, 0},
  });
  EXPECT_EQ(faults_of(model, kNameCodes),
            (std::vector<Seen>{
                {"ZEMTN003", 1, 1, "column \"order_date\" implies DATE but is typed TIMESTAMP"},
                {"ZEMTN001", 1, 1, "column \"is_open\" implies BOOLEAN but is typed INT"},
                {"ZEMTN002", 1, 1, "column \"closed_at\" implies a timestamp but is typed DATE"},
                {"ZEMTN001", 1, 1, "column \"is_open\" implies BOOLEAN but is typed INT"},
            }));
}

TEST(ColumnNames, AnUnselectedCodeLeavesItsColumnsUnjudged) {
  // is_created_at matches the boolean pattern; without ZEMTN001 it is not judged as a
  // timestamp instead.
  const rilo::Model model = model_with_columns({
      {"is_created_at", "VARCHAR", {}, 0},
      {"updated_at", "VARCHAR", {}, 0},
      {"order_date", "VARCHAR", {}, 0},
  });
  // Only the timestamp pattern's column is reported. The is_ and _date columns go unjudged because
  // their codes are not selected.
  EXPECT_EQ(faults_of(model, {"ZEMTN002"}),
            (std::vector<Seen>{{"ZEMTN002", 1, 1,
                                "column \"updated_at\" implies a timestamp but is typed VARCHAR"}}));
  // The full evaluate result is used here because the remediation text must match the catalogue
  // entry for ZEMTN003.
  const auto faults = rules_test::evaluate(model, {"ZEMTN003"});
  ASSERT_TRUE(faults.has_value());
  ASSERT_EQ(faults->size(), 1u);
  EXPECT_EQ(faults->front().remediation, rules_test::catalogue_rule("ZEMTN003").remediation);
}

}  // namespace
