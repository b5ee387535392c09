/*
 * Checks that rilo::model_cache_identity gives the same digest as a one-input batch object built
 * by hand and fingerprinted through policy::fingerprint. It also checks that the identity ignores
 * how a request's JSON spelled the same SQL, and that it rejects model paths that are not
 * repository-relative. identity_from_tree writes the model with rilo::to_json and parses that text
 * back as the facts. It then nests those facts under the batch's inputs beside an identity object
 * naming the rule pack and configuration. With no configuration given, the fast identity matches
 * the slow one built with "model-local".
 */
#include <gtest/gtest.h>

#include "json/reader.h"
#include "json/writer.h"
#include "policy/canonical/canonical.h"
#include "rilo/engine/model_cache_identity.h"
#include "rilo/records/record_reader.h"
#include "rilo/records/record_writer.h"

namespace {

// The sample fills each kind of field the writer emits: a config object holding a nested array,
// one column and one reference. Its SQL holds a quoted alias and a trailing newline, so writing it
// needs escapes.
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
  // The facts are whatever rilo::to_json writes, parsed back into a tree, so the slow identity
  // sees exactly the JSON a request carrying this model would hold.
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
  // A configuration text that only begins with "model-local" still gives another identity, so
  // "model-local-x" is not folded into the default.
  EXPECT_NE(rilo::model_cache_identity("rules", std::nullopt, model),
            rilo::model_cache_identity("rules", std::string("model-local-x"), model));
}

// SQL read from a request keeps the request's JSON when it is the writer's own, and the
// identity copies that JSON (a long text goes straight to the digest) instead of escaping
// the text again: the identity must not depend on how the request spelled the same SQL.
TEST(ModelCacheIdentity, IsTheSameHoweverTheRequestSpelledTheSql) {
  // One repeat is 16 bytes of SQL; 200 repeats give 3200 bytes, the long text that, per the
  // comment above, goes straight to the digest.
  for (const size_t repeats : {1, 200}) {
    rilo::Model made = sample_model("models/mart/sales__mart__orders.sql");
    std::string sql;
    for (size_t i = 0; i < repeats; ++i) sql += "select 1 as \"x\"\n";
    made.query_sql = sql;
    const std::string expected = *rilo::model_cache_identity("rules", std::nullopt, made);
    const std::string written = rilo::to_json(made);
    std::string as_written;
    // as_written is the writer's own escaped spelling of the SQL; the assertion checks it appears
    // verbatim in the model's JSON so each case can swap it out.
    json::append_string(as_written, sql);
    ASSERT_NE(written.find(as_written), std::string::npos);
    // Only the last occurrence of `from` is replaced, so with 200 repeats just the final statement
    // is respelled and the rest keep the writer's escapes.
    const auto respelled = [&](std::string_view from, std::string_view to) {
      std::string spelling = as_written;
      spelling.replace(spelling.rfind(from), from.size(), to);
      return spelling;
    };
    // kept means the reader held on to the request's JSON for query_sql, which only the writer's
    // exact spelling earns. same_sql means the decoded text equals the original; the added "\/"
    // decodes to an extra slash, so that SQL differs.
    const struct {
      std::string spelling;
      bool kept;
      bool same_sql;
    } cases[] = {
        {as_written, true, true},
        {respelled("\\\"", "\\u0022"), false, true},
        {respelled("\\n", "\\u000a"), false, true},
        {respelled("\\n", "\\u000A"), false, true},
        {respelled("\\n", "\\n\\/"), false, false},  // other SQL: another identity
    };
    for (const auto& c : cases) {
      std::string text = written;
      text.replace(text.find(as_written), as_written.size(), c.spelling);
      rilo::Model read;
      json::Reader reader(text);
      ASSERT_TRUE(rilo::read_into(reader, read)) << c.spelling;
      // A non-empty json() means the raw spelling from the request was kept beside the decoded
      // text.
      EXPECT_EQ(!read.query_sql.json().empty(), c.kept) << c.spelling;
      EXPECT_EQ(read.query_sql == made.query_sql.text(), c.same_sql) << c.spelling;
      EXPECT_EQ(*rilo::model_cache_identity("rules", std::nullopt, read) == expected, c.same_sql)
          << c.spelling;
      // Text assigned in code drops the kept JSON with the text it belonged to.
      read.query_sql = made.query_sql.text();
      EXPECT_TRUE(read.query_sql.json().empty());
      // With the kept JSON dropped, the identity is computed from the text alone and still
      // matches.
      EXPECT_EQ(*rilo::model_cache_identity("rules", std::nullopt, read), expected);
    }
  }
}

TEST(ModelCacheIdentity, ModelPathMustBeRepositoryRelative) {
  // Absolute, empty, ".."-segment and "./"-prefixed paths each fail, and the error repeats the
  // path unchanged after a fixed prefix.
  for (const char* path : {"/abs/a.sql", "", "../a.sql", "models/../a.sql", "./a.sql"}) {
    auto identity = rilo::model_cache_identity("rules", std::nullopt, sample_model(path));
    ASSERT_FALSE(identity) << path;
    EXPECT_EQ(identity.error(),
              std::string("invalid rilo lifecycle: path must be repository-relative POSIX text: ") +
                  path);
  }
}

}  // namespace
