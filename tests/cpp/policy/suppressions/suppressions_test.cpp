/*
 * Runs policy::apply_suppressions and policy::prepare_suppressions over findings, the codes of the
 * rules that ran, exact suppressions for a file or a symbol, and scoped glob ignores. Each call
 * returns either the remaining findings with two counts, or a LifecycleError. Small builders fill
 * the structs with defaults, so each case states only what it varies. apply() passes one Inputs
 * bundle and the shared grammar through the call. Table-driven cases check that validation errors
 * appear in a fixed order, that stale exact suppressions are reported, and which findings survive
 * and in what order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "policy/suppressions/suppressions.h"

namespace {

using policy::ExactSuppression;
using policy::Finding;
using policy::ScopedIgnore;

// The grammar is built once, on the first call, and every test reuses it. value() assumes create()
// accepts the two prefixes. The cases below show how it decides what a code is: "ZEMTS001" passes
// as one exact rule code, while "ZEMTS" is rejected as a code but accepted as an ignore selector.
const policy::RuleCodeGrammar& grammar() {
  static const auto built = policy::ProductRuleCodeGrammar::create("ZEMT", "XZEMT").value();
  return built;
}

// The message is always "m" and the line defaults to 1. places() prints that line, so a finding
// built without one shows up as ":1" in the expected strings.
Finding finding(std::string code, std::string path, std::optional<std::string> symbol = {},
                uint32_t line = 1) {
  return Finding{.code = std::move(code), .path = std::move(path), .message = "m",
                 .symbol = std::move(symbol), .line = line};
}

// The default reason "legacy" appears verbatim at the end of the stale-suppression error text
// checked below.
ExactSuppression exception(std::string rule, std::string path,
                           std::optional<std::string> symbol = {}, std::string reason = "legacy") {
  return ExactSuppression{.rule = std::move(rule), .path = std::move(path),
                          .reason = std::move(reason), .symbol = std::move(symbol)};
}

// The default reason is non-blank, so a case only trips the "scoped ignores require" error when it
// passes empty rules, empty paths or a blank reason itself.
ScopedIgnore ignore(std::vector<std::string> rules, std::vector<std::string> paths,
                    std::string reason = "generated") {
  return ScopedIgnore{.rules = std::move(rules), .paths = std::move(paths),
                      .reason = std::move(reason)};
}

// The four arguments of apply_suppressions, in call order. evaluated lists the rule codes that
// ran, and only an exception whose rule is listed here can be reported as stale.
struct Inputs {
  std::vector<Finding> findings;
  std::vector<std::string> evaluated;
  std::vector<ExactSuppression> exceptions;
  std::vector<ScopedIgnore> ignores;
};

// The result is expected-like: the tests call has_value(), error() and ->, but never name its
// type.
auto apply(const Inputs& in) {
  return policy::apply_suppressions(in.findings, in.evaluated, in.exceptions, in.ignores,
                                    grammar());
}

// name labels each failing case. error is compared with display(), so it is the full user-facing
// text.
struct ErrorCase {
  const char* name;
  Inputs inputs;
  std::string error;
};

// Each case breaks the check under test and usually some later ones too, so the single error
// returned shows which check runs first. In "finding code", evaluated holds "bad", yet the
// finding's code is reported. In "exception path", the blank reason loses to the bad path. In
// "repeated symbol", the empty ignore loses to the duplicate.
TEST(ApplySuppressions, ErrorsInTheOrderOfTheChecks) {
  // A valid finding and evaluated list, reused so that the checks on findings and evaluated codes
  // pass in the later cases.
  const std::vector<Finding> ok = {finding("ZEMTS001", "models/a.sql")};
  const std::vector<std::string> s1 = {"ZEMTS001"};
  // Cases are ordered as the checks run: finding code, finding path, evaluated codes, exception
  // rule, exception path, exception reason, overlap, ignore shape, ignore selectors, ignore
  // patterns, stale. A whole-file exception next to any other exception for the same rule and path
  // is "overlapping", in either order. The same symbol given twice is "duplicate". The overlap
  // check fires even when no rule was evaluated. "ZEMTs" shows that selectors are case-sensitive.
  const std::vector<ErrorCase> cases = {
      {"finding code", {{finding("ZEMTS", "a.sql")}, {"bad"}, {}, {}},
       "expected one exact rule code: ZEMTS"},
      {"finding path", {{finding("ZEMTS001", "./models/a.sql")}, {"bad"}, {}, {}},
       "path must be repository-relative POSIX text: ./models/a.sql"},
      {"absolute finding path", {{finding("ZEMTS001", "/abs/a.sql")}, {}, {}, {}},
       "path must be repository-relative POSIX text: /abs/a.sql"},
      {"evaluated code", {ok, {"ZEMTS001", "ZEMT"}, {exception("S1", "a")}, {}},
       "expected one exact rule code: ZEMT"},
      {"exception rule", {ok, s1, {exception("ZEMTS01", "a//b")}, {ignore({}, {})}},
       "expected one exact rule code: ZEMTS01"},
      {"exception path", {ok, s1, {exception("ZEMTS001", "models//a.sql", {}, "")}, {}},
       "path must be repository-relative POSIX text: models//a.sql"},
      {"exception reason", {ok, s1, {exception("ZEMTS001", "models/a.sql", {}, " \n")}, {}},
       "suppression reason must be non-empty"},
      {"identical exceptions",
       {ok, s1, {exception("ZEMTS001", "models/a.sql"), exception("ZEMTS001", "models/a.sql")}, {}},
       "overlapping exact suppressions for ZEMTS001 at models/a.sql"},
      {"file after symbol",
       {ok, s1, {exception("ZEMTS001", "models/a.sql", "x"), exception("ZEMTS001", "models/a.sql")},
        {}},
       "overlapping exact suppressions for ZEMTS001 at models/a.sql"},
      {"symbol after file",
       {ok, s1, {exception("ZEMTS001", "models/a.sql"), exception("ZEMTS001", "models/a.sql", "x")},
        {}},
       "overlapping exact suppressions for ZEMTS001 at models/a.sql"},
      {"repeated symbol",
       {ok, s1,
        {exception("ZEMTS001", "models/a.sql", "x"), exception("ZEMTS001", "models/a.sql", "y"),
         exception("ZEMTS001", "models/a.sql", "x")},
        {ignore({}, {})}},
       "duplicate exact suppression for ZEMTS001 at models/a.sql"},
      {"overlap with no rule evaluated",
       {ok, {}, {exception("ZEMTS001", "models/a.sql"), exception("ZEMTS001", "models/a.sql")}, {}},
       "overlapping exact suppressions for ZEMTS001 at models/a.sql"},
      {"ignore without selectors", {ok, s1, {}, {ignore({}, {"*.sql"})}},
       "scoped ignores require selectors, paths, and a non-empty reason"},
      {"ignore without paths", {ok, s1, {}, {ignore({"ZEMTS"}, {})}},
       "scoped ignores require selectors, paths, and a non-empty reason"},
      {"ignore with a blank reason", {ok, s1, {}, {ignore({"ZEMTS"}, {"*.sql"}, "\xc2\xa0")}},
       "scoped ignores require selectors, paths, and a non-empty reason"},
      {"ignore selector", {ok, s1, {}, {ignore({"ZEMTS", "ZEMTs"}, {"[a-"})}},
       "expected one exact rule code: ZEMTs"},
      {"ignore pattern", {ok, s1, {}, {ignore({"ZEMTS"}, {"*.sql", "models/[a-"})}},
       "invalid repository path pattern: models/[a-"},
      {"a pattern error comes before the stale check",
       {ok, s1, {exception("ZEMTS001", "models/a.sql", "cte_x"), exception("ZEMTS001", "b.sql")},
        {ignore({"Z"}, {"[a-"})}},
       "invalid repository path pattern: [a-"},
      {"stale exception after ignores are prepared",
       {ok, s1, {exception("ZEMTS001", "models/a.sql", "cte_x"), exception("ZEMTS001", "b.sql")},
        {ignore({"ZEMTS"}, {"**"})}},
       "rule suppression no longer matches a finding: ZEMTS001 models/a.sql::cte_x. Remove it "
       "or update its scope. Reason: legacy"},
  };
  // ASSERT_FALSE returns from the whole test, so a case that unexpectedly succeeds stops the
  // remaining cases from running.
  for (const ErrorCase& c : cases) {
    auto result = apply(c.inputs);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().display(), c.error) << c.name;
  }
}

// A stale exception is reported as the StaleSuppression alternative of LifecycleError, holding the
// exception itself, and the check compares whole errors, not just text. Here ZEMTS001 ran and its
// only finding is in a.sql, so the b.sql exception matched nothing.
TEST(ApplySuppressions, StaleIsItsOwnKindCarryingTheException) {
  const ExactSuppression stale = exception("ZEMTS001", "models/b.sql");
  auto result = apply({{finding("ZEMTS001", "models/a.sql")}, {"ZEMTS001"}, {stale}, {}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            policy::LifecycleError(policy::LifecycleError::StaleSuppression{stale}));
}

// remaining lists the surviving findings in output order, as places() formats them.
// used_suppressions counts exact suppressions that matched at least one finding. ignored_findings
// counts the findings removed by scoped ignores.
struct OutcomeCase {
  const char* name;
  Inputs inputs;
  std::vector<std::string> remaining;  // "path:code:line"
  size_t used_suppressions;
  size_t ignored_findings;
};

// A finding's line is optional. One without a line prints as 0.
std::vector<std::string> places(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    out.push_back(f.path + ":" + f.code + ":" + std::to_string(f.line.value_or(0)));
  }
  return out;
}

TEST(ApplySuppressions, RemovesWhatExceptionsAndIgnoresCover) {
  const std::vector<Finding> project = {
      finding("ZEMTS001", "models/a.sql", {}, 9), finding("ZEMTS002", "models/a.sql", {}, 3),
      finding("ZEMTS001", "models/a.sql", {}, 2), finding("ZEMTS001", "models/x/b.sql"),
      finding("ZEMTJ101", "c.sql"),              finding("ZEMTS001", "models/a.py"),
  };
  // All three rule codes ran, so an unmatched exception for any of them would be stale.
  const std::vector<std::string> all = {"ZEMTS001", "ZEMTS002", "ZEMTJ101"};
  const std::vector<OutcomeCase> cases = {
      {"nothing configured: sorted", {project, all, {}, {}},
       {"c.sql:ZEMTJ101:1", "models/a.py:ZEMTS001:1", "models/a.sql:ZEMTS001:2",
        "models/a.sql:ZEMTS002:3", "models/a.sql:ZEMTS001:9", "models/x/b.sql:ZEMTS001:1"},
       0, 0},
      {"an exception covers every line of its rule in its file",
       {project, all, {exception("ZEMTS001", "models/a.sql")}, {}},
       {"c.sql:ZEMTJ101:1", "models/a.py:ZEMTS001:1", "models/a.sql:ZEMTS002:3",
        "models/x/b.sql:ZEMTS001:1"},
       1, 0},
      {"an exception for a rule that did not run is never stale",
       {project, all, {exception("ZEMTS003", "models/a.sql")}, {}},
       {"c.sql:ZEMTJ101:1", "models/a.py:ZEMTS001:1", "models/a.sql:ZEMTS001:2",
        "models/a.sql:ZEMTS002:3", "models/a.sql:ZEMTS001:9", "models/x/b.sql:ZEMTS001:1"},
       0, 0},
      {"nothing evaluated: nothing is stale",
       {{}, {}, {exception("ZEMTS001", "models/a.sql")}, {}}, {}, 0, 0},
      {"a file-name pattern applies at any depth",
       {project, all, {}, {ignore({"ZEMTS"}, {"*.sql"})}},
       {"c.sql:ZEMTJ101:1", "models/a.py:ZEMTS001:1"}, 0, 4},
      {"a pattern with a folder stays in it",
       {project, all, {}, {ignore({"ZEMTS"}, {"models/*.sql"})}},
       {"c.sql:ZEMTJ101:1", "models/a.py:ZEMTS001:1", "models/x/b.sql:ZEMTS001:1"}, 0, 3},
      {"ignores match by selector prefix, any ignore will do",
       {project, all, {},
        {ignore({"ZEMTS002", "XZEMT"}, {"**"}), ignore({"ZEMTJ1"}, {"models/**", "c.sql"})}},
       {"models/a.py:ZEMTS001:1", "models/a.sql:ZEMTS001:2", "models/a.sql:ZEMTS001:9",
        "models/x/b.sql:ZEMTS001:1"},
       0, 2},
      {"selectors matching no finding code change nothing",
       {{finding("ZEMTS001", "a.sql")}, {"ZEMTS001"}, {}, {ignore({"XZEMT", "ZEMTJ"}, {"**"})}},
       {"a.sql:ZEMTS001:1"}, 0, 0},
      {"exceptions come first, so a finding under both uses its exception",
       {project, all, {exception("ZEMTS001", "models/x/b.sql")}, {ignore({"ZEMT"}, {"**"})}},
       {}, 1, 5},
      {"matching is case-sensitive",
       {{finding("ZEMTS001", "A.sql")}, {"ZEMTS001"}, {}, {ignore({"ZEMTS"}, {"a.sql", "*.SQL"})}},
       {"A.sql:ZEMTS001:1"}, 0, 0},
  };
  for (const OutcomeCase& c : cases) {
    auto result = apply(c.inputs);
    // If a case unexpectedly fails, its error text is printed. ASSERT then ends the test, because
    // result-> would not be valid.
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().display();
    EXPECT_EQ(places(result->findings), c.remaining) << c.name;
    EXPECT_EQ(result->used_suppressions, c.used_suppressions) << c.name;
    EXPECT_EQ(result->ignored_findings, c.ignored_findings) << c.name;
  }
}

// matching_exact_index gives the position of the matching exception in the exceptions list, or
// nullopt. A symbol exception matches findings with that symbol at any line. It does not match a
// finding with another symbol, or one with no symbol.
TEST(ApplySuppressions, SymbolExceptionsCoverOnlyTheirSymbol) {
  const Inputs in = {
      {finding("ZEMTS001", "m.sql", "cte_a"), finding("ZEMTS001", "m.sql", "cte_b"),
       finding("ZEMTS001", "m.sql"), finding("ZEMTS001", "m.sql", "cte_a", 7)},
      {"ZEMTS001"},
      {exception("ZEMTS001", "m.sql", "cte_a"), exception("ZEMTS001", "m.sql", "cte_c", "old")},
      {}};
  // prepare_suppressions succeeds even though cte_c matches nothing, so the stale check happens
  // only in apply_suppressions.
  auto prepared = policy::prepare_suppressions(in.findings, in.evaluated, in.exceptions,
                                               in.ignores, grammar());
  ASSERT_TRUE(prepared.has_value());
  const std::vector<std::optional<size_t>> expected = {0, std::nullopt, std::nullopt, 0};
  for (size_t i = 0; i < in.findings.size(); ++i) {
    EXPECT_EQ(prepared->matching_exact_index(in.findings[i]), expected[i]) << i;
  }
  // cte_c matched nothing and its rule ran.
  auto result = apply(in);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(),
            "rule suppression no longer matches a finding: ZEMTS001 m.sql::cte_c. Remove it or "
            "update its scope. Reason: old");
}

// A whole-file exception covers both a symbol finding and a symbol-less finding in its file. A
// different rule or a different path gets nullopt.
TEST(ApplySuppressions, AWholeFileExceptionCoversEverySymbol) {
  const std::vector<Finding> findings = {finding("ZEMTS001", "m.sql", "cte_a"),
                                         finding("ZEMTS001", "m.sql")};
  const std::vector<ExactSuppression> exceptions = {exception("ZEMTS001", "m.sql")};
  // No rule is evaluated, and prepare_suppressions does not check staleness anyway, so only the
  // lookup is under test.
  auto prepared =
      policy::prepare_suppressions(findings, std::vector<std::string>{}, exceptions, {}, grammar());
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->matching_exact_index(findings[0]), 0u);
  EXPECT_EQ(prepared->matching_exact_index(findings[1]), 0u);
  EXPECT_EQ(prepared->matching_exact_index(finding("ZEMTS002", "m.sql")), std::nullopt);
  EXPECT_EQ(prepared->matching_exact_index(finding("ZEMTS001", "n.sql")), std::nullopt);
}

}  // namespace
