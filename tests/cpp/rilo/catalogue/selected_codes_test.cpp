/*
 * Checks rilo::selected_codes_json, which takes a resolve-rules request as JSON text and answers
 * either a compact JSON array of selected codes in code order or an error string. The helpers
 * build request text from a select list, an ignore list and custom rules. Each Case pairs a
 * request with the expected array or error, and `ok` tells which. The failure cases also fix which
 * error wins when a request has several faults. Reader failures are expected to come back as the
 * reader's own text behind a fixed prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"
#include "rilo/records/request_reader.h"

namespace {

// A custom rule in request form; `enabled` is its enabled_by_default flag.
std::string custom_rule(std::string_view code, bool enabled = true) {
  // Every field except the code and the enabled flag is fixed, so two rules built here differ only
  // in those.
  return std::string(R"({"code":")") + std::string(code) +
         R"(","family":"custom","slug":"house-rule","message":"m","remediation":"r",)" +
         R"("implementation_fingerprint":"1","enabled_by_default":)" +
         (enabled ? "true" : "false") + "}";
}

// The custom rules are spliced in as raw text, so several rules must be passed already joined with
// commas. The config carries only select and ignore.
std::string request(std::string_view select, std::string_view ignore = "[]",
                    std::string_view custom_rules = "") {
  return std::string(R"({"version":1,"config":{"select":)") + std::string(select) +
         R"(,"ignore":)" + std::string(ignore) + R"(},"custom_rules":[)" +
         std::string(custom_rules) + "]}";
}

// The codes as a compact JSON array; with `with_builtins` every built-in code joins them.
std::string codes(std::vector<std::string> listed, bool with_builtins = false) {
  // Built-in codes are appended after the listed ones. The expected text is therefore in code
  // order only while the listed codes sort before every built-in code, as X-prefixed codes do
  // before Z-prefixed ones, and while the catalogue is itself in code order.
  if (with_builtins) {
    for (const rilo::RuleMetadata& rule : rilo::catalogue()) listed.push_back(rule.code);
  }
  std::string text = "[";
  for (const std::string& code : listed) {
    // A comma goes before every code but the first: once "[" has a code after it the size exceeds
    // 1. For example, {"A","B"} gives ["A","B"].
    if (text.size() > 1) text.push_back(',');
    text += '"' + code + '"';
  }
  return text + "]";
}

struct Case {
  std::string name;
  std::string request;
  std::string answer;  // the JSON array, or the error text
  // Defaults to true so the selection cases can omit it; the failure cases set it to false.
  bool ok = true;
};

std::vector<Case> selection_cases() {
  // The two custom rules share the code XZEMTA001 and differ only in enabled_by_default. This lets
  // the cases contrast namespace selectors, which skip a rule that is off by default, with an
  // exact code, which selects it.
  const std::string disabled_a001 = custom_rule("XZEMTA001", false);
  const std::string enabled_a001 = custom_rule("XZEMTA001");
  return {
      {"empty select selects nothing", request("[]"), "[]"},
      {"empty select ignores custom rules", request("[]", "[]", enabled_a001), "[]"},
      {"product namespace selects every built-in", request(R"(["ZEMT"])"), codes({}, true)},
      {"namespace selectors skip a custom rule off by default",
       request(R"(["ZEMT","X"])", "[]", disabled_a001), codes({}, true)},
      {"an exact code selects a custom rule off by default",
       request(R"(["ZEMT","XZEMTA001"])", "[]", disabled_a001), codes({"XZEMTA001"}, true)},
      {"a custom rule pulls in the coverage rule",
       request(R"(["XZEMTA001"])", "[]", disabled_a001), codes({"XZEMTA001", "ZEMTX201"})},
      {"the coverage rule can be ignored",
       request(R"(["XZEMTA001"])", R"(["ZEMTX201"])", disabled_a001), codes({"XZEMTA001"})},
      {"an ignored custom rule still pulls in the coverage rule",
       request(R"(["XZEMTA001"])", R"(["XZEMTA"])", enabled_a001), codes({"ZEMTX201"})},
      {"a coverage rule selected by name is not added twice",
       request(R"(["ZEMTX201","XZEMTA001"])", "[]", enabled_a001),
       codes({"XZEMTA001", "ZEMTX201"})},
      {"custom rules join the code order",
       request(R"(["X"])", "[]", custom_rule("XZEMTZ999") + "," + custom_rule("XZEMTA000")),
       codes({"XZEMTA000", "XZEMTZ999", "ZEMTX201"})},
      {"ignore wins over select",
       request(R"(["ZEMTS"])", R"(["ZEMTS0","ZEMTS5"])"),
       codes({"ZEMTS101", "ZEMTS201", "ZEMTS202", "ZEMTS301", "ZEMTS302", "ZEMTS401"})},
  };
}

// The last three faulty requests each hold two faults, and the expected text shows which check
// runs first. An invalid custom code is reported before a selector that matches nothing. A
// malformed config selector is reported before an invalid custom code.
std::vector<Case> failure_cases() {
  return {
      {"custom code in the product namespace",
       request(R"(["ZEMT"])", "[]", custom_rule("ZEMTS901")), "invalid rilo rule code: ZEMTS901",
       false},
      {"custom code with two digits", request(R"(["ZEMT"])", "[]", custom_rule("XZEMTA01")),
       "invalid rilo rule code: XZEMTA01", false},
      {"one custom code twice",
       request(R"(["ZEMT"])", "[]", custom_rule("XZEMTB002") + "," + custom_rule("XZEMTB002")),
       "duplicate rilo rule codes: XZEMTB002", false},
      {"select matching no rule", request(R"(["ZEMTQ"])"),
       "rilo rule selector matches no rules: ZEMTQ", false},
      {"ignore matching no rule", request(R"(["ZEMT"])", R"(["ZEMTQ"])"),
       "rilo rule selector matches no rules: ZEMTQ", false},
      {"custom namespace without custom rules", request(R"(["XZEMTA"])"),
       "rilo rule selector matches no rules: XZEMTA", false},
      {"a custom code is checked before selectors",
       request(R"(["ZEMTQ"])", "[]", custom_rule("ZEMTA001")), "invalid rilo rule code: ZEMTA001",
       false},
      {"the configuration is validated before custom rules",
       request(R"(["ZEMT","zemt"])", "[]", custom_rule("ZEMTA001")),
       "malformed rilo rule selector: zemt", false},
      {"another API version",
       R"({"version":2,"config":{"select":["ZEMTQ"]},"custom_rules":[]})",
       "unsupported rilo native API version 2; expected 1", false},
  };
}

TEST(SelectedCodesJson, AnswersTheSelectedCodesInCodeOrder) {
  for (const Case& c : selection_cases()) {
    const auto answer = rilo::selected_codes_json(c.request);
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    EXPECT_EQ(*answer, c.answer) << c.name;
  }
}

// The streamed `*answer` is evaluated only when the assertion fails, that is, when a value is
// present to print.
TEST(SelectedCodesJson, FailsWithTheFirstErrorOfTheRequest) {
  for (const Case& c : failure_cases()) {
    const auto answer = rilo::selected_codes_json(c.request);
    ASSERT_FALSE(answer) << c.name << ": " << *answer;
    EXPECT_EQ(answer.error(), c.answer) << c.name;
  }
}

// Each text is first confirmed to fail in the reader: a missing custom_rules, an extra field, a
// negative version, trailing data after the object, and empty input. The answer must then be
// exactly the reader's text behind "invalid rilo policy request: ".
TEST(SelectedCodesJson, WrapsReaderErrors) {
  const std::string_view requests[] = {
      R"({"version":1,"config":{}})",
      R"({"version":1,"config":{},"custom_rules":[],"extra":1})",
      R"({"version":-1,"config":{},"custom_rules":[]})",
      R"({"version":1,"config":{},"custom_rules":[]} [])",
      "",
  };
  for (std::string_view text : requests) {
    const auto reader_error = rilo::read_resolve_rules_request(text);
    ASSERT_FALSE(reader_error) << text;
    const auto answer = rilo::selected_codes_json(text);
    ASSERT_FALSE(answer) << text;
    EXPECT_EQ(answer.error(), "invalid rilo policy request: " + reader_error.error().text());
  }
  // Pins one reader text exactly, including its position, so that the comparison above is not only
  // between two equal unknowns.
  EXPECT_EQ(rilo::selected_codes_json(R"({"version":1,"config":{}})").error(),
            "invalid rilo policy request: missing field `custom_rules` at line 1 column 25");
}

}  // namespace
