/*
 * Tests read_evaluate_request, which parses one evaluate-request document into typed records.
 * Accepted inputs check the defaults for absent keys, every model field, the two column-type
 * spellings, null versus absence, SQL test and custom rule details, and config. A parameterised
 * table then fixes the exact error text, line and column included, for each rejected input.
 * sql_test and custom_rule build minimal records that carry every required key, with caller text
 * spliced in before the closing brace.
 */
#include "rilo/records/request_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/writer.h"

namespace rilo {
namespace {

// A SQL test fact with every required key but `mode` and `tested_resources`.
std::string sql_test(std::string_view rest = R"(,"mode":"model","tested_resources":[])") {
  // The fixed prefix is 195 characters, and the expected columns of the rejection cases built from
  // sql_test count through it, so changing it shifts those columns.
  return std::string(
             R"({"source_path":"tests/unit/a.sql","ownership_root":"tests/unit","block_index":0,)"
             R"("name":"t","expected_model_names":[],"assertion_names":[],)"
             R"("assertion_target_model_names":[],"target_model_names":[])") +
         std::string(rest) + "}";
}

// The six keys given are enough for a valid rule; extra, when given, must start with a comma.
std::string custom_rule(std::string_view extra = "") {
  return std::string(R"({"code":"XZEMTC001","family":"C","slug":"s","message":"m",)"
                     R"("remediation":"r","implementation_fingerprint":"f")") +
         std::string(extra) + "}";
}

// Whitespace around the object is allowed, and every absent key takes its default: version 1,
// project_dir ".", four layout levels, scope index schema 2 and caching on.
TEST(ReadEvaluateRequest, EmptyObjectIsTheDefaultRequest) {
  auto request = read_evaluate_request(" {} \n");
  ASSERT_TRUE(request) << request.error().text();
  EXPECT_EQ(request->version, 1u);
  EXPECT_EQ(request->project_dir, ".");
  EXPECT_TRUE(request->models.empty());
  EXPECT_TRUE(request->sql_tests.empty());
  EXPECT_TRUE(request->custom_rules.empty());
  EXPECT_FALSE(request->custom_host);
  EXPECT_FALSE(request->project_fingerprint);
  EXPECT_TRUE(request->config.select.empty());
  EXPECT_TRUE(request->config.cache.enabled);
  EXPECT_EQ(request->config.layout.levels.size(), 4u);
  EXPECT_EQ(request->scope_index.schema_version, 2u);
  EXPECT_TRUE(request->scope_index.declarations.empty());
  EXPECT_FALSE(request->scope_index.complete);
  EXPECT_FALSE(request->scope_index.completeness.discovery);
}

// An empty model object reads as Model{}, and a model with only a name keeps every other field at
// its default.
TEST(ReadEvaluateRequest, EmptyModelHasEmptyTexts) {
  auto request = read_evaluate_request(R"({"models":[{},{"name":"b"}]})");
  ASSERT_TRUE(request) << request.error().text();
  ASSERT_EQ(request->models.size(), 2u);
  EXPECT_EQ(request->models[0], Model{});
  EXPECT_EQ(request->models[1].name, "b");
}

// Uses every model key once, including a repeated key inside config, an optional ref_package both
// left out and given, and a member without a value.
TEST(ReadEvaluateRequest, ReadsEveryModelField) {
  auto request = read_evaluate_request(R"({"models":[{
    "name":"sales__mart__orders","relative_path":"models/sales/mart/orders.sql",
    "query_sql":"select 1\nfrom \"t\"","authored_sql":"select 1",
    "config":{"b":1,"a":[true,null],"b":2},
    "references":[{"ref_kind":"ref","ref_name":"x"},
                  {"ref_kind":"source","ref_name":"y","ref_package":"p"}],
    "columns":[{"name":"id","type":"int","nullable":false,"audit_count":3}],
    "enum_columns":["status"],
    "enum_declarations":[{"name":"status","members":[{"name":"open","value":1},{"name":"x"}],
                          "value_type":"int"}],
    "constant_declarations":[{"name":"k","value":{"z":1.5}}],
    "declared_audit_count":4294967295,"targeting_test_count":7}]})");
  ASSERT_TRUE(request) << request.error().text();
  const Model& model = request->models.at(0);
  EXPECT_EQ(model.query_sql, "select 1\nfrom \"t\"");
  // Untyped objects: ordered by key, the last repeated key wins.
  EXPECT_EQ(json::to_json(json::Value(model.config)), R"({"a":[true,null],"b":2})");
  ASSERT_EQ(model.references.size(), 2u);
  // An absent ref_package reads as an empty optional, not as an empty string.
  EXPECT_FALSE(model.references[0].ref_package);
  EXPECT_EQ(model.references[1].ref_package, "p");
  EXPECT_EQ(model.columns.at(0), (Column{"id", "int", false, 3}));
  // A non-negative integer member value is stored as an unsigned 64-bit json value, and an absent
  // one as null.
  EXPECT_EQ(model.enum_declarations.at(0).members.at(0).value, json::Value(uint64_t{1}));
  EXPECT_TRUE(model.enum_declarations.at(0).members.at(1).value.is_null());
  EXPECT_EQ(model.enum_declarations.at(0).value_type, "int");
  EXPECT_FALSE(model.enum_declarations.at(0).render_as);
  EXPECT_EQ(json::to_json(model.constant_declarations.at(0).value), R"({"z":1.5})");
  // declared_audit_count takes the largest u32 value; one more is out of range, as
  // version_too_large shows for version.
  EXPECT_EQ(model.declared_audit_count, 4294967295u);
  EXPECT_EQ(model.targeting_test_count, 7u);
}

