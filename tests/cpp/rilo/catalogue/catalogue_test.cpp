/*
 * Checks the built-in rule catalogue from rilo::catalogue() and its JSON form from
 * rilo::catalogue_json(). It covers the entry count, byte-wise code order, family per code letter,
 * default flags, and the compact key order of the JSON. It also checks a few entries byte for
 * byte, the guidance of ZEMTX002, and a SHA-256 digest per entry that pins every text. Helpers
 * either parse text into json::Value, or walk json::Reader tokens directly so the written key
 * order can be observed. The writers write_rule_metadata, write_rule_guidance and write_rule_list
 * are also tested on a custom entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/fields.h"
#include "json/reader.h"
#include "policy/canonical/digest.h"
#include "rilo/catalogue/builtin_rules.h"
#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/rule_metadata_json.h"

namespace {

// A parse failure is recorded as a non-fatal failure with the reader's error text, and a default
// json::Value comes back so the caller keeps running.
json::Value parsed(std::string_view text) {
  auto value = json::read_document(text, [](json::Reader& r) { return r.read_value(); });
  EXPECT_TRUE(value) << value.error().text();
  return value ? *value : json::Value();
}

// The keys of every object of an array, in written order.
std::vector<std::vector<std::string>> key_orders_of_array(std::string_view text) {
  // Each element is read as an object: its keys are collected and its values skipped.
  // value_or(false) and value_or(nullopt) end a loop on a read error as well as at the end of the
  // array or object.
  json::Reader reader(text);
  std::vector<std::vector<std::string>> orders;
  EXPECT_TRUE(reader.begin_array());
  while (reader.next_element().value_or(false)) {
    std::vector<std::string>& keys = orders.emplace_back();
    EXPECT_TRUE(reader.begin_object());
    while (auto key = reader.next_key().value_or(std::nullopt)) {
      keys.emplace_back(*key);
      EXPECT_TRUE(reader.skip_value());
    }
  }
  return orders;
}

// The prefix has 21 characters. A text of length N gives substr(21, N - 22): the rules array
// without the closing brace. This only works if "version" is written first and with no white
// space.
std::string rules_array_text(std::string_view catalogue_text) {
  constexpr std::string_view kPrefix = R"({"version":1,"rules":)";
  EXPECT_TRUE(catalogue_text.starts_with(kPrefix));
  EXPECT_TRUE(catalogue_text.ends_with("}"));
  return std::string(catalogue_text.substr(kPrefix.size(), catalogue_text.size() -
                                                                kPrefix.size() - 1));
}

// A linear search by code. On a miss it adds a failure and returns a static empty object, so the
// returned reference stays valid.
const json::Object& rule_named(const json::Array& rules, std::string_view code) {
  for (const json::Value& rule : rules) {
    if (rule.as_object().at("code").as_string() == code) return rule.as_object();
  }
  ADD_FAILURE() << "no rule " << code;
  static const json::Object kNone;
  return kNone;
}

// is_sorted on std::string compares bytes, so the order is by code text, as the J002/J101 and
// R401/R500 pairs show. Because the codes are sorted, adjacent_find finding no equal neighbours
// proves they are all unique.
TEST(Catalogue, HoldsTheBuiltInRulesInByteWiseCodeOrder) {
  const json::Value response = parsed(rilo::catalogue_json());
  ASSERT_TRUE(response.is_object());
  // The version must equal the unsigned value 1.
  EXPECT_EQ(response.as_object().at("version"), json::Value(1u));
  const json::Array& rules = response.as_object().at("rules").as_array();
  ASSERT_EQ(rules.size(), 44u);

  std::vector<std::string> codes;
  for (const json::Value& rule : rules) codes.push_back(rule.as_object().at("code").as_string());
  EXPECT_EQ(codes.front(), "ZEMTH001");
  EXPECT_EQ(codes.back(), "ZEMTX201");
  EXPECT_TRUE(std::ranges::is_sorted(codes));
  EXPECT_EQ(std::ranges::adjacent_find(codes), codes.end()) << "codes must be unique";
  const auto position = [&](std::string_view code) { return std::ranges::find(codes, code); };
  EXPECT_LT(position("ZEMTJ002"), position("ZEMTJ101"));
  EXPECT_LT(position("ZEMTR401"), position("ZEMTR500"));
}

TEST(Catalogue, FamiliesFollowTheFamilyLetter) {
  // The per-family counts add up to 44, the catalogue size. L and R both map to "layers".
  const std::map<char, std::pair<std::string, size_t>> expected = {
      {'S', {"structure", 10}}, {'L', {"layers", 2}},  {'R', {"layers", 9}},
      {'J', {"joins", 3}},      {'N', {"naming", 3}},  {'H', {"hygiene", 9}},
      {'T', {"sql-tests", 5}},  {'X', {"tests", 3}},
  };
  std::map<char, size_t> counts;
  for (const rilo::RuleMetadata& rule : rilo::catalogue()) {
    // Asserted before code[4] is read, so a short code cannot be indexed past its end.
    ASSERT_EQ(rule.code.size(), 8u) << rule.code;
    EXPECT_TRUE(rule.code.starts_with("ZEMT")) << rule.code;
    const char letter = rule.code[4];
    ASSERT_TRUE(expected.contains(letter)) << rule.code;
    EXPECT_EQ(rule.family, expected.at(letter).first) << rule.code;
    ++counts[letter];
  }
  // operator[] inserts 0 for a letter with no entries, so a family missing from the catalogue
  // fails with a count of 0.
  for (const auto& [letter, family] : expected) EXPECT_EQ(counts[letter], family.second) << letter;
}

TEST(Catalogue, FlagsAndStampsOfBuiltInEntries) {
  // The set lists the 17 project-wide codes. Every other entry must have project_wide false.
  const std::set<std::string> project_wide = {
      "ZEMTH101", "ZEMTH201", "ZEMTH301", "ZEMTH302", "ZEMTH303", "ZEMTH304",
      "ZEMTH305", "ZEMTR500", "ZEMTR501", "ZEMTR502", "ZEMTR503", "ZEMTT001",
      "ZEMTT002", "ZEMTT003", "ZEMTT004", "ZEMTT101", "ZEMTX201",
  };
  // A repeated code in the initializer would shrink the set without notice; this size check
  // catches it.
  ASSERT_EQ(project_wide.size(), 17u);
  for (const rilo::RuleMetadata& rule : rilo::catalogue()) {
    EXPECT_TRUE(rule.enabled_by_default) << rule.code;
    EXPECT_FALSE(rule.custom) << rule.code;
    EXPECT_EQ(rule.implementation_fingerprint, rilo::kBuiltinImplementationFingerprint) << rule.code;
    EXPECT_EQ(rule.project_wide, project_wide.contains(rule.code)) << rule.code;
    // ZEMTX002 is the only entry that carries guidance.
    EXPECT_EQ(rule.guidance.has_value(), rule.code == "ZEMTX002") << rule.code;
    EXPECT_FALSE(rule.slug.empty() || rule.message.empty() || rule.remediation.empty())
        << rule.code;
  }
}

// catalogue() returns its vector by value: editing the copy does not change the next call. Two
// JSON renders are also equal byte for byte.
TEST(Catalogue, EveryCallBuildsEqualFreshEntries) {
  std::vector<rilo::RuleMetadata> first = rilo::catalogue();
  first.front().message = "changed by the caller";
  EXPECT_NE(rilo::catalogue().front().message, first.front().message);
  EXPECT_EQ(rilo::catalogue_json(), rilo::catalogue_json());
}

TEST(CatalogueJson, IsCompactWithKeysInDeclaredOrder) {
  const std::string text = rilo::catalogue_json();
  bool in_string = false;
  // A small scanner tracks whether it is inside a string. Inside a string, a backslash skips the
  // next character, so an escaped quote does not end the string. White space outside strings
  // fails.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string && c == '\\') {
      ++i;
    } else if (c == '"') {
      in_string = !in_string;
    } else if (!in_string) {
      ASSERT_TRUE(c != ' ' && c != '\n' && c != '\t' && c != '\r') << "whitespace at " << i;
    }
  }
  // White space inside strings passes the scan above, so this separately requires that no raw line
  // feed appears anywhere.
  EXPECT_EQ(text.find('\n'), std::string::npos) << "line feeds must be escaped";

  // Ten keys in this fixed order. "guidance" is written even when it is null.
  const std::vector<std::string> declared = {
      "code",     "family",   "slug", "message", "remediation",
      "guidance", "implementation_fingerprint", "enabled_by_default",
      "project_wide", "custom",
  };
  // The keys are read from the raw text, so this compares the order they were written in.
  const auto orders = key_orders_of_array(rules_array_text(text));
  ASSERT_EQ(orders.size(), 44u);
  for (const auto& keys : orders) EXPECT_EQ(keys, declared);

  const json::Array rules = parsed(text).as_object().at("rules").as_array();
  for (const json::Value& rule : rules) {
    const json::Object& fields = rule.as_object();
    // guidance must be null for every code except ZEMTX002, and an object there.
    EXPECT_EQ(fields.at("guidance").is_null(), fields.at("code").as_string() != "ZEMTX002");
  }
}

// Entries whose texts carry double quotes and angle brackets, written byte for byte.
TEST(CatalogueJson, WritesEntriesByteForByte) {
  // The fingerprint is spliced into each expected entry, so the entries stay valid when it
  // changes.
  const std::string version(rilo::kBuiltinImplementationFingerprint);
  const std::string entries[] = {
      R"({"code":"ZEMTL101","family":"layers","slug":"declared-table-references",)"
      R"("message":"table dependencies must use __ref or __source",)"
      R"("remediation":"Replace this qualified table with __ref(\"<model>\") or )"
      R"(__source(\"<source>\") so it participates in the DAG.",)"
      R"("guidance":null,"implementation_fingerprint":")" + version + R"(",)"
      R"("enabled_by_default":true,"project_wide":false,"custom":false})",
      R"({"code":"ZEMTT004","family":"sql-tests","slug":"structured-test-name",)"
      R"("message":"every SQL unit-test block must have a target-aware )"
      R"(subject__expected_behavior name",)"
      R"("remediation":"Add name \"<resolved_subject>__<expected_behavior>\" to this )"
      R"(TEST header.","guidance":null,"implementation_fingerprint":")" + version + R"(",)"
      R"("enabled_by_default":true,"project_wide":true,"custom":false})",
      R"({"code":"ZEMTH002","family":"hygiene","slug":"named-numeric-decisions",)"
      R"("message":"non-canonical numeric comparisons must use constants",)"
      R"("remediation":"Declare the threshold as a CONSTANT and compare through )"
      R"(@const(\"<name>\"); only -1, 0, and 1 are self-explanatory.","guidance":null,)"
      R"("implementation_fingerprint":")" + version + R"(","enabled_by_default":true,)"
      R"("project_wide":false,"custom":false})",
  };
  const std::string text = rilo::catalogue_json();
  for (const std::string& entry : entries) {
    // Each entry must appear as one contiguous run. This pins the escaped quotes, the angle
    // brackets and the key order.
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  }
}

// The remediation of ZEMTX002 is its lead sentence followed by the three guidance texts, all
// joined by blank lines. The guidance is also written on its own, to check its key order and that
// line feeds are escaped as \n.
TEST(CatalogueJson, MinimumTestsCarriesItsGuidanceTwice) {
  const std::string good_example =
      "For example:\n\nTEST();\n\nWITH\n__ref__upstream_model AS (\n"
      "  SELECT 1 AS order_id, 2 AS quantity\n),\n__expected__example_model AS (\n"
      "  SELECT 1 AS order_id, 4 AS doubled_quantity\n)\nSELECT 1";
  const std::string anti_tautology =
      "Choose input rows and concrete expected values that exercise the model's actual "
      "filter, join, aggregation, or mapping. Do not merely assert that inputs survive "
      "unchanged or re-derive expected values with the model's own logic.";
  const std::string mutation_check =
      "Prove the test is failable: temporarily perturb the model logic or expected value, "
      "confirm the test fails, then revert the mutation.";
  // Pins the length of the example, so that an edit to the literal itself is noticed.
  ASSERT_EQ(good_example.size(), 183u);

  const json::Array rules = parsed(rilo::catalogue_json()).as_object().at("rules").as_array();
  const json::Object& rule = rule_named(rules, "ZEMTX002");
  ASSERT_TRUE(rule.at("guidance").is_object());
  const json::Object& guidance = rule.at("guidance").as_object();
  EXPECT_EQ(guidance.at("good_example").as_string(), good_example);
  EXPECT_EQ(guidance.at("anti_tautology").as_string(), anti_tautology);
  EXPECT_EQ(guidance.at("mutation_check").as_string(), mutation_check);
  EXPECT_EQ(rule.at("remediation").as_string(),
            "Add a SQL unit test that mocks each real import and asserts concrete "
            "transformed rows.\n\n" +
                good_example + "\n\n" + anti_tautology + "\n\n" + mutation_check);

  const auto entries = rilo::catalogue();
  // Searches by projection on the code member. A miss yields end(), which the assertion below
  // rejects before guidance is dereferenced.
  const auto entry = std::ranges::find(entries, "ZEMTX002", &rilo::RuleMetadata::code);
  ASSERT_NE(entry, entries.end());
  std::string written;
  json::Writer out(written);
  rilo::write_rule_guidance(out, *entry->guidance);
  EXPECT_TRUE(written.starts_with(R"({"good_example":"For example:\n\nTEST();\n\nWITH\n)"))
      << written;
  EXPECT_NE(written.find(R"(","anti_tautology":"Choose input rows)"), std::string::npos);
  EXPECT_NE(written.find(R"(","mutation_check":"Prove the test)"), std::string::npos);
}

// An entry as written, without the package version its implementation fingerprint carries.
std::string entry_text(rilo::RuleMetadata entry) {
  // The entry is taken by value, so clearing the fingerprint changes only this copy. The digests
  // therefore do not depend on the package version.
  entry.implementation_fingerprint.clear();
  std::string text;
  json::Writer out(text);
  rilo::write_rule_metadata(out, entry);
  return text;
}

// Every text of the catalogue enters the ruleset fingerprint and so every cache identity.
// Each digest below was taken after checking the entry's texts by hand; a deliberate
// change of a text must update its digest. A mismatch shows the entry as it now is.
struct EntryDigest {
  std::string_view code;
  std::string_view digest;
};

// The digests are listed in catalogue order and paired with entries by index, not by lookup. A new
// entry or a reorder therefore shifts every later pairing.
constexpr EntryDigest kEntryDigests[] = {
    {"ZEMTH001", "b2e668998a75ddd950f5ca8d7bb4fed3d9cc7cc06fc550d6c0568a363a01d995"},
    {"ZEMTH002", "fb2b72527702bc70f53b6fd13c51abb1a55d66d38a91dfdc9935a7370a96580f"},
    {"ZEMTH101", "402344b5c3256f0c3be80a65bc61904defb9d1c6ad90ab6375fe1dc084c3adff"},
    {"ZEMTH201", "ff94b035a89fe8ad9db8e675f6d1dbbfd1754a006fdfd62b66ee08598b99c944"},
    {"ZEMTH301", "809d6c909f4c98611733068f2751c4e1d776166cab465c4597a872693ded0863"},
    {"ZEMTH302", "e6db4cfcee5e017c9ad6c1f54d6ac707e528e26090afe1684b79c615755b21ea"},
    {"ZEMTH303", "8d3aa4c82ee60397ebed87228b43c1da77772eded345f2497c58e9971178fcb4"},
    {"ZEMTH304", "7e20b09b999ed90614866fa86fdd161321c5ac8a4ad0ced63a77735dc5af84ea"},
    {"ZEMTH305", "6a859fcb1585692cddc08e49a87efe62ad4cf0c9549e35657cf4c8fc3ca601ad"},
    {"ZEMTJ001", "cac48e64468ead93ccd7ea688379ce3d3f6a4663d3b8fed93d221b63be791293"},
    {"ZEMTJ002", "9dd3dbf832e398e4448b24c51ac6b52368f4a75fbe6b9efa7994325ec3c57aef"},
    {"ZEMTJ101", "c48aa3739eda0e0decad7b3c4c4bef66481b9a255e2a0313842996392a675b8e"},
    {"ZEMTL001", "2baed4010ded773414329d90c8b6a51e34b202fc44d660286ab8b1a40d9f3446"},
    {"ZEMTL101", "2767114ecb130105b4c0d7a7529a75e37b4b9c89cba52604907d65504561760c"},
    {"ZEMTN001", "f3e6e9b9d8c61ea4cbc973b163bb19f014e85d0dc4e6724d6d319981831c287c"},
    {"ZEMTN002", "acecf0896659bde5336a44dd909d96d66e48c137a461bbf5d7162bc2d53137fa"},
    {"ZEMTN003", "d795eac488f2b1293dd6a3147b4e7369314490df6c7399a7c688405f6746aadc"},
    {"ZEMTR001", "1dd3df2d5b9b437f61febcbdbf10c0d6fbd637df295e180600ca6ebe337877f8"},
    {"ZEMTR002", "269034393cc20bb01468558b871647373a9b8020cd03e58b0e4ce6ef364a2cd0"},
    {"ZEMTR201", "b3a284799a0b260e7912fd9d9e4f89235a58358d20776da983559d8812857662"},
    {"ZEMTR301", "ce7bd88ac6573628cbfd91e5988e0281547e9ff5917fc318e4cba4cd310842c2"},
    {"ZEMTR401", "1be873af0b87df191a3598c47ba2ccd75968c4c1c27dbaa2c89bc6f783f9317d"},
    {"ZEMTR500", "d85bb2390299c4328b7df279d4d6817b0ff1f6b93b5b5ab5b8538a63a15f8324"},
    {"ZEMTR501", "5664f2ff1a9f3293479d321364324486957a8d45c85b80fcd4897fbc9902f491"},
    {"ZEMTR502", "5b0912ea7be36a68877c108e7e03e3dcf72c7a52acacfb03d39618b08ac3c129"},
    {"ZEMTR503", "aeada094028572a75b391646ae3e7918e5554edc0cff489d88b635fa7991e8d1"},
    {"ZEMTS000", "3be2e462112a1ab4cd258244c489b4207ae4d52bc8ee755c5d13a19c4e127818"},
    {"ZEMTS001", "2cefdc60525d366cf1f0f50e1594e44d67896457209a43c8d5fd27b1fd0738b1"},
    {"ZEMTS002", "fa4f1e2ed43f8b09beff94002c9aac6695fb361a9f018208349b49100c7f6055"},
    {"ZEMTS101", "39aa3611878067a69d00574f65d8ecb8bb38f2d2f2e14a9a2a866bf9e95583a5"},
    {"ZEMTS201", "3b2e56939a2a66df96f44aefc180314b000b73fd29cfc3f8cef31264e3dfa93f"},
    {"ZEMTS202", "b9df3c942ab399a726f2e1ee7aa7f25a476e34e76355150749763115ccfe0231"},
    {"ZEMTS301", "4b89dadb110eebf618a496f22f69e276ef0521d0ca7460c6b0ed70fd01352a4a"},
    {"ZEMTS302", "3dc6ba94059e80099c287552c5bdb94e9d241774dfd4c706d8cd8eaad920b5c6"},
    {"ZEMTS401", "6ade5384c4740ed94463903e845be16ebd908b6464cdf8474cde90fac0dc9bbb"},
    {"ZEMTS501", "6755dbe9f0540e9f2bae0cb584f84fb78851b10fb1b9625ec2852c06990b8739"},
    {"ZEMTT001", "1487aeefff6ec042a87f145451c82fe3ec51c5b078b4c4455cda1811e5af9527"},
    {"ZEMTT002", "6ddae81015ff42ca8effa44fef6130cd259f2dc38c30cb5165ebcc42960b8f01"},
    {"ZEMTT003", "ddb4fb1f9060a03cfdf9180dc940c35b8d130fda61c211c4d0cf8599b9d87864"},
    {"ZEMTT004", "5b6b85c63a8d06839461a61f1302601d91b729ead6903de06449dace48bd56fa"},
    {"ZEMTT101", "f6d3366f47cbd076dafb137b680e969d37fd6f73074e861e9c4a79f7b1a799ad"},
    {"ZEMTX001", "98d402636cfb2a477787d03cca5e08d64f0d88622d476e39afe6adb1dd88cce4"},
    {"ZEMTX002", "2b2dd896b5f81573d871ac47e8d46c9e2bb467c0bc50c6ee3d233bf153cc48e9"},
    {"ZEMTX201", "30f69541d5787c3a45f9e7ebea79e1a8aee646772c39aa05ecdfe97fe1584d9c"},
};

// The size check comes first, so indexing kEntryDigests stays in range. A mismatch prints the
// entry's current text.
TEST(CatalogueJson, EveryEntryIsUnchanged) {
  const std::vector<rilo::RuleMetadata> entries = rilo::catalogue();
  ASSERT_EQ(entries.size(), std::size(kEntryDigests));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string text = entry_text(entries[i]);
    EXPECT_EQ(entries[i].code, kEntryDigests[i].code);
    EXPECT_EQ(policy::sha256_hex(text), kEntryDigests[i].digest) << text;
  }
}

TEST(RuleMetadataJson, WritesCustomEntriesAndListsInGivenOrder) {
  // The slug holds a real tab, which must be written as the two-character escape \t. An empty
  // fingerprint is written as "".
  const rilo::RuleMetadata custom{
      .code = "XZEMTA001",
      .family = "acme",
      .slug = "tab\there",
      .message = "m",
      .remediation = "r",
      .guidance = std::nullopt,
      .implementation_fingerprint = "",
      .enabled_by_default = false,
      .project_wide = true,
      .custom = true,
  };
  rilo::RuleMetadata second = custom;
  // The second entry's code sorts before the first, so the output shows that write_rule_list keeps
  // the given order.
  second.code = "XZEMTA000";
  const std::vector<rilo::RuleMetadata> rules = {custom, second};
  std::string text;
  json::Writer out(text);
  rilo::write_rule_list(out, rules);
  const std::string one =
      R"({"code":"XZEMTA001","family":"acme","slug":"tab\there","message":"m",)"
      R"("remediation":"r","guidance":null,"implementation_fingerprint":"",)"
      R"("enabled_by_default":false,"project_wide":true,"custom":true})";
  std::string two = one;
  // Only the first "A001" is replaced, and that is the one in the code, because the code is
  // written before any other field.
  two.replace(two.find("A001"), 4, "A000");
  EXPECT_EQ(text, "[" + one + "," + two + "]");
}

}  // namespace
