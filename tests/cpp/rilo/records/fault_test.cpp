#include <gtest/gtest.h>

#include <string>

#include "rilo/records/fault.h"
#include "rilo/records/fault_collector.h"
#include "rilo/records/fault_json.h"
#include "rilo/records/fault_makers.h"

namespace rilo {
namespace {

const Fault kFault{"ZEMTS001", "models/a \"b\".sql", 12, 4, "bad\nthing\x01", "fix it: é/ok"};
constexpr std::string_view kFaultJson =
    R"({"code":"ZEMTS001","path":"models/a \"b\".sql","line":12,"column":4,)"
    R"("message":"bad\nthing\u0001","remediation":"fix it: é/ok"})";

TEST(FaultJson, WritesTheSixKeysInOrder) { EXPECT_EQ(fault_to_json(kFault), kFaultJson); }

TEST(FaultJson, ReadsBackWhatItWrites) {
  const std::vector<Fault> faults = {kFault, path_fault("x.sql", "ZEMTL001", "m", "")};
  const std::string text = faults_to_json(faults);
  EXPECT_EQ(text, "[" + std::string(kFaultJson) +
                      R"(,{"code":"ZEMTL001","path":"x.sql","line":1,"column":1,)"
                      R"("message":"m","remediation":""}])");
  auto read = read_faults(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, faults);
}

TEST(FaultJson, SortedOrderIsTheCachedForm) {
  std::string out;
  append_faults_json(out, std::vector<Fault>{kFault}, KeyOrder::Sorted);
  EXPECT_EQ(out, R"([{"code":"ZEMTS001","column":4,"line":12,"message":"bad\nthing\u0001",)"
                 R"("path":"models/a \"b\".sql","remediation":"fix it: é/ok"}])");
  auto read = read_faults(out);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, std::vector<Fault>{kFault});
}

TEST(FaultJson, ReadsFullRangePositions) {
  auto read = read_faults(
      R"([{"code":"c","path":"p","line":18446744073709551615,"column":0,"message":"m",)"
      R"("remediation":"r"}])");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->at(0).line, UINT64_MAX);
  EXPECT_EQ(read->at(0).column, 0u);
}

struct BadFault {
  const char* name;
  std::string text;
  std::string error;
};

class RejectedFault : public testing::TestWithParam<BadFault> {};

TEST_P(RejectedFault, IsAReadError) {
  auto read = read_faults(GetParam().text);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedFault,
    testing::Values(
        BadFault{"missing_remediation",
                 R"([{"code":"c","path":"p","line":1,"column":1,"message":"m"}])",
                 "missing field `remediation` at line 1 column 58"},
        BadFault{"extra_key",
                 R"([{"code":"c","path":"p","line":1,"column":1,"message":"m","remediation":"r",)"
                 R"("severity":"error"}])",
                 "unknown field `severity`, expected one of `code`, `path`, `line`, `column`, "
                 "`message`, `remediation` at line 1 column 77"},
        BadFault{"negative_line",
                 R"([{"code":"c","path":"p","line":-1,"column":1,"message":"m",)"
                 R"("remediation":"r"}])",
                 "invalid type: number -1, expected an unsigned 64-bit integer "
                 "at line 1 column 32"},
        BadFault{"fractional_column",
                 R"([{"code":"c","path":"p","line":1,"column":1.5,"message":"m",)"
                 R"("remediation":"r"}])",
                 "invalid type: number 1.5, expected an unsigned 64-bit integer "
                 "at line 1 column 43"},
        BadFault{"null_message",
                 R"([{"code":"c","path":"p","line":1,"column":1,"message":null,)"
                 R"("remediation":"r"}])",
                 "invalid type: null, expected a string at line 1 column 55"},
        BadFault{"null_document", "null",
                 "invalid type: null, expected an array at line 1 column 1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EvaluateResponseJson, WritesKeysInOrderCompactly) {
  EvaluateResponse response;
  response.faults = {kFault};
  response.evaluated_models = 3;
  response.cache_hits = 1;
  response.cache_misses = 2;
  response.ruleset_fingerprint = std::string(64, 'a');
  EXPECT_EQ(response_to_json(response),
            R"({"version":1,"faults":[)" + std::string(kFaultJson) +
                R"(],"evaluated_models":3,"cache_hits":1,"cache_misses":2,)"
                R"("ruleset_fingerprint":")" + std::string(64, 'a') + R"("})");
}

TEST(EvaluateResponseJson, EmptyResponse) {
  EXPECT_EQ(response_to_json(EvaluateResponse{}),
            R"({"version":1,"faults":[],"evaluated_models":0,"cache_hits":0,"cache_misses":0,)"
            R"("ruleset_fingerprint":""})");
}

TEST(FaultCollector, KeepsPushOrder) {
  FaultCollector collector;
  collector.push(path_fault("b.sql", "ZEMTS002", "m2", "r2"));
  collector.push(path_fault("a.sql", "ZEMTS001", "m1", "r1"));
  collector.push(path_fault("a.sql", "ZEMTS001", "m1", "r1"));
  const std::vector<Fault> faults = std::move(collector).take();
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].path, "b.sql");
  EXPECT_EQ(faults[1], faults[2]);
}

// Stands in for a catalogue entry: the makers only read these three texts.
struct RuleEntry {
  std::string code;
  std::string message;
  std::string remediation;
};

TEST(FaultMakers, TakeTheRuleTextsAndTheModelPath) {
  Model model;
  model.relative_path = "models/sales/mart/orders.sql";
  const RuleEntry rule{"ZEMTS201", "catalogue message", "catalogue remediation"};
  EXPECT_EQ(fault(model, rule),
            (Fault{"ZEMTS201", model.relative_path, 1, 1, "catalogue message",
                   "catalogue remediation"}));
  EXPECT_EQ(fault(model, rule, sql::Position{7, 3}).line, 7u);
  EXPECT_EQ(fault(model, rule, sql::Position{7, 3}).column, 3u);
  const Fault message_only = custom_fault_impl(model, rule, std::nullopt, "own message");
  EXPECT_EQ(message_only.message, "own message");
  EXPECT_EQ(message_only.remediation, "catalogue remediation");
  EXPECT_EQ(message_only.line, 1u);
  const Fault both = custom_fault_impl(model, rule, sql::Position{2, 9}, "m", "own fix");
  EXPECT_EQ(both, (Fault{"ZEMTS201", model.relative_path, 2, 9, "m", "own fix"}));
}

TEST(PathFault, HasExactlyTheGivenTextsAtTheFileStart) {
  EXPECT_EQ(path_fault("p.sql", "ZEMTL002", "msg", "rem"),
            (Fault{"ZEMTL002", "p.sql", 1, 1, "msg", "rem"}));
}

}  // namespace
}  // namespace rilo
