#include "rilo/engine/model_cache_identity.h"

#include <vector>

#include "json/writer.h"
#include "policy/lifecycle/batch.h"
#include "rilo/records/record_writer.h"

namespace rilo {

std::expected<std::string, std::string> model_cache_identity(
    std::string_view ruleset_fingerprint, const std::optional<std::string>& project_fingerprint,
    const Model& model) {
  policy::AnalysisBatchRequest batch;
  batch.identity = policy::RuntimeIdentity{
      .producer = std::string(kIdentityProducer),
      .fact_schema = std::string(kIdentityFactSchema),
      .runtime = std::string(kIdentityRuntime),
      .rule_pack = std::string(ruleset_fingerprint),
      .configuration = project_fingerprint.value_or(std::string(kModelLocalConfiguration)),
  };
  // The model goes straight into the digest in sorted key order, never as a tree.
  batch.inputs.push_back(policy::AnalysisInput{
      .path = model.relative_path,
      .fingerprint = std::string(kCompiledModelFingerprint),
      .facts = [&model](std::string& out) {
        json::Writer writer(out);
        write_json(writer, model, KeyOrder::Sorted);
      },
  });
  auto result = policy::evaluate_batch(batch, {}, [](const policy::AnalysisBatchRequest&) {
    return std::vector<policy::Finding>{};
  });
  if (!result) return std::unexpected("invalid rilo lifecycle: " + result.error().display());
  return std::move(result->fingerprint);
}

}  // namespace rilo