// Either spelling fills Column::type; giving both in one column is rejected as a duplicate, as
// column_with_both_type_spellings shows.
TEST(ReadEvaluateRequest, ColumnTypeHasTwoSpellings) {
  for (const char* key : {"type", "data_type"}) {
    auto request = read_evaluate_request(std::string(R"({"models":[{"columns":[{")") + key +
                                         R"(":"varchar"}]}]})");
    ASSERT_TRUE(request) << key << ": " << request.error().text();
    EXPECT_EQ(request->models.at(0).columns.at(0).type, "varchar") << key;
  }
}

// For these optional keys an explicit null reads the same as leaving the key out, unlike
// project_dir, whose null is rejected even though the key has a default.
TEST(ReadEvaluateRequest, NullableKeysAcceptNullAndAbsence) {
  auto with_null = read_evaluate_request(
      R"({"custom_host":null,"project_fingerprint":null,)"
      R"("models":[{"columns":[{"nullable":null}]}]})");
  auto absent = read_evaluate_request(R"({"models":[{"columns":[{}]}]})");
  ASSERT_TRUE(with_null) << with_null.error().text();
  ASSERT_TRUE(absent) << absent.error().text();
  EXPECT_FALSE(with_null->custom_host);
  EXPECT_FALSE(with_null->project_fingerprint);
  EXPECT_EQ(with_null->models, absent->models);
}

// With the default tail the fact has mode model and empty tested_resources; the absent parameter
// lists read as empty and case_index as no value.
TEST(ReadEvaluateRequest, SqlTestOptionalListsDefaultToEmpty) {
  auto request = read_evaluate_request(R"({"sql_tests":[)" + sql_test() + "]}");
  ASSERT_TRUE(request) << request.error().text();
  const SqlTestFact& test = request->sql_tests.at(0);
  EXPECT_TRUE(test.parameters.empty());
  EXPECT_TRUE(test.parameter_schema.empty());
  EXPECT_FALSE(test.case_index);
  EXPECT_EQ(test.mode, SqlTestMode::Model);
}

// case_index accepts the full u64 range, a null parameter value stays null, and the mode and kind
// strings map to their enumerators.
TEST(ReadEvaluateRequest, ReadsSqlTestDetails) {
  auto request = read_evaluate_request(
      R"({"sql_tests":[)" +
      sql_test(R"(,"case_index":18446744073709551615,"mode":"table_fn",)"
               R"("parameter_schema":[{"name":"p","type":"int","nullable":true}],)"
               R"("parameters":[{"name":"p","type":"int","value":null}],)"
               R"("tested_resources":[{"kind":"udf","name":"f"}])") +
      "]}");
  ASSERT_TRUE(request) << request.error().text();
  const SqlTestFact& test = request->sql_tests.at(0);
  EXPECT_EQ(test.case_index, UINT64_MAX);
  EXPECT_EQ(test.mode, SqlTestMode::TableFn);
  EXPECT_EQ(test.parameter_schema.at(0), (SqlTestParameterFact{"p", "int", true}));
  EXPECT_TRUE(test.parameters.at(0).value.is_null());
  EXPECT_EQ(test.tested_resources.at(0), (TestedResource{DirectTestResourceKind::Udf, "f"}));
}

