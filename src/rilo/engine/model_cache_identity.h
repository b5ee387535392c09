// The identity a model's cached faults are stored under: the batch fingerprint of a
// one-model analysis batch naming this producer, the ruleset and the project.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "policy/batch/batch.h"
#include "rilo/records/model.h"
#include "rilo/version.h"

namespace rilo {

inline constexpr std::string_view kIdentityProducer = "vantrel-rilo";
inline constexpr std::string_view kIdentityFactSchema = "vantrel-rilo-model-v1";
inline constexpr std::string_view kIdentityRuntime = kPackageVersion;
// The configuration identity when no project fingerprint is needed.
inline constexpr std::string_view kModelLocalConfiguration = "model-local";
inline constexpr std::string_view kCompiledModelFingerprint = "compiled-model-v1";

// The identities of one evaluation's models. The batch around the model is built once;
// each model only replaces its one input.
class ModelCacheIdentity {
 public:
  ModelCacheIdentity(std::string_view ruleset_fingerprint,
                     const std::optional<std::string>& project_fingerprint);
  ModelCacheIdentity(const ModelCacheIdentity&) = delete;
  ModelCacheIdentity& operator=(const ModelCacheIdentity&) = delete;

  // Fails with "invalid rilo lifecycle: {}" when the batch is invalid, e.g. a
  // relative_path that is not repository-relative POSIX text.
  std::expected<std::string, std::string> of(const Model& model);

 private:
  policy::AnalysisBatchRequest batch_;
  // The model whose facts the batch's input writes; set for the length of one call.
  const Model* model_ = nullptr;
};

std::expected<std::string, std::string> model_cache_identity(
    std::string_view ruleset_fingerprint, const std::optional<std::string>& project_fingerprint,
    const Model& model);

}  // namespace rilo
