#include <gtest/gtest.h>

#include "json/reader.h"
#include "policy/canonical/canonical.h"
#include "rilo/engine/model_cache_identity.h"
#include "rilo/records/record_writer.h"

namespace {

rilo::Model sample_model(std::string relative_path) {
  rilo::Model model;
  model.name = "sales__mart__orders";
  model.relative_path = std::move(relative_path);
  model.query_sql = "select 1 as \"x\"\n";
  model.config = json::Object{{"materialized", "table"}, {"b", json::Array{1, 2}}};
  model.columns.push_back({"id", "BIGINT", true, 2});
  model.references.push_back({"ref", "sales__stg__orders", std::nullopt});
  return model;
}

// The identity built the slow way: the batch object as a tree, fingerprinted canonically.
std::string identity_from_tree(std::string_view ruleset, std::string_view configuration,
                               const rilo::Model& model) {
  const std::string text = rilo::to_json(model);
  json::Reader reader(text);
  auto facts = reader.read_value();
  EXPECT_TRUE(facts.has_value());
  json::Object identity{{"producer", "vantrel-rilo"},
                        {"fact_schema", "vantrel-rilo-model-v1"},
                        {"runtime", rilo::kIdentityRuntime},
                        {"rule_pack", ruleset},
                        {"configuration", configuration}};
  json::Object input{{"path", model.relative_path},
                     {"fingerprint", "compiled-model-v1"},
                     {"facts", *facts}};
  json::Object batch{{"schema_version", 1},
                     {"required_capabilities", json::Array{}},
                     {"identity", identity},
                     {"inputs", json::Array{input}},
                     {"cache_identity_schema", 2},
                     {"supported_capabilities", json::Array{}}};
  return policy::fingerprint(json::Value(batch));
}

TEST(ModelCacheIdentity, IsTheBatchFingerprintOfTheOneModelBatch) {
  const rilo::Model model = sample_model("models/mart/sales__mart__orders.sql");
  EXPECT_EQ(rilo::model_cache_identity("rules", std::nullopt, model),
            identity_from_tree("rules", "model-local", model));
  EXPECT_EQ(rilo::model_cache_identity("rules", std::string("project"), model),
            identity_from_tree("rules", "project", model));
  EXPECT_NE(rilo::model_cache_identity("rules", std::nullopt, model),
            rilo::model_cache_identity("rules", std::string("model-local-x"), model));
}

TEST(ModelCacheIdentity, ModelPathMustBeRepositoryRelative) {
  for (const char* path : {"/abs/a.sql", "", "../a.sql", "models/../a.sql", "./a.sql"}) {
    auto identity = rilo::model_cache_identity("rules", std::nullopt, sample_model(path));
    ASSERT_FALSE(identity) << path;
    EXPECT_EQ(identity.error(),
              std::string("invalid rilo lifecycle: path must be repository-relative POSIX text: ") +
                  path);
  }
}

}  // namespace
