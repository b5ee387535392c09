// The model name grammar and the checks of names: ZEMTR001, ZEMTR201, ZEMTR301.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model_fixture.h"
#include "rilo/rules/model/name_grammar.h"

namespace {

using rules_test::catalogue_rule;
using rules_test::evaluate;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

constexpr std::string_view kSql = "WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src";

// Starts from the fixture model and replaces its name and references; the default empty list drops
// the fixture's single ref to "orders", so the name rules see only the references a case passes
// in.
rilo::Model named(std::string name, std::vector<rilo::Reference> references = {}) {
  rilo::Model model = model_with_sql(std::string(kSql));
  model.name = std::move(name);
  model.references = std::move(references);
  return model;
}

// The kind string decides how a reference is treated: only the exact kind "ref" names a model, and
// the source-token cases show any other kind, even "Ref" or an empty one, counted as a source.
rilo::Reference ref(std::string name) { return {"ref", std::move(name), std::nullopt}; }
rilo::Reference source(std::string name) { return {"source", std::move(name), std::nullopt}; }

// Each row gives a name, whether it parses, and its expected parts; rows that do not parse leave
// the rest at defaults, which are never read. For example "sales__mart_v__orders__erp" yields
// domain "sales", layer "mart_v", source "erp" and the view marker, while "sales__mart__orders_"
// parses with a trailing single underscore and "sales__stg__orders__" does not.
TEST(ParseName, FollowsTheGrammar) {
  struct Case {
    std::string_view name;
    bool parses;
    std::string_view domain = "";
    std::string_view layer = "";
    std::optional<std::string_view> source = std::nullopt;
    bool view_marker = false;
  };
  const Case cases[] = {
      {"sales__stg__orders", true, "sales", "stg"},
      {"sales__mart_v__orders__erp", true, "sales", "mart_v", "erp", true},
      {"s__int_clean__o", true, "s", "int_clean"},
      {"a1_b__int_enriched__x_2__src_9", true, "a1_b", "int_enriched", "src_9"},
      {"sales__int_v__orders", true, "sales", "int_v", std::nullopt, true},
      {"sales__stg_v__orders", true, "sales", "stg_v", std::nullopt, true},
      {"sales__mart__orders_", true, "sales", "mart"},
      {"Sales__stg__orders", false},
      {"sales__stage__orders", false},
      {"sales__STG__orders", false},
      {"sales__stg", false},
      {"sales", false},
      {"", false},
      {"a__stg__b__c__d", false},
      {"sales__stg__1orders", false},
      {"sales__stg__orders__1erp", false},
      {"sales__stg__orders__", false},
      {"sales__stg____orders", false},
      {"__stg__orders", false},
      {"sales___stg__orders", false},  // the third underscore starts the layer segment
      {"sales__stg___orders", false},
      {"sales__stg__ord-ers", false},
      {"sales__stg__ordérs", false},
      {"sales__stg__orders ", false},
  };
  for (const Case& c : cases) {
    const std::optional<rilo::NameParts> parts = rilo::parse_name(c.name);
    // ASSERT ends the test on the first wrong parse outcome, so the field checks below never read
    // an empty result.
    ASSERT_EQ(parts.has_value(), c.parses) << c.name;
    if (!parts) continue;
    EXPECT_EQ(parts->domain, c.domain) << c.name;
    // Dereferenced without a check: the test relies on every parsed name having a layer.
    EXPECT_EQ(parts->layer->name, c.layer) << c.name;
    // The expected source is a string_view, so it is turned into an optional string before
    // comparing; nullopt means the name has no fourth segment.
    EXPECT_EQ(parts->source, c.source ? std::optional<std::string>(*c.source) : std::nullopt)
        << c.name;
    EXPECT_EQ(parts->view_marker, c.view_marker) << c.name;
  }
}

// Ranks are stg and stg_v 0, int_clean 1, int_v and int_enriched 2, mart and mart_v 3; the _v
// layers of staging and mart share their base layer's folder.
TEST(ParseName, LayersRankAndLiveInTheirFolders) {
  struct Case {
    std::string_view layer;
    unsigned rank;
    std::string_view folder;
  };
  const Case cases[] = {
      {"stg", 0, "staging"},        {"stg_v", 0, "staging"},
      {"int_clean", 1, "intermediate/clean"},
      {"int_v", 2, "intermediate"}, {"int_enriched", 2, "intermediate/enriched"},
      {"mart", 3, "mart"},          {"mart_v", 3, "mart"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rilo::layer_order(c.layer), c.rank) << c.layer;
    ASSERT_NE(rilo::find_layer(c.layer), nullptr) << c.layer;
    EXPECT_EQ(rilo::find_layer(c.layer)->folder, c.folder) << c.layer;
  }
  // An unknown layer ranks 3, the same as mart, so only find_layer returning null tells the two
  // apart.
  for (std::string_view other : {"", "int", "staging", "STG", "report"}) {
    EXPECT_EQ(rilo::layer_order(other), 3u) << other;
    EXPECT_EQ(rilo::find_layer(other), nullptr) << other;
  }
}

Seen r001(std::string message) { return {"ZEMTR001", 1, 1, std::move(message)}; }

// A second segment of "int" or "intermediate" gets the unsupported-intermediate message, while
// near misses such as "in" or "Int" get the grammar message; in the quoted forms a double quote
// becomes \" and a tab becomes \t.
TEST(ModelNameGrammar, NamesThatDoNotParse) {
  const std::string grammar = " does not follow <domain>__<layer>__<entity>[__<source>]";
  struct Case {
    std::string name;
    std::string message;  // empty: nothing reported
  };
  const Case cases[] = {
      {"sales__stg__orders", ""},
      {"sales__int__orders",
       R"(model "sales__int__orders" uses unsupported intermediate layer "int")"},
      {"sales__intermediate__orders",
       R"(model "sales__intermediate__orders" uses unsupported intermediate layer "intermediate")"},
      {"sales__in__orders", R"(model "sales__in__orders")" + grammar},
      {"sales__Int__orders", R"(model "sales__Int__orders")" + grammar},
      {"sales", R"(model "sales")" + grammar},
      {"", R"(model "")" + grammar},
      {"sales__", R"(model "sales__")" + grammar},
      {"Sales__stg__orders", R"(model "Sales__stg__orders")" + grammar},
      {"a__stg__b__c__d", R"(model "a__stg__b__c__d")" + grammar},
      // The second segment decides the message even when it is a valid layer and another
      // segment is what fails.
      {"sales__int_clean__Orders",
       R"(model "sales__int_clean__Orders" uses unsupported intermediate layer "int_clean")"},
      {"sales__int__a__b__c",
       R"(model "sales__int__a__b__c" uses unsupported intermediate layer "int")"},
      {"sales__int", R"(model "sales__int" uses unsupported intermediate layer "int")"},
      // Quoted form of the name and the segment.
      {"a\"b__int\tx__c", "model \"a\\\"b__int\\tx__c\" uses unsupported intermediate layer "
                          "\"int\\tx\""},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> expected =
        c.message.empty() ? std::vector<Seen>{} : std::vector<Seen>{r001(c.message)};
    // Default configuration, so no domain list applies and only the grammar decides.
    EXPECT_EQ(faults_of(named(c.name), {"ZEMTR001"}), expected) << c.name;
  }
}

// With no configured domains every parsed domain passes; once a list is set, a domain outside it
// is reported with its own remediation, compared case-sensitively, and a name that fails the
// grammar gets only the grammar fault.
TEST(ModelNameGrammar, DomainMustBeConfigured) {
  rilo::RiloConfig config;
  EXPECT_TRUE(faults_of(named("finance__stg__x"), {"ZEMTR001"}, config).empty());
  config.domains = {"sales", "ops"};
  EXPECT_TRUE(faults_of(named("sales__stg__x"), {"ZEMTR001"}, config).empty());
  EXPECT_TRUE(faults_of(named("ops__mart__x"), {"ZEMTR001"}, config).empty());
  // evaluate is called directly because Seen keeps no remediation.
  const auto faults = evaluate(named("finance__stg__x"), {"ZEMTR001"}, config);
  ASSERT_TRUE(faults.has_value()) << faults.error();
  ASSERT_EQ(faults->size(), 1u);
  EXPECT_EQ(faults->front().message, R"(model "finance__stg__x" uses unknown domain "finance")");
  EXPECT_EQ(faults->front().remediation,
            "Rename the model into a configured rilo domain, or add this domain to rilo.domains "
            "when it is an intentional project owner.");
  // Exact comparison; and a name that does not parse only gets the grammar message.
  EXPECT_EQ(faults_of(named("Sales__stg__x"), {"ZEMTR001"}, config),
            (std::vector<Seen>{r001(R"(model "Sales__stg__x")"
                                    " does not follow <domain>__<layer>__<entity>[__<source>]")}));
  // Configuring "Sales" does not admit the lower-case domain "sales".
  config.domains = {"Sales"};
  EXPECT_EQ(faults_of(named("sales__stg__x"), {"ZEMTR001"}, config),
            (std::vector<Seen>{r001(R"(model "sales__stg__x" uses unknown domain "sales")")}));
}

// Unlike the unknown-domain fault, a grammar fault carries the catalogue's remediation, and its
// path is the model's relative path, here the fixture default.
TEST(ModelNameGrammar, GrammarFaultsCarryTheCatalogueRemediation) {
  const auto faults = evaluate(named("sales__int__x"), {"ZEMTR001"});
  ASSERT_TRUE(faults.has_value()) << faults.error();
  ASSERT_EQ(faults->size(), 1u);
  EXPECT_EQ(faults->front().remediation, catalogue_rule("ZEMTR001").remediation);
  EXPECT_EQ(faults->front().path, rules_test::kModelPath);
}

// One source-token case: the model name, its references, the approved list and the retired map
// from token to replacement, with the single expected message and remediation.
struct TokenCase {
  std::string label;
  std::string name;
  std::vector<rilo::Reference> references;
  std::vector<std::string> approved;
  std::map<std::string, std::string> retired;
  std::string message;  // empty: nothing reported
  std::string remediation = "";
};

// Shared by every unapproved-token case; the retired cases instead name the replacement token in
// their remediation.
const std::string kUnapprovedRemediation =
    "Rename the source suffix to a token listed in rilo.approved_source_tokens at this model "
    "path.";

// The cases show the order of checks: a retired token among the model's own source and its source
// references wins over any unapproved one; otherwise the first unapproved token in
// name-then-reference order is reported, and an empty approved list accepts every token.
// References of kind "ref" are not tokens, so ref("x") with only "erp" approved reports nothing.
TEST(SourceTokens, RetiredBeforeUnapprovedAtMostOneFault) {
  const std::map<std::string, std::string> crm_retired = {{"crm", "crm_v2"}};
  const TokenCase cases[] = {
      {"no tokens", "sales__stg__orders", {ref("x")}, {"erp"}, crm_retired, ""},
      {"own source approved", "sales__stg__orders__erp", {}, {"erp"}, {}, ""},
      {"no approved list accepts all", "sales__stg__orders__zzz", {source("yyy")}, {}, {}, ""},
      {"retired own source, even when not approved", "sales__stg__orders__crm", {}, {"erp"},
       crm_retired, R"(model "sales__stg__orders__crm" uses retired source token "crm")",
       R"(Rename the model's source token to "crm_v2"; update references at the same model path.)"},
      {"retired reference after an approved own source", "sales__stg__orders__erp",
       {ref("crm"), source("crm")}, {"erp"}, crm_retired,
       R"(model "sales__stg__orders__erp" uses retired source token "crm")",
       R"(Rename the model's source token to "crm_v2"; update references at the same model path.)"},
      {"retired anywhere wins over an earlier unapproved token", "sales__stg__orders__zzz",
       {source("crm")}, {"erp"}, crm_retired,
       R"(model "sales__stg__orders__zzz" uses retired source token "crm")",
       R"(Rename the model's source token to "crm_v2"; update references at the same model path.)"},
      {"first unapproved in order", "sales__stg__orders__erp",
       {source("erp"), source("sap"), source("zzz")}, {"erp"}, {},
       R"(model "sales__stg__orders__erp" uses unapproved source token "sap")",
       kUnapprovedRemediation},
      {"any kind but exactly ref is a source", "sales__stg__orders",
       {{"Ref", "sap", std::nullopt}}, {"erp"}, {},
       R"(model "sales__stg__orders" uses unapproved source token "sap")",
       kUnapprovedRemediation},
      {"an empty kind too", "sales__stg__orders", {{"", "", std::nullopt}}, {"erp"}, {},
       R"(model "sales__stg__orders" uses unapproved source token "")", kUnapprovedRemediation},
      {"exact comparison", "sales__stg__orders__erp", {}, {"ERP"}, {},
       R"(model "sales__stg__orders__erp" uses unapproved source token "erp")",
       kUnapprovedRemediation},
      // A name that does not parse has no source of its own; its references still count.
      {"unparsed name", "Sales__stg__orders__sap", {}, {"erp"}, {}, ""},
      {"unparsed name with a source reference", "Sales__stg__orders__sap", {source("sap")},
       {"erp"}, {}, R"(model "Sales__stg__orders__sap" uses unapproved source token "sap")",
       kUnapprovedRemediation},
      {"quoted token", "sales__stg__orders", {source("a\"b")}, {"erp"}, {},
       R"(model "sales__stg__orders" uses unapproved source token "a\"b")",
       kUnapprovedRemediation},
      {"quoted replacement", "sales__stg__orders__crm", {}, {}, {{"crm", "new\nline"}},
       R"(model "sales__stg__orders__crm" uses retired source token "crm")",
       R"(Rename the model's source token to "new\nline"; update references at the same )"
       "model path."},
  };
  // A fresh configuration per case, so approved and retired lists never carry over between rows.
  for (const TokenCase& c : cases) {
    rilo::RiloConfig config;
    config.approved_source_tokens = c.approved;
    config.retired_source_tokens = c.retired;
    const auto faults = evaluate(named(c.name, c.references), {"ZEMTR201"}, config);
    ASSERT_TRUE(faults.has_value()) << faults.error();
    if (c.message.empty()) {
      EXPECT_TRUE(faults->empty()) << c.label;
      continue;
    }
    // Checking the size before the content also enforces that the rule reports at most one fault
    // per model.
    ASSERT_EQ(faults->size(), 1u) << c.label;
    EXPECT_EQ(rules_test::seen(*faults), (std::vector<Seen>{{"ZEMTR201", 1, 1, c.message}}))
        << c.label;
    // Seen drops remediation, so it is compared separately on the raw fault.
    EXPECT_EQ(faults->front().remediation, c.remediation) << c.label;
  }
}

