/*
 * Tests canonical_json, which writes JSON with object keys sorted byte-wise at every depth and
 * arrays kept in order, and the SHA-256 helpers that fingerprint such text.
 */
#include <gtest/gtest.h>

#include "json/fields.h"
#include "policy/canonical/canonical.h"
#include "policy/canonical/digest.h"

namespace {

json::Value parse(std::string_view text) {
  // Parses one whole document as a value; .value() assumes the test text is valid.
  return json::read_document(text, [](json::Reader& r) { return r.read_value(); }).value();
}

TEST(CanonicalJson, SortsKeysAtEveryDepthAndKeepsArrays) {
  // "B" sorts before "a" because keys compare by bytes, and nested objects inside arrays are
  // sorted too.
  EXPECT_EQ(policy::canonical_json(parse(R"({"b":1,"a":[{"z":1,"y":2},3],"B":{"d":null,"c":"\u00e9"}})")),
            "{\"B\":{\"c\":\"\u00e9\",\"d\":null},\"a\":[{\"y\":2,\"z\":1},3],\"b\":1}");
}

TEST(Fingerprint, IsTheSha256OfTheCanonicalText) {
  EXPECT_EQ(policy::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // A byte string is written as the array of its byte values.
  EXPECT_EQ(policy::fingerprint_bytes("ab"), policy::sha256_hex("[97,98]"));
  EXPECT_EQ(policy::fingerprint(parse(R"({"b":1,"a":2})")), policy::sha256_hex(R"({"a":2,"b":1})"));
}

TEST(Sha256, IncrementalFeedingEqualsOneShot) {
  policy::Sha256 state;
  state.update("hello ");
  state.update("world");
  EXPECT_EQ(policy::to_hex(state.finish()), policy::sha256_hex("hello world"));
}

}  // namespace
