// The checks of a model's layer: ZEMTS401 view marker, ZEMTL001 forward references,
// ZEMTR002 layer folder; and their order among the naming checks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model_fixture.h"

namespace {

using rules_test::evaluate;
using rules_test::faults_of;
using rules_test::model_with_sql;
using rules_test::Seen;

// Every model here shares this SQL, so faults come only from the name, path, config and references
// each test sets.
constexpr std::string_view kSql = "WITH src AS (SELECT * FROM __ref('orders')) SELECT * FROM src";

// References are cleared so that only those a test adds are judged.
rilo::Model model_at(std::string name, std::string relative_path) {
  rilo::Model model = model_with_sql(std::string(kSql), std::move(relative_path));
  model.name = std::move(name);
  model.references = {};
  return model;
}

// A "ref" reference to the given model name, with the third field unset.
rilo::Reference ref(std::string name) { return {"ref", std::move(name), std::nullopt}; }

// ZEMTS401 fires when a `_v` layer marker and `materialized == "view"` disagree. A marker with
// "table", with no setting, with "VIEW" or with an array is reported. No marker with "view" is
// reported too. No marker with "table", null, no setting or another key is not reported.
TEST(ViewMarker, NameAndMaterializationAgree) {
  const Seen reported{"ZEMTS401", 1, 1, "view materialization and model v marker must agree"};
  struct Case {
    std::string_view name;
    json::Object config;
    bool reported;
  };
  const Case cases[] = {
      {"sales__stg_v__orders", {{"materialized", "table"}}, true},
      {"sales__stg_v__orders", {{"materialized", "view"}}, false},
      {"sales__stg_v__orders", {}, true},
      {"sales__int_v__orders", {{"materialized", "VIEW"}}, true},
      {"sales__mart_v__orders__erp", {{"materialized", json::Array{"view"}}}, true},
      {"sales__mart_v__orders", {{"materialized", "view"}, {"contract", "enforced"}}, false},
      {"sales__stg__orders", {{"materialized", "view"}}, true},
      {"sales__int_clean__orders", {{"materialized", "view"}}, true},
      {"sales__stg__orders", {{"materialized", "table"}}, false},
      {"sales__stg__orders", {{"materialized", nullptr}}, false},
      {"sales__mart__orders", {}, false},
      {"sales__mart__orders", {{"materialization", "view"}}, false},
      // Only ZEMTR001 speaks about names that do not parse.
      {"sales__view_v__orders", {{"materialized", "table"}}, false},
      {"Sales__stg__orders", {{"materialized", "view"}}, false},
  };
  for (const Case& c : cases) {
    rilo::Model model = model_at(std::string(c.name), "models/x.sql");
    model.config = c.config;
    const std::vector<Seen> expected = c.reported ? std::vector<Seen>{reported}
                                                  : std::vector<Seen>{};
    EXPECT_EQ(faults_of(model, {"ZEMTS401"}), expected) << c.name;
  }
}

// From these cases, stg and stg_v share the first rank, followed by int_clean, then int_enriched
// with int_v, then mart with mart_v. Only a reference to a higher rank faults, for example stg to
// int_clean. References within a rank or backward are allowed.
TEST(ForwardReferences, OnlyToALaterLayer) {
  struct Case {
    std::string_view model;
    std::string_view reference;
    std::string_view message;  // empty: allowed
  };
  const Case cases[] = {
      {"sales__stg__a", "sales__int_clean__b",
       "sales__stg__a reaches forward from stg to int_clean via sales__int_clean__b"},
      {"sales__stg_v__a", "sales__mart_v__b__erp",
       "sales__stg_v__a reaches forward from stg_v to mart_v via sales__mart_v__b__erp"},
      {"sales__int_clean__a", "sales__int_v__b",
       "sales__int_clean__a reaches forward from int_clean to int_v via sales__int_v__b"},
      {"sales__int_enriched__a", "sales__mart__b",
       "sales__int_enriched__a reaches forward from int_enriched to mart via sales__mart__b"},
      {"sales__int_enriched__a", "sales__int_v__b", ""},
      {"sales__int_v__a", "sales__int_enriched__b", ""},
      {"sales__stg__a", "sales__stg_v__b", ""},
      {"sales__int_clean__a", "sales__stg__b", ""},
      {"sales__mart__a", "sales__stg__b", ""},
      {"sales__mart__a", "sales__mart_v__b", ""},
      // Names that do not parse are left to ZEMTR001 and ZEMTR301.
      {"sales__stg__a", "sales__marts__b", ""},
      {"sales__stg__a", "orders", ""},
      {"Sales__stg__a", "sales__mart__b", ""},
  };
  for (const Case& c : cases) {
    rilo::Model model = model_at(std::string(c.model), "models/x.sql");
    model.references = {ref(std::string(c.reference))};
    const std::vector<Seen> expected =
        c.message.empty() ? std::vector<Seen>{}
                          : std::vector<Seen>{{"ZEMTL001", 1, 1, std::string(c.message)}};
    EXPECT_EQ(faults_of(model, {"ZEMTL001"}), expected) << c.model << " -> " << c.reference;
  }
}

// One fault is raised for each forward model reference, in reference order. The "source" reference
// is not judged even though its name looks like a mart model. A reference into another domain
// (ops) still faults on layer alone.
TEST(ForwardReferences, OneFaultPerModelReferenceWithThePlainTexts) {
  rilo::Model model = model_at("sales__stg__orders", "models/x.sql");
  model.references = {ref("sales__mart__totals"), {"source", "sales__mart__raw", std::nullopt},
                      ref("sales__stg__other"), ref("ops__int_v__daily")};
  const auto faults = evaluate(model, {"ZEMTL001"});
  ASSERT_TRUE(faults.has_value()) << faults.error();
  EXPECT_EQ(rules_test::seen(*faults),
            (std::vector<Seen>{
                {"ZEMTL001", 1, 1,
                 "sales__stg__orders reaches forward from stg to mart via sales__mart__totals"},
                {"ZEMTL001", 1, 1,
                 "sales__stg__orders reaches forward from stg to int_v via ops__int_v__daily"},
            }));
  for (const rilo::Fault& fault : *faults) {
    EXPECT_EQ(fault.remediation, rules_test::catalogue_rule("ZEMTL001").remediation);
  }
}

// The layer's folders must appear as consecutive directories of the path, with the exact case:
// "intermediate" followed by "clean" for int_clean, "staging" for stg and stg_v, and "mart" for
// mart. Deeper folders may follow, the file name itself does not count, and "models//mart" is
// accepted.
TEST(LayerFolder, TheLayersFolderAmongTheDirectories) {
  struct Case {
    std::string_view name;
    std::string_view path;
    bool placed;
  };
  const Case cases[] = {
      {"sales__int_clean__x", "models/sales/intermediate/clean/x.sql", true},
      {"sales__int_clean__x", "intermediate/clean/x.sql", true},
      {"sales__int_clean__x", "models/intermediate/x.sql", false},
      {"sales__int_clean__x", "models/intermediate/enriched/clean/x.sql", false},
      {"sales__int_clean__x", "models/clean/intermediate/x.sql", false},
      {"sales__int_clean__x", "models/intermediate/clean", false},  // `clean` is the file
      {"sales__int_enriched__x", "a/intermediate/enriched/b/x.sql", true},
      {"sales__int_v__x", "models/intermediate/enriched/x.sql", true},
      {"sales__stg__x", "models/staging/x.sql", true},
      {"sales__stg_v__x", "staging/sub/deeper/x.sql", true},
      {"sales__stg__x", "models/Staging/x.sql", false},
      {"sales__stg__x", "models/staging_old/x.sql", false},
      {"sales__stg__x", "staging.sql", false},
      {"sales__stg__x", "staging", false},
      {"sales__stg__x", "", false},
      {"sales__mart__x", "models//mart/x.sql", true},
      {"sales__mart_v__x", "models/marts/x.sql", false},
      {"Sales__mart__x", "models/staging/x.sql", true},  // unparsed names are not judged
  };
  for (const Case& c : cases) {
    rilo::Model model = model_at(std::string(c.name), std::string(c.path));
    const std::vector<Seen> got = faults_of(model, {"ZEMTR002"});
    if (c.placed) {
      EXPECT_TRUE(got.empty()) << c.name << " at " << c.path;
    } else {
      // A misplaced model raises exactly one ZEMTR002 fault.
      ASSERT_EQ(got.size(), 1u) << c.name << " at " << c.path;
      EXPECT_EQ(got.front().code, "ZEMTR002");
    }
  }
}

// The message is `<layer> model "<name>" must live under a <folder>/ folder`. The folder is
// "intermediate/clean/" for int_clean but only "intermediate/" for int_v. The fault carries the
// model's own path.
TEST(LayerFolder, MessageNamesLayerModelAndFolder) {
  struct Case {
    std::string_view name;
    std::string_view message;
  };
  const Case cases[] = {
      {"sales__int_clean__x",
       R"(int_clean model "sales__int_clean__x" must live under a intermediate/clean/ folder)"},
      {"sales__stg_v__x", R"(stg_v model "sales__stg_v__x" must live under a staging/ folder)"},
      {"sales__int_v__x",
       R"(int_v model "sales__int_v__x" must live under a intermediate/ folder)"},
      {"sales__mart__x__erp",
       R"(mart model "sales__mart__x__erp" must live under a mart/ folder)"},
  };
  for (const Case& c : cases) {
    const auto faults = evaluate(model_at(std::string(c.name), "models/other/x.sql"), {"ZEMTR002"});
    ASSERT_TRUE(faults.has_value()) << faults.error();
    ASSERT_EQ(faults->size(), 1u) << c.name;
    EXPECT_EQ(faults->front().message, c.message);
    EXPECT_EQ(faults->front().remediation, rules_test::catalogue_rule("ZEMTR002").remediation);
    EXPECT_EQ(faults->front().path, "models/other/x.sql");
  }
}

// The codes are passed in reverse, yet the faults come in table order: S401, L001, R001, R002,
// R201, R301.
TEST(NamingAndLayers, FaultsFollowTheOrderOfTheTable) {
  rilo::Model model = model_at("sales__stg_v__orders__crm", "models/mart/orders.sql");
  model.references = {ref("sales__mart__totals"), ref("totals"),
                      {"source", "sap", std::nullopt}};
  // "sales" is not in `domains`, which gives the unknown-domain fault. "crm" is not in
  // `approved_source_tokens`, which gives the ZEMTR201 fault.
  rilo::RiloConfig config;
  config.domains = {"finance"};
  config.approved_source_tokens = {"erp"};
  const std::vector<std::string> codes = {"ZEMTR301", "ZEMTR201", "ZEMTR002", "ZEMTR001",
                                          "ZEMTL001", "ZEMTS401"};
  EXPECT_EQ(
      faults_of(model, codes, config),
      (std::vector<Seen>{
          {"ZEMTS401", 1, 1, "view materialization and model v marker must agree"},
          {"ZEMTL001", 1, 1,
           "sales__stg_v__orders__crm reaches forward from stg_v to mart via sales__mart__totals"},
          {"ZEMTR001", 1, 1,
           R"(model "sales__stg_v__orders__crm" uses unknown domain "sales")"},
          {"ZEMTR002", 1, 1,
           R"(stg_v model "sales__stg_v__orders__crm" must live under a staging/ folder)"},
          {"ZEMTR201", 1, 1,
           R"(model "sales__stg_v__orders__crm" uses unapproved source token "crm")"},
          {"ZEMTR301", 1, 1, R"(reference "totals" does not follow rilo model grammar)"},
      }));
  // A name that does not parse silences everything but the grammar and reference checks.
  model.name = "sales__stage__orders__crm";
  // With the unparsed name, ZEMTR201 now reports the "sap" source reference rather than the name's
  // "crm". The layer-based faults disappear.
  EXPECT_EQ(faults_of(model, codes, config),
            (std::vector<Seen>{
                {"ZEMTR001", 1, 1,
                 R"(model "sales__stage__orders__crm" does not follow )"
                 "<domain>__<layer>__<entity>[__<source>]"},
                {"ZEMTR201", 1, 1,
                 R"(model "sales__stage__orders__crm" uses unapproved source token "sap")"},
                {"ZEMTR301", 1, 1, R"(reference "totals" does not follow rilo model grammar)"},
            }));
}

}  // namespace
