/*
 * Tests the ordering and summary of findings. finding_less orders by path, line, column, code,
 * symbol, message, remediation and severity. It compares strings byte-wise with unsigned bytes and
 * puts an absent optional before any present value. sorted_findings must agree with a stable sort
 * by that comparison and keep every equal finding. report_summary counts errors and warnings and
 * passes through the caller's suppression and ignored counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "policy/findings/findings.h"

namespace {

using policy::Finding;
using policy::Severity;

// A finding with only path, line and code set; every other field keeps its default.
Finding at(std::string path, std::optional<uint32_t> line, std::string code = "ZEMTS001") {
  return Finding{.code = std::move(code), .path = std::move(path), .message = "m", .line = line};
}

// Renders each finding as path:line:code, with "-" for an absent line, so whole orderings compare
// as string lists.
std::vector<std::string> places(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    out.push_back(f.path + ":" + (f.line ? std::to_string(*f.line) : "-") + ":" + f.code);
  }
  return out;
}

TEST(SortedFindings, PathsByteWiseThenLinesNumerically) {
  const std::vector<Finding> findings = {at("a.sql", 10), at("a.sql", 2), at("B.sql", 1),
                                         at("a.sql", std::nullopt), at("ab.sql", 1),
                                         at("\xc3\xa9.sql", 1), at("z.sql", 1)};
  // Upper case before lower case, a prefix before its extensions, non-ASCII after ASCII
  // (bytes compare unsigned), an absent line before any present one.
  EXPECT_EQ(places(policy::sorted_findings(findings)),
            (std::vector<std::string>{"B.sql:1:ZEMTS001", "a.sql:-:ZEMTS001",
                                      "a.sql:2:ZEMTS001", "a.sql:10:ZEMTS001",
                                      "ab.sql:1:ZEMTS001", "z.sql:1:ZEMTS001",
                                      "\xc3\xa9.sql:1:ZEMTS001"}));
}

// One row per key, in priority order: its smaller and larger value.
struct KeyValues {
  const char* name;
  std::function<void(Finding&)> low;
  std::function<void(Finding&)> high;
};

// Kept in a function-local static shared by the tests. In each row, low sorts before high: absent
// before present, upper case before lower case, and Error before Warning.
const std::vector<KeyValues>& keys_in_order() {
  static const std::vector<KeyValues> keys = {
      {"path", [](Finding& f) { f.path = "a.sql"; }, [](Finding& f) { f.path = "b.sql"; }},
      {"line", [](Finding& f) { f.line.reset(); }, [](Finding& f) { f.line = 0; }},
      {"column", [](Finding& f) { f.column.reset(); }, [](Finding& f) { f.column = 0; }},
      {"code", [](Finding& f) { f.code = "ZEMTA999"; }, [](Finding& f) { f.code = "ZEMTB000"; }},
      {"symbol", [](Finding& f) { f.symbol.reset(); }, [](Finding& f) { f.symbol = ""; }},
      {"message", [](Finding& f) { f.message = "Z"; }, [](Finding& f) { f.message = "a"; }},
      {"remediation", [](Finding& f) { f.remediation.reset(); },
       [](Finding& f) { f.remediation = ""; }},
      {"severity", [](Finding& f) { f.severity = Severity::Error; },
       [](Finding& f) { f.severity = Severity::Warning; }},
  };
  return keys;
}

// For each key k: the finding low in k but high in every later key comes first, so a key
// compared too late or in the wrong direction shows.
TEST(SortedFindings, EachKeyOutranksTheKeysAfterIt) {
  const auto& keys = keys_in_order();
  // Keys before k are set equal in both findings, key k is low in first and high in second, and
  // every later key is reversed, so only key k can put first ahead.
  for (size_t k = 0; k < keys.size(); ++k) {
    Finding first;
    Finding second;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i < k) {
        keys[i].low(first);
        keys[i].low(second);
      }
    }
    keys[k].low(first);
    keys[k].high(second);
    for (size_t i = k + 1; i < keys.size(); ++i) {
      keys[i].high(first);
      keys[i].low(second);
    }
    EXPECT_TRUE(policy::finding_less(first, second)) << keys[k].name;
    EXPECT_FALSE(policy::finding_less(second, first)) << keys[k].name;
    // sorted_findings must give the same order as finding_less for each pair.
    EXPECT_EQ(policy::sorted_findings(std::vector<Finding>{second, first}),
              (std::vector<Finding>{first, second}))
        << keys[k].name;
  }
}

TEST(SortedFindings, ColumnsNumericallyAbsentFirst) {
  // Four default findings that differ only in column; the last one keeps no column.
  std::vector<Finding> findings(4);
  findings[0].column = 10;
  findings[1].column = 2;
  findings[2].column = 0;
  std::vector<std::optional<uint32_t>> columns;
  for (const Finding& f : policy::sorted_findings(findings)) columns.push_back(f.column);
  EXPECT_EQ(columns, (std::vector<std::optional<uint32_t>>{std::nullopt, 0, 2, 10}));
}

// The sort works on integer keys first; it must agree with the plain comparison on
// inputs full of shared paths, absent values and near ties.
TEST(SortedFindings, AgreesWithAPlainStableSort) {
  // A fixed seed gives the same 3000 findings on every run.
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % n); };
  const std::vector<std::string> texts = {"", "a", "B", "a/b", "\xc3\xa9"};
  std::vector<Finding> findings;
  for (int i = 0; i < 3000; ++i) {
    Finding f{.code = texts[pick(5)], .path = texts[pick(5)], .message = texts[pick(2)]};
    if (pick(3)) f.line = static_cast<uint32_t>(pick(3));
    // Columns are either 0 or the largest uint32 value, covering both ends of the integer key
    // range.
    if (pick(3)) f.column = pick(2) ? 4294967295u : 0u;
    if (pick(4) == 0) f.symbol = texts[pick(5)];
    if (pick(2)) f.remediation = texts[pick(2)];
    if (pick(2)) f.severity = Severity::Warning;
    findings.push_back(std::move(f));
  }
  std::vector<Finding> expected = findings;
  // A stable sort keeps ties in input order, so matching it also proves sorted_findings is stable.
  std::stable_sort(expected.begin(), expected.end(), policy::finding_less);
  EXPECT_EQ(policy::sorted_findings(findings), expected);
}

TEST(SortedFindings, EqualFindingsAllStay) {
  // Both identical twins survive and follow the finding with the smaller code.
  const Finding twin = at("a.sql", 1);
  const std::vector<Finding> sorted =
      policy::sorted_findings(std::vector<Finding>{twin, at("a.sql", 1, "ZEMTA001"), twin});
  EXPECT_EQ(places(sorted), (std::vector<std::string>{"a.sql:1:ZEMTA001", "a.sql:1:ZEMTS001",
                                                      "a.sql:1:ZEMTS001"}));
}

TEST(ReportSummary, CountsSeveritiesAndCarriesTheCallerCounts) {
  // Default findings count as errors, giving two errors and one warning.
  std::vector<Finding> findings(3);
  findings[1].severity = Severity::Warning;
  EXPECT_EQ(policy::report_summary(findings, 4, 5),
            (policy::ReportSummary{.errors = 2, .warnings = 1, .used_suppressions = 4,
                                   .ignored_findings = 5}));
  // An empty list with zero counts gives an all-zero summary.
  EXPECT_EQ(policy::report_summary({}, 0, 0), policy::ReportSummary{});
}

}  // namespace
