/*
 * Tests policy::evaluate_batch, which checks an analysis batch request against the runtime's
 * supported capabilities and runs the analyser callback only if every check passes. valid_request
 * builds a request that passes every check. Each failure case changes a fresh copy of that request
 * and of the supported list, then checks which error comes first and that the analyser never ran.
 * The success cases check that the analyser is called once with the caller's own request object.
 * They also check that findings come back sorted, capabilities come back sorted and deduplicated,
 * and the fingerprint equals batch_fingerprint.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "policy/batch/batch.h"
#include "policy/batch/batch_fingerprint.h"

namespace {

using policy::AnalysisBatchRequest;
using policy::AnalysisInput;
using policy::Finding;

// Builds an input with a fixed fingerprint and a facts writer that emits an empty JSON object, so
// inputs differ only by path.
AnalysisInput input(std::string path) {
  return AnalysisInput{.path = std::move(path),
                       .fingerprint = "kind-v1",
                       .facts = [](json::Writer& writer) { writer.raw("{}"); }};
}

// Passes every check: schema 1, five non-blank identity fields, a single required capability "sql"
// that the default supported list covers, and two distinct repository-relative paths.
AnalysisBatchRequest valid_request() {
  return AnalysisBatchRequest{
      .schema_version = 1,
      .required_capabilities = {"sql"},
      .identity = {.producer = "p", .fact_schema = "f", .runtime = "1.0", .rule_pack = "r",
                   .configuration = "c"},
      .inputs = {input("models/a.sql"), input("models/b.sql")},
  };
}

// One row of the ordered check table: the change to make to the request and the supported list,
// and the exact display text of the error expected.
struct Case {
  const char* name;
  std::function<void(AnalysisBatchRequest&, std::vector<std::string>&)> change;
  const char* error;
};

// Each row breaks its own check and every later one, so a check run out of order shows.
TEST(EvaluateBatch, ChecksRunInOrderAndTheFirstFailureIsTheResult) {
  // Whitespace only, so the identity check must treat blank text as empty, not just zero-length
  // text.
  const auto blank_identity = [](AnalysisBatchRequest& r) { r.identity.runtime = " \t"; };
  const auto blank_capability = [](AnalysisBatchRequest& r) {
    r.required_capabilities.push_back("\xe3\x80\x80");  // U+3000, ideographic space
  };
  // The leading "./" makes the path fail the repository-relative check.
  const auto bad_path = [](AnalysisBatchRequest& r) { r.inputs.push_back(input("./c.sql")); };
  // Two of these are not supported, and one of them is listed twice and out of order; the expected
  // error lists them once each, sorted as alpha, zeta.
  const auto missing = [](AnalysisBatchRequest& r) {
    r.required_capabilities = {"zeta", "alpha", "sql", "zeta"};
  };
  const std::vector<Case> cases = {
      {"schema",
       [&](auto& r, auto& s) {
         r.schema_version = 2;
         blank_identity(r);
         blank_capability(r);
         bad_path(r);
         // Clearing the supported list also makes "sql" missing, so the schema error must win over
         // the capability check as well.
         s.clear();
       },
       "unsupported analysis batch schema 2; expected 1"},
      {"identity",
       [&](auto& r, auto&) {
         blank_identity(r);
         blank_capability(r);
         bad_path(r);
       },
       "analysis batch version identities must be non-empty"},
      {"empty identity", [](auto& r, auto&) { r.identity.configuration.clear(); },
       "analysis batch version identities must be non-empty"},
      {"required capability",
       [&](auto& r, auto&) {
         blank_capability(r);
         bad_path(r);
       },
       "analysis capabilities must be non-empty"},
      {"supported capability", [](auto&, auto& s) { s.push_back(""); },
       "analysis capabilities must be non-empty"},
      {"path",
       [&](auto& r, auto& s) {
         bad_path(r);
         missing(r);
         // With only "sql" supported, alpha and zeta are also missing, so path validation must
         // come before the missing-capability check.
         s = {"sql"};
       },
       "path must be repository-relative POSIX text: ./c.sql"},
      {"absolute path", [](auto& r, auto&) { r.inputs[1].path = "/abs/b.sql"; },
       "path must be repository-relative POSIX text: /abs/b.sql"},
      {"duplicate path",
       [&](auto& r, auto&) {
         // The duplicate is reported even though a later input has an invalid path.
         r.inputs.push_back(input("models/a.sql"));
         bad_path(r);
       },
       "duplicate analysis input path: models/a.sql"},
      {"missing capabilities", [&](auto& r, auto&) { missing(r); },
       "analysis runtime is missing required capabilities: alpha, zeta"},
  };
  // Each case starts from a fresh valid request and a supported list that covers "sql" plus one
  // extra entry.
  for (const Case& c : cases) {
    AnalysisBatchRequest request = valid_request();
    std::vector<std::string> supported = {"sql", "extra"};
    c.change(request, supported);
    bool analysed = false;
    // The analyser only records that it ran; every case expects it not to, because validation
    // fails first.
    auto result = policy::evaluate_batch(request, supported, [&](const AnalysisBatchRequest&) {
      analysed = true;
      return std::vector<Finding>{};
    });
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().display(), c.error) << c.name;
    EXPECT_FALSE(analysed) << c.name;
  }
}

// Besides their display text, the errors are structured variants: schema 7 against expected 1, and
// the missing list {"sql"} when nothing is supported. Passing a null analyser is fine here because
// it is never reached.
TEST(EvaluateBatch, SchemaAndMissingCapabilitiesHaveTheirOwnKinds) {
  AnalysisBatchRequest request = valid_request();
  request.schema_version = 7;
  auto schema = policy::evaluate_batch(request, std::vector<std::string>{"sql"}, nullptr);
  ASSERT_FALSE(schema.has_value());
  EXPECT_EQ(schema.error(), policy::LifecycleError(policy::LifecycleError::UnsupportedBatchSchema{7, 1}));

  auto missing = policy::evaluate_batch(valid_request(), {}, nullptr);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(),
            policy::LifecycleError(policy::LifecycleError::MissingCapabilities{{"sql"}}));
}

TEST(EvaluateBatch, ReturnsTheAnalysersFindingsSortedWithTheBatchFingerprint) {
  const AnalysisBatchRequest request = valid_request();
  // The supported list is duplicated and unsorted, and the result lists it as extra, sql. The
  // fingerprint is compared against batch_fingerprint computed from this raw list.
  const std::vector<std::string> supported = {"sql", "extra", "sql"};
  size_t calls = 0;
  auto result = policy::evaluate_batch(request, supported, [&](const AnalysisBatchRequest& seen) {
    ++calls;
    // The analyser receives the caller's request object itself, compared by address.
    EXPECT_EQ(&seen, &request);
    // These are returned out of order. Paths sort byte-wise, so "models/B.sql" comes before
    // "models/a.sql".
    return std::vector<Finding>{
        {.code = "ZEMTS002", .path = "models/b.sql", .message = "m"},
        {.code = "ZEMTS001", .path = "models/a.sql", .message = "m",
         .severity = policy::Severity::Warning},
        {.code = "ZEMTS001", .path = "models/B.sql", .message = "m"},
    };
  });
  ASSERT_TRUE(result.has_value()) << result.error().display();
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(result->capabilities, (std::vector<std::string>{"extra", "sql"}));
  EXPECT_EQ(result->fingerprint, policy::batch_fingerprint(request, supported));
  std::vector<std::string> paths;
  for (const Finding& f : result->findings) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"models/B.sql", "models/a.sql", "models/b.sql"}));
  // Two findings keep the default error severity and one is a warning; the suppression and ignored
  // counts stay zero.
  EXPECT_EQ(result->summary, (policy::ReportSummary{.errors = 2, .warnings = 1}));
}

// A null analyser counts as one that returns no findings, which gives an all-zero summary.
TEST(EvaluateBatch, AnEmptyAnalyserFindsNothing) {
  auto result = policy::evaluate_batch(valid_request(), std::vector<std::string>{"sql"}, nullptr);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->findings.empty());
  EXPECT_EQ(result->summary, policy::ReportSummary{});
}

}  // namespace
