/*
 * Tests the fault record and the code that writes, reads and builds it. The JSON writer is checked
 * in declared and sorted key order, and the strict reader read_faults in its exact error texts.
 * The fast read_canonical_faults must either decline a text or agree with the strict reader.
 * Further tests cover the response writer, FaultCollector's appending and path sharing,
 * FaultText's copy and share rules, and the makers that build faults from rule texts. Several
 * tests reuse kFault with kFaultJson, the exact text the writer gives for it.
 */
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
  // Sorted order writes keys alphabetically: code, column, line, message, path, remediation.
  // read_faults takes this order as well as the declared one.
  append_faults_json(out, std::vector<Fault>{kFault}, KeyOrder::Sorted);
  EXPECT_EQ(out, R"([{"code":"ZEMTS001","column":4,"line":12,"message":"bad\nthing\u0001",)"
                 R"("path":"models/a \"b\".sql","remediation":"fix it: é/ok"}])");
  auto read = read_faults(out);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, std::vector<Fault>{kFault});
}

TEST(FaultJson, ReadsFullRangePositions) {
  // At this layer a line of 2^64 - 1 and a column of 0 both read; the 32-bit and position checks
  // belong to fault_to_finding.
  auto read = read_faults(
      R"([{"code":"c","path":"p","line":18446744073709551615,"column":0,"message":"m",)"
      R"("remediation":"r"}])");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->at(0).line, UINT64_MAX);
  EXPECT_EQ(read->at(0).column, 0u);
}

// The byte-matching reader of cached faults takes what the writer writes, known texts
// included, and for any other text either declines (the strict reader then judges) or
// reads exactly what the strict reader reads.
TEST(FaultJson, CanonicalReaderAgreesWithTheStrictOne) {
  // Both JSON spellings come from the same append_string the writer uses, so the fast reader can
  // match the known texts byte for byte.
  const FaultText message = FaultText::lasting("rule \"message\"\twith escapes");
  const FaultText remediation = FaultText::lasting("rule remediation");
  std::string message_json;
  std::string remediation_json;
  json::append_string(message_json, message);
  json::append_string(remediation_json, remediation);
  // Only code ZEMTS001 has known texts; any other code gets an empty result, so its texts are read
  // as new strings.
  const KnownFaultTexts known{[&](std::string_view code) -> KnownFaultTexts::RuleTexts {
    if (code != "ZEMTS001") return {};
    return {{&message, message_json}, {&remediation, remediation_json}};
  }};
  // Three faults: one with both known texts, one whose custom message holds a quote, backslash,
  // slash and newline, and one of another code at column 0.
  const std::vector<Fault> written = {
      {"ZEMTS001", "models/sales/orders.sql", 3, 7, message, remediation},
      {"ZEMTS001", "models/sales/orders.sql", 4, 1, "custom \"quoted\" \\ / \n", remediation},
      {"ZEMTQ002", "models/b.sql", 1, 0, "m", ""},
  };
  std::string canonical;
  append_faults_json(canonical, written, KeyOrder::Sorted);
  std::vector<Fault> read;
  // The writer's own sorted output must be taken whole.
  ASSERT_TRUE(read_canonical_faults(canonical, read, &known));
  EXPECT_EQ(read, written);
  // Known texts and repeated paths are shared, not copied.
  EXPECT_TRUE(read[0].message.is_same_text(message));
  EXPECT_TRUE(read[0].remediation.is_same_text(remediation));
  EXPECT_TRUE(read[1].path.is_same_text(read[0].path));

  // Each call builds one sorted-order object with the column token and message token given, so
  // every case changes a single spot.
  const auto fault = [](std::string_view column, std::string_view text) {
    return R"({"code":"ZEMTS001","column":)" + std::string(column) + R"(,"line":1,"message":)" +
           std::string(text) + R"(,"path":"p","remediation":""})";
  };
  const std::string texts[] = {
      "[]",
      "[" + fault("0", R"("m")") + "]",
      "[" + fault("18446744073709551615", R"("m")") + "]",   // 20 digits: left to the strict reader
      "[" + fault("18446744073709551616", R"("m")") + "]",   // beyond 64 bits
      "[" + fault("07", R"("m")") + "]",                     // leading zero
      "[" + fault("1.0", R"("m")") + "]",
      "[" + fault("1", R"("\u0041")") + "]",
      "[" + fault("1", R"("é")") + "]",
      "[" + fault("1", R"("a\x")") + "]",
      "[" + fault("1", "\"tab\there\"") + "]",                // raw control character
      "[" + fault("1", R"("ends\")") + "]",
      "[" + fault("1", R"("m")") + ",]",
      "[" + fault("1", R"("m")") + "] ",
      " [" + fault("1", R"("m")") + "]",
      R"([{"column":1,"code":"c","line":1,"message":"m","path":"p","remediation":""}])",
      R"([{"code":"c","column":1,"line":1,"message":"m","path":"p"}])",
      R"([{"code":"c","column":1,"line":1,"message":"m","path":"p","remediation":"","x":1}])",
  };
  for (const std::string& text : texts) {
    // fast starts with written[2] to show the reader appends without clearing, and that a decline
    // leaves the vector exactly as it was.
    std::vector<Fault> fast = {written[2]};
    const bool taken = read_canonical_faults(text, fast, &known);
    const auto strict = read_faults(text);
    // A taken text must also pass the strict reader and give the same faults once the prefilled
    // one is removed.
    if (taken) {
      ASSERT_TRUE(strict) << text;
      fast.erase(fast.begin());
      EXPECT_EQ(fast, *strict) << text;
    } else {
      EXPECT_EQ(fast, std::vector<Fault>{written[2]}) << text << ": nothing appended";
    }
  }
  std::vector<Fault> plain;
  // The known-texts table is optional; without it the fast reader still takes a plain text.
  EXPECT_TRUE(read_canonical_faults("[" + fault("0", R"("m")") + "]", plain));
}