// Only references of the exact kind "ref" are checked, one fault each in reference order:
// "orders", "sales__int__x" and "" fail the grammar, while the "source" kind and the upper-case
// "REF" kind are skipped whatever their names.
TEST(ReferenceNames, EachModelReferenceThatDoesNotParse) {
  const std::string remediation =
      "Rename the referenced model to <domain>__<layer>__<entity>[__<source>] and update this "
      "__ref at the current model path.";
  rilo::Model model = named("sales__mart__orders",
                            {ref("sales__stg__orders"), ref("orders"), source("erp_raw"),
                             {"REF", "Bad", std::nullopt}, ref("sales__int__x"), ref("")});
  const auto faults = evaluate(model, {"ZEMTR301"});
  ASSERT_TRUE(faults.has_value()) << faults.error();
  EXPECT_EQ(rules_test::seen(*faults),
            (std::vector<Seen>{
                {"ZEMTR301", 1, 1, R"(reference "orders" does not follow rilo model grammar)"},
                {"ZEMTR301", 1, 1,
                 R"(reference "sales__int__x" does not follow rilo model grammar)"},
                {"ZEMTR301", 1, 1, R"(reference "" does not follow rilo model grammar)"},
            }));
  for (const rilo::Fault& fault : *faults) EXPECT_EQ(fault.remediation, remediation);
  // Checked whatever the model's own name.
  model.name = "not a model name";
  // An unparsed model name adds no ZEMTR301 fault and does not stop the three reference faults.
  EXPECT_EQ(faults_of(model, {"ZEMTR301"}).size(), 3u);
}

}  // namespace
