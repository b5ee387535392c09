/*
 * Validates an analysis batch request against the runtime's supported capabilities, then
 * fingerprints it and runs the caller's analyser on it. evaluate_batch first calls check_batch,
 * whose checks run in a fixed order and stop at the first failure: schema, blank identities, blank
 * capability names, input paths and duplicates, then required capabilities the runtime lacks. Only
 * a request that passes gets a result. The result holds the sorted, de-duplicated supported
 * capabilities and the fingerprint built over them. The analyser's findings are then sorted and
 * summarised, so the output does not depend on the order the analyser returns them in.
 */
#include "policy/batch/batch.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "base/pass_error.h"
#include "policy/batch/batch_fingerprint.h"
#include "policy/paths/paths.h"
#include "policy/text/blank_text.h"

namespace policy {
namespace {

using Check = std::expected<void, LifecycleError>;

// Wraps free text as a Message error so each check can return its failure in a single statement.
std::unexpected<LifecycleError> message(std::string text) {
  return std::unexpected<LifecycleError>(LifecycleError::Message{std::move(text)});
}

Check check_schema(uint32_t schema_version) {
  if (schema_version == kAnalysisBatchSchema) return {};
  return std::unexpected(
      LifecycleError::UnsupportedBatchSchema{schema_version, kAnalysisBatchSchema});
}

// All five identity strings must be non-blank. The first blank one fails with one shared message,
// which does not name the field.
Check check_identity(const RuntimeIdentity& identity) {
  for (const std::string* text : {&identity.producer, &identity.fact_schema, &identity.runtime,
                                  &identity.rule_pack, &identity.configuration}) {
    if (is_blank(*text)) return message("analysis batch version identities must be non-empty");
  }
  return {};
}

Check check_capabilities(std::span<const std::string> required,
                         std::span<const std::string> supported) {
  // Blank names in either list fail here, before the missing-capability check runs, so a blank
  // required name is reported as blank rather than as missing. Empty lists pass, since any_of over
  // nothing is false.
  const auto blank = [](std::span<const std::string> texts) {
    return std::ranges::any_of(texts, [](const std::string& text) { return is_blank(text); });
  };
  if (blank(required) || blank(supported)) {
    return message("analysis capabilities must be non-empty");
  }
  return {};
}

// Each path must pass validate_repository_path before it is checked for duplicates. The set holds
// views into the request's own strings and compares them byte for byte, so "a/b" given twice fails
// on the second occurrence.
Check check_input_paths(std::span<const AnalysisInput> inputs) {
  std::unordered_set<std::string_view> seen;
  for (const AnalysisInput& input : inputs) {
    RETURN_IF_ERROR(validate_repository_path(input.path));
    if (!seen.insert(input.path).second) {
      return message("duplicate analysis input path: " + input.path);
    }
  }
  return {};
}

// A missing capability is reported in sorted, de-duplicated form: required {"z","a","z"} against
// an empty supported list gives ["a","z"].
Check check_missing_capabilities(std::span<const std::string> required,
                                 std::span<const std::string> supported) {
  const std::unordered_set<std::string_view> available(supported.begin(), supported.end());
  std::vector<std::string> missing;
  for (const std::string& capability : required) {
    if (!available.contains(capability)) missing.push_back(capability);
  }
  if (missing.empty()) return {};
  return std::unexpected(LifecycleError::MissingCapabilities{sorted_unique(missing)});
}

// The missing-capability check comes last, so a request that is both malformed and missing
// capabilities reports the malformed part.
Check check_batch(const AnalysisBatchRequest& request, std::span<const std::string> supported) {
  RETURN_IF_ERROR(check_schema(request.schema_version));
  RETURN_IF_ERROR(check_identity(request.identity));
  RETURN_IF_ERROR(check_capabilities(request.required_capabilities, supported));
  RETURN_IF_ERROR(check_input_paths(request.inputs));
  return check_missing_capabilities(request.required_capabilities, supported);
}

}  // namespace

// Order is std::string's byte-wise operator<. std::unique only drops adjacent equals, so the sort
// must come first: {"b","a","b"} becomes {"a","b"}.
std::vector<std::string> sorted_unique(std::span<const std::string> texts) {
  std::vector<std::string> sorted(texts.begin(), texts.end());
  std::ranges::sort(sorted);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

std::expected<AnalysisBatchResult, LifecycleError> evaluate_batch(
    const AnalysisBatchRequest& request, std::span<const std::string> supported_capabilities,
    const Analyser& analyse) {
  RETURN_IF_ERROR(check_batch(request, supported_capabilities));
  AnalysisBatchResult result;
  result.capabilities = sorted_unique(supported_capabilities);
  result.fingerprint = batch_fingerprint(request, result.capabilities);
  // An empty analyser leaves findings empty, and the summary still describes that empty list.
  if (analyse) result.findings = analyse(request);
  sort_findings(result.findings);
  result.summary = report_summary(result.findings, 0, 0);
  return result;
}

}  // namespace policy
