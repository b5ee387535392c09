// Batch evaluation: who analyses with what, over which inputs, and the sorted findings
// and summary that come out of it.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "policy/canonical/canonical_writer.h"
#include "policy/errors/lifecycle_error.h"
#include "policy/findings/findings.h"

namespace policy {

inline constexpr uint32_t kAnalysisBatchSchema = 1;

struct RuntimeIdentity {
  std::string producer{};
  std::string fact_schema{};
  std::string runtime{};
  std::string rule_pack{};
  std::string configuration{};
};

struct AnalysisInput {
  std::string path{};
  // A label or digest of the input's kind.
  std::string fingerprint{};
  // The input record. A writer instead of a tree, so a batch of large records is
  // fingerprinted without building one.
  StreamedCanonicalWriter facts{};
};

struct AnalysisBatchRequest {
  uint32_t schema_version = kAnalysisBatchSchema;
  std::vector<std::string> required_capabilities{};
  RuntimeIdentity identity{};
  std::vector<AnalysisInput> inputs{};
};

struct AnalysisBatchResult {
  // The supported capabilities, sorted byte-wise without duplicates.
  std::vector<std::string> capabilities{};
  std::string fingerprint{};
  std::vector<Finding> findings{};
  ReportSummary summary{};
};

// Sorted ascending byte-wise, duplicates removed: the form capabilities are compared and
// fingerprinted in.
std::vector<std::string> sorted_unique(std::span<const std::string> texts);

// Called once with the validated batch; an empty analyser finds nothing.
using Analyser = std::function<std::vector<Finding>(const AnalysisBatchRequest&)>;

// Checks the batch (schema, identities, capabilities, input paths, missing capabilities;
// the first failure is the result), fingerprints it, runs the analyser and returns its
// findings sorted and summarised.
std::expected<AnalysisBatchResult, LifecycleError> evaluate_batch(
    const AnalysisBatchRequest& request, std::span<const std::string> supported_capabilities,
    const Analyser& analyse);

}  // namespace policy