// name becomes the test's suffix through the lambda at the end of the instantiation. error is the
// exact read_faults text, whose column counts from 1 and points at the offending token. In
// negative_line, "-1" starts at column 32; a missing field is reported at the object's closing
// brace, column 58.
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

// Top-level keys go in a fixed order with no whitespace, and the faults inside use the
// declared-order form of kFaultJson.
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

// A default response writes version 1, an empty faults array, zero counts and an empty
// fingerprint.
TEST(EvaluateResponseJson, EmptyResponse) {
  EXPECT_EQ(response_to_json(EvaluateResponse{}),
            R"({"version":1,"faults":[],"evaluated_models":0,"cache_hits":0,"cache_misses":0,)"
            R"("ruleset_fingerprint":""})");
}

TEST(FaultCollector, AppendsInPushOrder) {
  std::vector<Fault> faults = {path_fault("earlier.sql", "ZEMTS001", "m", "r")};
  // The collector appends to the vector it is given and keeps what was already there. Pushes are
  // neither sorted nor deduplicated: b.sql stays before a.sql, and the repeated fault appears
  // twice.
  FaultCollector collector(faults);
  collector.push(path_fault("b.sql", "ZEMTS002", "m2", "r2"));
  collector.push(path_fault("a.sql", "ZEMTS001", "m1", "r1"));
  collector.push(path_fault("a.sql", "ZEMTS001", "m1", "r1"));
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_EQ(faults[0].path, "earlier.sql");
  EXPECT_EQ(faults[1].path, "b.sql");
  EXPECT_EQ(faults[2], faults[3]);
}

TEST(FaultCollector, FaultsOfOnePathShareItsText) {
  const std::string path = "models/sales/mart/sales__mart__orders.sql";
  std::vector<Fault> faults;
  FaultCollector collector(faults);
  for (const char* code : {"ZEMTS001", "ZEMTS002", "ZEMTS003"}) {
    collector.push(path_fault(path, code, "m", "r"));
  }
  collector.push(path_fault("models/other.sql", "ZEMTS001", "m", "r"));
  // The three faults pushed for one path share a single text, and the fault for another path holds
  // its own.
  EXPECT_TRUE(faults[0].path.is_same_text(faults[1].path));
  EXPECT_TRUE(faults[0].path.is_same_text(faults[2].path));
  EXPECT_FALSE(faults[0].path.is_same_text(faults[3].path));
  EXPECT_EQ(faults[2].path, path);
  EXPECT_EQ(faults[3].path, "models/other.sql");
}

// Copies of a lasting text, or of one made from a 36-byte string, refer to the same bytes. The
// 8-byte "ZEMTS001" is copied, and empty texts count as shared.
TEST(FaultText, CopiesShareLongTextsAndCopyShortOnes) {
  static constexpr std::string_view kLasting = "a text longer than the inline buffer";
  std::string source(kLasting);
  struct Case {
    FaultText text;
    bool shared;  // copies refer to the same bytes
  };
  const Case cases[] = {{FaultText::lasting(kLasting), true},
                        {FaultText(source), true},
                        {FaultText("ZEMTS001"), false},
                        {FaultText(), true}};
  // Each case runs copy, move, copy-assignment and assignment of an empty text; a moved-from text
  // reads empty afterwards.
  for (const Case& c : cases) {
    FaultText copy = c.text;
    EXPECT_EQ(copy, c.text);
    EXPECT_EQ(copy.is_same_text(c.text), c.shared) << c.text;
    FaultText moved = std::move(copy);
    EXPECT_EQ(moved, c.text);
    EXPECT_TRUE(copy.empty());
    copy = moved;
    moved = FaultText();
    EXPECT_EQ(copy, c.text);
    EXPECT_TRUE(moved.empty());
  }
  EXPECT_TRUE(cases[0].text.is_lasting());
  EXPECT_FALSE(cases[1].text.is_lasting());
  // A text made from another is a copy: it does not follow its source, and it outlives
  // every other holder of its block.
  source[0] = 'A';
  EXPECT_EQ(cases[1].text, kLasting);
  FaultText last;
  {
    const FaultText first(source);
    last = first;
  }
  EXPECT_EQ(last, source);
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
  // A lasting catalogue text is referred to, not copied.
  struct LastingRule {
    std::string code;
    FaultText message;
    FaultText remediation;
  };
  const LastingRule lasting{"ZEMTS201", FaultText::lasting("catalogue message"),
                            FaultText::lasting("catalogue remediation")};
  const Fault made = fault(model, lasting);
  EXPECT_TRUE(made.message.is_lasting());
  EXPECT_TRUE(made.remediation.is_lasting());
  // Equality ignores whether texts are lasting, so the lasting and copied faults compare equal.
  EXPECT_EQ(made, fault(model, rule));
  EXPECT_EQ(fault(model, rule, sql::Position{7, 3}).line, 7u);
  EXPECT_EQ(fault(model, rule, sql::Position{7, 3}).column, 3u);
  const Fault message_only = custom_fault_impl(model, rule, std::nullopt, "own message");
  EXPECT_EQ(message_only.message, "own message");
  // A message passed in is held as its own text, not as lasting.
  EXPECT_FALSE(message_only.message.is_lasting());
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