// Keys left out of the rule take their defaults, enabled_by_default false and owner empty, while
// custom_host, when present, is read whole, untyped payload included.
TEST(ReadEvaluateRequest, ReadsCustomRulesAndHost) {
  auto request = read_evaluate_request(
      R"({"version":2,"custom_rules":[)" + custom_rule(R"(,"source_line":12,"project_wide":true)") +
      R"(],"custom_host":{"program":"python3","arguments":["-m","host"],"timeout_millis":5000,)"
      R"("runtime_version":"1.0","payload":{"k":[1]}}})");
  ASSERT_TRUE(request) << request.error().text();
  // Only the pipeline judges the version; the reader takes any u32.
  EXPECT_EQ(request->version, 2u);
  const CustomRule& rule = request->custom_rules.at(0);
  EXPECT_EQ(rule.code, "XZEMTC001");
  EXPECT_EQ(rule.source_line, 12u);
  EXPECT_TRUE(rule.project_wide);
  EXPECT_FALSE(rule.enabled_by_default);
  EXPECT_EQ(rule.owner, "");
  ASSERT_TRUE(request->custom_host);
  EXPECT_EQ(request->custom_host->arguments, (std::vector<std::string>{"-m", "host"}));
  EXPECT_EQ(json::to_json(request->custom_host->payload), R"({"k":[1]})");
}

// A cache object given without enabled reads enabled as false, whereas an absent cache leaves it
// true, as the empty-request test shows.
TEST(ReadEvaluateRequest, ReadsConfig) {
  auto request = read_evaluate_request(
      R"({"config":{"select":["ZEMTS"],"cache":{"require_cacheable":true}}})");
  ASSERT_TRUE(request) << request.error().text();
  EXPECT_EQ(request->config.select, (std::vector<std::string>{"ZEMTS"}));
  EXPECT_FALSE(request->config.cache.enabled);
  EXPECT_TRUE(request->config.cache.require_cacheable);
}

// One rejected input; name becomes the test's suffix, so it must be unique and hold only letters,
// digits and underscores.
struct Rejected {
  const char* name;
  std::string text;
  std::string message;  // the reader's error text, position included
};

class RejectedEvaluateRequest : public testing::TestWithParam<Rejected> {};

// Each input must fail, and its error text must match exactly, so rewording a message or moving a
// position breaks the case.
TEST_P(RejectedEvaluateRequest, FailsWithTheReaderError) {
  auto request = read_evaluate_request(GetParam().text);
  ASSERT_FALSE(request) << GetParam().name;
  // Every message ends with " at line L column C", where both numbers count from 1.
  EXPECT_EQ(request.error().text(), GetParam().message);
}

