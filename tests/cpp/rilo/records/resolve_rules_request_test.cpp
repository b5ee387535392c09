/*
 * Checks that read_resolve_rules_request reads a request holding exactly version, config and
 * custom_rules, and rejects anything else with the reader's exact error text. One test reads a
 * complete request and checks each parsed field. A parameterized suite feeds malformed texts and
 * compares the whole error message, position included.
 */
#include <gtest/gtest.h>

#include <string>

#include "rilo/records/request_reader.h"

namespace rilo {
namespace {

TEST(ReadResolveRulesRequest, ReadsAllThreeKeys) {
  auto request = read_resolve_rules_request(
      R"({"version":1,"config":{"select":["ZEMT"],"ignore":["ZEMTS001"]},"custom_rules":[)"
      R"({"code":"XZEMTC001","family":"custom","slug":"s","message":"m","remediation":"r",)"
      R"("implementation_fingerprint":"f","enabled_by_default":true}]})");
  // Streaming the error text means a failed read shows the reader's message, not just a false
  // result.
  ASSERT_TRUE(request) << request.error().text();
  EXPECT_EQ(request->version, 1u);
  EXPECT_EQ(request->config.select, std::vector<std::string>{"ZEMT"});
  EXPECT_EQ(request->config.ignore, std::vector<std::string>{"ZEMTS001"});
  ASSERT_EQ(request->custom_rules.size(), 1u);
  EXPECT_TRUE(request->custom_rules[0].enabled_by_default);
}

// One rejected input. name becomes the test's suffix through the naming lambda at the end of the
// instantiation, and error must equal the reader's text character for character.
struct Rejected {
  const char* name;
  std::string text;
  std::string error;
};

class RejectedResolveRulesRequest : public testing::TestWithParam<Rejected> {};

TEST_P(RejectedResolveRulesRequest, FailsWithTheReaderError) {
  auto request = read_resolve_rules_request(GetParam().text);
  ASSERT_FALSE(request);
  // A missing-field error points at the object's closing brace. In "{}" that is column 2, and in
  // the config-less request it is column 31.
  EXPECT_EQ(request.error().text(), GetParam().error);
}

// Unlike the evaluate request, nothing here has a default.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedResolveRulesRequest,
    testing::Values(
        Rejected{"empty_object", "{}", "missing field `version` at line 1 column 2"},
        Rejected{"without_config", R"({"version":1,"custom_rules":[]})",
                 "missing field `config` at line 1 column 31"},
        Rejected{"without_custom_rules", R"({"version":1,"config":{}})",
                 "missing field `custom_rules` at line 1 column 25"},
        Rejected{"evaluate_only_key", R"({"version":1,"config":{},"custom_rules":[],"models":[]})",
                 "unknown field `models`, expected one of `version`, `config`, `custom_rules` "
                 "at line 1 column 44"},
        Rejected{"custom_rules_null", R"({"version":1,"config":{},"custom_rules":null})",
                 "invalid type: null, expected an array at line 1 column 41"},
        Rejected{"trailing_text", R"({"version":1,"config":{},"custom_rules":[]}x)",
                 "trailing characters at line 1 column 44"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace rilo
