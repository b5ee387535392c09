/*
 * Derives the identity a model's cached faults are stored under, taken as the fingerprint of a
 * one-input analysis batch. The constructor fixes the runtime identity, with the project
 * fingerprint or "model-local" as configuration, and one input whose facts callback writes
 * whatever `model_` points at. Each call to `of` points that callback at a model and sets the
 * input's path for a single evaluate_batch call, so the batch is built once and reused.
 */
#include "rilo/engine/model_cache_identity.h"

#include <vector>

#include "base/pass_error.h"
#include "json/writer.h"
#include "rilo/engine/lifecycle_message.h"
#include "rilo/records/record_writer.h"

namespace rilo {

ModelCacheIdentity::ModelCacheIdentity(std::string_view ruleset_fingerprint,
                                       const std::optional<std::string>& project_fingerprint) {
  // A project with no fingerprint gets the fixed configuration kModelLocalConfiguration.
  batch_.identity = policy::RuntimeIdentity{
      .producer = std::string(kIdentityProducer),
      .fact_schema = std::string(kIdentityFactSchema),
      .runtime = std::string(kIdentityRuntime),
      .rule_pack = std::string(ruleset_fingerprint),
      .configuration = project_fingerprint.value_or(std::string(kModelLocalConfiguration)),
  };
  // The model goes straight into the digest in sorted key order, never as a tree.
  batch_.inputs.push_back(policy::AnalysisInput{
      .path = {},
      .fingerprint = std::string(kCompiledModelFingerprint),
      .facts = [this](json::Writer& writer) { write_json(writer, *model_, KeyOrder::Sorted); },
  });
}

std::expected<std::string, std::string> ModelCacheIdentity::of(const Model& model) {
  // The facts callback captures `this` and dereferences `model_`, so it must be set before
  // evaluating; copying is deleted because a copy's callback would still read the original.
  model_ = &model;
  batch_.inputs.front().path = model.relative_path;
  auto result = policy::evaluate_batch(batch_, {}, policy::Analyser());
  model_ = nullptr;
  // Lifecycle failures come back as text through lifecycle_error_message.
  RETURN_IF_ERROR(result, lifecycle_error_message);
  return std::move(result->fingerprint);
}

std::expected<std::string, std::string> model_cache_identity(
    std::string_view ruleset_fingerprint, const std::optional<std::string>& project_fingerprint,
    const Model& model) {
  ModelCacheIdentity identity(ruleset_fingerprint, project_fingerprint);
  return identity.of(model);
}

}  // namespace rilo
