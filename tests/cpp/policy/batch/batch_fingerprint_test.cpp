/*
 * Checks that policy::batch_fingerprint, the streamed digest of a batch request, equals the slow
 * result: the whole batch built as one JSON tree, made canonical and hashed to SHA-256 hex. Each
 * batch keeps its facts twice, as values for the tree and as writer callbacks in the request, so
 * both paths see the same data. Further tests show that capability lists count as sets, that the
 * identity counts toward the digest, and that an empty facts callback is written as null.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/fields.h"
#include "policy/batch/batch_fingerprint.h"
#include "policy/canonical/canonical.h"
#include "policy/canonical/digest.h"

namespace {

using policy::AnalysisBatchRequest;
using policy::AnalysisInput;

json::Value parse(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) { return r.read_value(); }).value();
}

json::Array strings(const std::vector<std::string>& texts) {
  return json::Array(texts.begin(), texts.end());
}

// The slow way: the whole batch as one tree, capabilities sorted and de-duplicated, then
// the digest of its canonical text. (Built by assignment: GCC 12 misreads initializer
// lists of trees as uninitialized.)
std::string fingerprint_of_tree(const AnalysisBatchRequest& request,
                                const std::vector<json::Value>& facts,
                                const std::vector<std::string>& supported) {
  json::Array inputs;
  for (size_t i = 0; i < request.inputs.size(); ++i) {
    json::Object input;
    input["path"] = request.inputs[i].path;
    input["fingerprint"] = request.inputs[i].fingerprint;
    // facts holds one value per input, in the same order as request.inputs, so index i pairs them.
    input["facts"] = facts[i];
    inputs.emplace_back(std::move(input));
  }
  const policy::RuntimeIdentity& id = request.identity;
  json::Object identity;
  identity["producer"] = id.producer;
  identity["fact_schema"] = id.fact_schema;
  identity["runtime"] = id.runtime;
  identity["rule_pack"] = id.rule_pack;
  identity["configuration"] = id.configuration;

  json::Object tree;
  tree["schema_version"] = request.schema_version;
  // Sorting and removing duplicates here is why reordered or repeated capabilities, in required
  // and supported alike, leave the digest unchanged.
  tree["required_capabilities"] = strings(policy::sorted_unique(request.required_capabilities));
  tree["identity"] = std::move(identity);
  tree["inputs"] = std::move(inputs);
  // The streamed digest must include this constant 2 under cache_identity_schema too, or the two
  // results differ.
  tree["cache_identity_schema"] = 2;
  tree["supported_capabilities"] = strings(policy::sorted_unique(supported));
  return policy::sha256_hex(policy::canonical_json(tree));
}

struct Batch {
  AnalysisBatchRequest request;
  std::vector<json::Value> facts;
  std::vector<std::string> supported;
};

Batch batch(std::vector<std::string> required, std::vector<std::pair<std::string, json::Value>> inputs,
            std::vector<std::string> supported) {
  Batch b;
  b.request.required_capabilities = std::move(required);
  // The identity strings hold a quote, a backslash, control characters and non-ASCII UTF-8, so
  // every kind of escape in the canonical text is exercised.
  b.request.identity = {.producer = "producer \"q\"",
                        .fact_schema = "facts\\v1",
                        .runtime = "r\n\t\x01",
                        .rule_pack = "0123abcd",
                        .configuration = "model-local \xc3\xa9\xe6\x97\xa5"};
  for (auto& [path, facts] : inputs) {
    // The value is copied into b.facts before it is moved into the callback; reversing the two
    // steps would leave the tree with a moved-from value.
    b.facts.push_back(facts);
    b.request.inputs.push_back(AnalysisInput{
        .path = path,
        .fingerprint = "kind-v1",
        .facts = [value = std::move(facts)](json::Writer& writer) {
          // write_value gives the callback the writer's output string, and the canonical text of
          // the facts is appended to it directly.
          writer.write_value([&](std::string& out) { policy::append_canonical_json(out, value); });
        }});
  }
  b.supported = std::move(supported);
  return b;
}

TEST(BatchFingerprint, StreamedDigestEqualsTheDigestOfTheCanonicalTree) {
  // Larger than one streaming chunk, so the text reaches the digest in pieces.
  json::Object large;
  // 2000 keys with 40-byte values make tens of kilobytes of facts.
  for (int i = 0; i < 2000; ++i) large["column_" + std::to_string(i)] = std::string(40, 'x');

  // Cases: an empty batch; duplicated, unsorted capabilities including an empty string; escaped
  // and non-ASCII keys, an empty key and null facts; a large input followed by another.
  const std::vector<Batch> batches = {
      batch({}, {}, {}),
      batch({"b", "a", "b"}, {{"models/a.sql", parse(R"({"z":1,"a":[3,{"y":null,"b":true}]})")}},
            {"z", "a", "z", ""}),
      batch({}, {{"models/\xc3\xa9t\xc3\xa9.sql",
                  parse(R"({"key \"quoted\"":"line\nbreak","\u00e9":"\u65e5\u672c","":-1.5,"B":"\u0001\/"})")},
                 {"models/b.sql", json::Value(nullptr)}},
            {"cap"}),
      batch({"x"}, {{"big.sql", json::Value(large)}, {"after/big.sql", parse("[1,2]")}}, {}),
  };
  for (size_t i = 0; i < batches.size(); ++i) {
    const Batch& b = batches[i];
    EXPECT_EQ(policy::batch_fingerprint(b.request, b.supported),
              fingerprint_of_tree(b.request, b.facts, b.supported))
        << "batch " << i;
  }
}

TEST(BatchFingerprint, CapabilitiesCountAsSetsAndEveryPartCounts) {
  Batch b = batch({"b", "a"}, {{"a.sql", parse("{}")}}, {"y", "x"});
  const std::string base = policy::batch_fingerprint(b.request, b.supported);
  b.request.required_capabilities = {"a", "b", "a"};
  // Both lists carry a duplicate and a new order, yet the digest matches base.
  EXPECT_EQ(policy::batch_fingerprint(b.request, std::vector<std::string>{"x", "y", "x"}), base);

  b.request.identity.configuration = "other";
  EXPECT_NE(policy::batch_fingerprint(b.request, b.supported), base);
}

TEST(BatchFingerprint, AnEmptyFactsWriterWritesNull) {
  Batch b = batch({}, {{"a.sql", json::Value(nullptr)}}, {});
  // With the callback cleared, the streamed path must write null, matching the null facts in the
  // tree.
  b.request.inputs[0].facts = nullptr;
  EXPECT_EQ(policy::batch_fingerprint(b.request, b.supported),
            fingerprint_of_tree(b.request, b.facts, b.supported));
}

}  // namespace