// Positions point at the first character of the offending token. For repeated_request_key the
// second "version" key opens at column 14. A missing field is reported at its object's closing
// brace: for sql_test_without_tested_resources, 14 characters of wrapper, 195 of prefix and 15 of
// tail put that brace at column 225. In nesting_beyond_limit the brackets start at column 27, so
// column 151 is the 125th of the 130.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedEvaluateRequest,
    testing::Values(
        Rejected{"version_negative", R"({"version":-1})",
                 "invalid type: number -1, expected an unsigned 32-bit integer "
                 "at line 1 column 12"},
        Rejected{"version_fraction", R"({"version":1.0})",
                 "invalid type: number 1.0, expected an unsigned 32-bit integer "
                 "at line 1 column 12"},
        Rejected{"version_too_large", R"({"version":4294967296})",
                 "invalid value: integer 4294967296 is out of range, expected an unsigned 32-bit "
                 "integer at line 1 column 12"},
        Rejected{"models_null", R"({"models":null})",
                 "invalid type: null, expected an array at line 1 column 11"},
        Rejected{"project_dir_null_despite_default", R"({"project_dir":null})",
                 "invalid type: null, expected a string at line 1 column 16"},
        Rejected{"unknown_request_key", R"({"modles":[]})",
                 "unknown field `modles`, expected one of `version`, `project_dir`, `config`, "
                 "`models`, `sql_tests`, `sql_scenarios`, `public_enums`, `public_constants`, "
                 "`scope_index`, `custom_rules`, `custom_host`, `project_fingerprint` at line 1 "
                 "column 2"},
        Rejected{"misspelt_model_key", "{\"models\":[\n  {\"name\":\"a\",\"relative_pth\":\"x\"}]}",
                 "unknown field `relative_pth`, expected one of `name`, `relative_path`, "
                 "`query_sql`, `authored_sql`, `config`, `references`, `columns`, `enum_columns`, "
                 "`enum_declarations`, `constant_declarations`, `declared_audit_count`, "
                 "`targeting_test_count` at line 2 column 15"},
        Rejected{"repeated_request_key", R"({"version":1,"version":1})",
                 "duplicate field `version` at line 1 column 14"},
        Rejected{"column_with_both_type_spellings",
                 R"({"models":[{"columns":[{"type":"int","data_type":"int"}]}]})",
                 "duplicate field `data_type` at line 1 column 38"},
        Rejected{"trailing_text", "{} {}", "trailing characters at line 1 column 4"},
        Rejected{"two_values", "{}\n[]", "trailing characters at line 2 column 1"},
        Rejected{"not_an_object", "[]",
                 "invalid type: an array, expected an object at line 1 column 1"},
        Rejected{"empty_text", "", "EOF while parsing a value at line 1 column 1"},
        Rejected{"model_config_not_object", R"({"models":[{"config":[]}]})",
                 "invalid type: an array, expected an object at line 1 column 22"},
        Rejected{"enum_columns_of_numbers", R"({"models":[{"enum_columns":[1]}]})",
                 "invalid type: number 1, expected a string at line 1 column 29"},
        Rejected{"declaration_unknown_key", R"({"public_enums":[{"values":[]}]})",
                 "unknown field `values`, expected one of `name`, `relative_path`, `members`, "
                 "`value`, `value_type`, `render_as` at line 1 column 19"},
        Rejected{"sql_test_without_tested_resources",
                 R"({"sql_tests":[)" + sql_test(R"(,"mode":"model")") + "]}",
                 "missing field `tested_resources` at line 1 column 225"},
        Rejected{"sql_test_unknown_mode",
                 R"({"sql_tests":[)" + sql_test(R"(,"mode":"sql","tested_resources":[])") + "]}",
                 "unknown variant `sql`, expected one of `model`, `macro`, `udf`, `table_fn` at "
                 "line 1 column 218"},
        Rejected{"tested_resource_of_model_kind",
                 R"({"sql_tests":[)" +
                     sql_test(R"(,"mode":"model",)"
                              R"("tested_resources":[{"kind":"model","name":"m"}])") +
                     "]}",
                 "unknown variant `model`, expected one of `macro`, `udf`, `table_fn` at line 1 "
                 "column 254"},
        Rejected{"parameter_value_without_value",
                 R"({"sql_tests":[)" +
                     sql_test(R"(,"mode":"udf","tested_resources":[],)"
                              R"("parameters":[{"name":"p","type":"int"}])") +
                     "]}",
                 "missing field `value` at line 1 column 284"},
        Rejected{"sql_scenario_description_number",
                 R"({"sql_scenarios":[{"source_path":"s","ownership_root":"o","name":"n",)"
                 R"("description":1}]})",
                 "invalid type: number 1, expected a string at line 1 column 84"},
        Rejected{"custom_rule_without_code", R"({"custom_rules":[{"family":"C"}]})",
                 "missing field `code` at line 1 column 31"},
        Rejected{"custom_host_without_payload",
                 R"({"custom_host":{"program":"p","arguments":[],"timeout_millis":1,)"
                 R"("runtime_version":"1"}})",
                 "missing field `payload` at line 1 column 86"},
        Rejected{"config_unknown_key", R"({"config":{"selcet":[]}})",
                 "unknown field `selcet`, expected one of `select`, `ignore`, `thresholds`, "
                 "`threshold_overrides`, `rule_options`, `rule_exceptions`, `rule_ignores`, "
                 "`select_star_allow`, `rule_paths`, `rule_modules`, `domains`, "
                 "`approved_source_tokens`, `retired_source_tokens`, `cte_name_whitelist`, "
                 "`cte_name_denylist`, `sql_tests`, `layout`, `cache` at line 1 column 12"},
        Rejected{"nesting_beyond_limit",
                 R"({"models":[{"config":{"a":)" + std::string(130, '[') + std::string(130, ']') +
                     "}}]}",
                 "recursion limit exceeded at line 1 column 151"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace rilo
