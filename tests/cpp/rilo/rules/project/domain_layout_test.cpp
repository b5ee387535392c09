/*
 * Checks the domain layout pass. It places each model path under a domain and a level and reports
 * four rule codes: ZEMTR500 for paths that are unresolved or ambiguous, ZEMTR502 for owner paths
 * deeper than the configured maximum, ZEMTR501 for owners that hold both direct and child-owned
 * models, and ZEMTR503 for sibling directories that share a token prefix. Each test builds a
 * request of bare model paths through the fixture, may edit the layout config or thresholds, and
 * then compares the faults in order after narrowing the selection to the codes under test.
 */
#include "rilo/rules/project/domain_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project_fixture.h"

namespace {

using project_test::codes_and_paths;
using project_test::Reported;
using project_test::reported;
using project_test::selected_codes;
using project_test::with_models;

// The selection used when a test passes no codes, so every layout code is on.
const std::vector<std::string> kLayoutCodes = {"ZEMTR500", "ZEMTR501", "ZEMTR502", "ZEMTR503"};

// Passes only the named codes to evaluate_project, so a test sees the faults of those rules alone;
// OnlySelectedRulesReport checks that this narrowing holds.
std::vector<rilo::Fault> layout_faults(const rilo::EvaluateRequest& request,
                                       const std::vector<std::string>& codes = kLayoutCodes) {
  return rilo::domain_layout::evaluate_project(selected_codes(codes), request);
}

TEST(DomainLayout, PlacementFaults) {
  // Only the last path resolves cleanly. The first has nothing between models and the level, the
  // second is not under models, and the third contains mart twice, which gives two candidates.
  const auto request = with_models({"models/mart/x.sql", "analysis/sales/mart/x.sql",
                                    "models/sales/mart/orders/mart/x.sql",
                                    "models/sales/mart/orders/order_totals.sql"});
  // The listed levels are the defaults of an untouched config, in their configured order.
  const std::string move_remediation =
      "Move this model beneath one of the configured levels: staging, intermediate/clean, "
      "intermediate/enriched, mart.";
  EXPECT_EQ(reported(layout_faults(request, {"ZEMTR500"})),
            (std::vector<Reported>{
                {"ZEMTR500", "models/mart/x.sql",
                 "model does not resolve beneath a configured domain root and level",
                 move_remediation},
                {"ZEMTR500", "analysis/sales/mart/x.sql",
                 "model does not resolve beneath a configured domain root and level",
                 move_remediation},
                {"ZEMTR500", "models/sales/mart/orders/mart/x.sql",
                 "model has ambiguous domain-root and level candidates: sales at mart, "
                 "sales/mart/orders at mart",
                 "Set rilo.layout.domain_roots to the intended normalized roots."},
            }));
}

// The remediation joins the configured levels with ", " in their given order. With no levels the
// list is empty, so the sentence ends straight after the colon.
TEST(DomainLayout, UnresolvedRemediationListsLevelsAsConfigured) {
  auto request = with_models({"models/x.sql"});
  request.config.layout.levels = {"gold", "silver/clean"};
  EXPECT_EQ(reported(layout_faults(request, {"ZEMTR500"})).at(0).remediation,
            "Move this model beneath one of the configured levels: gold, silver/clean.");
  request.config.layout.levels = {};
  EXPECT_EQ(reported(layout_faults(request, {"ZEMTR500"})).at(0).remediation,
            "Move this model beneath one of the configured levels: .");
}

// The default maximum ownership depth is 1. order_totals.sql, one owner below sales/mart, passes,
// while daily/x.sql has depth 2 and we"ird/mart/a/b/c/y.sql has depth 3. The quote in the domain
// is backslash-escaped inside the quoted message but left raw in the remediation.
TEST(DomainLayout, OwnershipDepth) {
  const auto request = with_models({"models/sales/mart/orders/order_totals.sql",
                                    "models/sales/mart/orders/daily/x.sql",
                                    "models/we\"ird/mart/a/b/c/y.sql"});
  EXPECT_EQ(reported(layout_faults(request, {"ZEMTR502"})),
            (std::vector<Reported>{
                {"ZEMTR502", "models/sales/mart/orders/daily/x.sql",
                 "domain \"sales\" level \"mart\" has ownership depth 2; configured maximum is 1",
                 "Flatten this path beneath sales/mart, promote part of it into the domain root, "
                 "or set rilo.thresholds.max_subdomain_depth to at least 2."},
                {"ZEMTR502", "models/we\"ird/mart/a/b/c/y.sql",
                 "domain \"we\\\"ird\" level \"mart\" has ownership depth 3; configured maximum "
                 "is 1",
                 "Flatten this path beneath we\"ird/mart, promote part of it into the domain "
                 "root, or set rilo.thresholds.max_subdomain_depth to at least 3."},
            }));
  auto relaxed = request;
  relaxed.config.thresholds["max_subdomain_depth"] = 3;
  // A maximum of 3 covers the deepest path, so a fault needs a depth strictly greater than the
  // maximum.
  EXPECT_TRUE(layout_faults(relaxed, {"ZEMTR502"}).empty());
  relaxed.config.thresholds["max_subdomain_depth"] = 0;
  // A maximum of 0 reports every model that has any owner, including order_totals.sql at depth 1,
  // so all three paths fault.
  EXPECT_EQ(layout_faults(relaxed, {"ZEMTR502"}).size(), 3u);
}

// There is one fault per mixed owner, placed at its first direct model by name and naming a model
// under its first child directory by name. The level owner sales/mart is reported before its child
// owner sales/mart/orders, even though orders/a.sql sorts before top.sql.
TEST(DomainLayout, MixedOwners) {
  const auto request = with_models({
      "models/sales/mart/orders/a.sql",
      "models/sales/mart/orders/daily/b.sql",
      "models/sales/mart/orders/c.sql",
      "models/sales/mart/orders/daily/d.sql",
      // At the level directory itself; the first child by name that holds a model is
      // alpha, registered last, whose model sits one directory further down.
      "models/sales/mart/top.sql",
      "models/sales/mart/zeta/z.sql",
      "models/sales/mart/alpha/deep/a.sql",
  });
  EXPECT_EQ(
      reported(layout_faults(request, {"ZEMTR501"})),
      (std::vector<Reported>{
          {"ZEMTR501", "models/sales/mart/top.sql",
           "owner \"sales/mart\" mixes direct model \"models/sales/mart/top.sql\" with "
           "child-owned model \"models/sales/mart/alpha/deep/a.sql\"",
           "Keep this owner as a leaf and flatten its child models, or move every direct model "
           "into a meaningfully named child owner."},
          {"ZEMTR501", "models/sales/mart/orders/a.sql",
           "owner \"sales/mart/orders\" mixes direct model \"models/sales/mart/orders/a.sql\" "
           "with child-owned model \"models/sales/mart/orders/daily/b.sql\"",
           "Keep this owner as a leaf and flatten its child models, or move every direct model "
           "into a meaningfully named child owner."},
      }));
}

// Under sales/mart, order_items and order_returns share the token order, while customers shares
// nothing; under order_items, daily_x and daily_y share daily. Each fault sits at the first model
// of the first sibling in token order, and the shallower group comes first.
TEST(DomainLayout, SharedOwnerPrefixes) {
  const auto request = with_models({
      "models/sales/mart/customers/c.sql",
      "models/sales/mart/order_returns/b.sql",
      "models/sales/mart/order_items/a.sql",
      "models/sales/mart/order_items/daily_x/d.sql",
      "models/sales/mart/order_items/daily_y/e.sql",
  });
  EXPECT_EQ(reported(layout_faults(request, {"ZEMTR503"})),
            (std::vector<Reported>{
                {"ZEMTR503", "models/sales/mart/order_items/a.sql",
                 "2 sibling owner directories encode the implicit owner or bucket \"order\"",
                 "Consolidate these siblings beneath order/, or rename them when the shared "
                 "token prefix is not a real concern."},
                {"ZEMTR503", "models/sales/mart/order_items/daily_x/d.sql",
                 "2 sibling owner directories encode the implicit owner or bucket \"daily\"",
                 "Consolidate these siblings beneath daily/, or rename them when the shared "
                 "token prefix is not a real concern."},
            }));
  // Builds a copy with only the shared-prefix minimum changed, which leaves the original request
  // intact for the next call.
  auto request_with = [&](uint32_t minimum) {
    auto changed = request;
    changed.config.thresholds["min_shared_owner_prefix_directories"] = minimum;
    return changed;
  };
  // A minimum of 0 turns the rule off rather than reporting every directory, and a minimum of 3
  // exceeds the two siblings in each group.
  EXPECT_TRUE(layout_faults(request_with(0), {"ZEMTR503"}).empty());
  EXPECT_TRUE(layout_faults(request_with(3), {"ZEMTR503"}).empty());
}

// Domain directories are grouped by parent as well: order_items and order_returns under
// retail_east, and retail_east and retail_west under models. The deeper group is reported first,
// and the retail fault lands at retail_east's model because east sorts before west.
TEST(DomainLayout, SharedDomainPrefixesDescendantsFirst) {
  const auto request = with_models({
      "models/retail_west/mart/c.sql",
      "models/retail_east/order_items/mart/a.sql",
      "models/retail_east/order_returns/mart/b.sql",
  });
  EXPECT_EQ(
      reported(layout_faults(request, {"ZEMTR503"})),
      (std::vector<Reported>{
          {"ZEMTR503", "models/retail_east/order_items/mart/a.sql",
           "2 sibling domain directories encode the implicit owner or bucket \"order\"",
           "Consolidate these siblings beneath order/, or rename them when the shared token "
           "prefix is not a real concern."},
          {"ZEMTR503", "models/retail_east/order_items/mart/a.sql",
           "2 sibling domain directories encode the implicit owner or bucket \"retail\"",
           "Consolidate these siblings beneath retail/, or rename them when the shared token "
           "prefix is not a real concern."},
      }));
}

// Per-model faults (ZEMTR500, ZEMTR502) follow request order, and ZEMTR501 comes next. ZEMTR503
// follows for owner trees sorted by domain and level, (a, staging) before (b, mart), and then for
// domain directories. (a, mart) has the single child p, so it gives no prefix fault. ZEMTH301
// comes last, at the macro declared with no bucket path.
TEST(DomainLayout, FaultOrder) {
  auto request = with_models({
      "models/b/mart/x_1/m.sql",          // owner tree (b, mart)
      "models/b/mart/x_2/m.sql",
      "models/a/staging/y_1/m.sql",       // owner tree (a, staging)
      "models/a/staging/y_2/m.sql",
      "models/nowhere.sql",               // ZEMTR500
      "models/a/mart/p/q/m.sql",          // ZEMTR502, owner tree (a, mart)
      "models/a/mart/p/m.sql",            // ZEMTR501 in (a, mart)
      "models/a/mart/mart/m.sql",         // ambiguous: ZEMTR500, registered nowhere
      "models/dom_1/mart/m.sql",          // domain prefixes
      "models/dom_2/mart/m.sql",
  });
  // Without the intermediate levels only staging and mart can place a model, which keeps the
  // expected trees small.
  request.config.layout.levels = {"staging", "mart"};
  request.scope_index.declarations = {
      project_test::declaration("macros/x.sql", rilo::DeclarationKind::Macro, "macros", "macros"),
      project_test::declaration("macros/b/y.sql", rilo::DeclarationKind::Macro, "macros",
                                "macros", "b")};
  // ZEMTH301 is added to show that this pass reports it too, after every layout fault.
  std::vector<std::string> codes = kLayoutCodes;
  codes.push_back("ZEMTH301");
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(codes_and_paths(layout_faults(request, codes)),
            (std::vector<P>{
                {"ZEMTR500", "models/nowhere.sql"},
                {"ZEMTR502", "models/a/mart/p/q/m.sql"},
                {"ZEMTR500", "models/a/mart/mart/m.sql"},
                {"ZEMTR501", "models/a/mart/p/m.sql"},
                {"ZEMTR503", "models/a/staging/y_1/m.sql"},
                {"ZEMTR503", "models/b/mart/x_1/m.sql"},
                {"ZEMTR503", "models/dom_1/mart/m.sql"},
                {"ZEMTH301", "macros/x.sql"},
            }));
}

TEST(DomainLayout, OnlySelectedRulesReport) {
  // The paths are chosen so that each code fires on its own: x.sql is unresolved, p/a.sql sits at
  // depth 2, owner o mixes b.sql with child p, and the siblings o and o_1 share the token o.
  auto request = with_models({"models/x.sql", "models/s/mart/o/p/a.sql", "models/s/mart/o/b.sql",
                              "models/s/mart/o_1/c.sql"});
  std::vector<std::string> all = kLayoutCodes;
  for (const std::string& code : all) {
    for (const rilo::Fault& fault : layout_faults(request, {code})) {
      EXPECT_EQ(fault.code, code);
    }
    EXPECT_FALSE(layout_faults(request, {code}).empty()) << code;
  }
  // An empty selection yields no faults at all.
  EXPECT_TRUE(rilo::domain_layout::evaluate_project({}, request).empty());
}

TEST(DomainLayout, DeepOwnerTreesNeitherRecurseNorOverflow) {
  // The path has 100,000 nested o directories. Only the deepest owner holds both a direct model
  // and children, and only its children o and o_1 share a prefix, while every shallower owner has
  // a single child. The result is exactly one ZEMTR501 and one ZEMTR503.
  std::string deep = "models/s/mart";
  for (int i = 0; i < 100'000; ++i) deep += "/o";
  auto request = with_models({deep + "/x.sql", deep + "/o/y.sql", deep + "/o_1/z.sql"});
  const auto faults = layout_faults(request, {"ZEMTR501", "ZEMTR503"});
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].code, "ZEMTR501");
  EXPECT_EQ(faults[1].code, "ZEMTR503");
}

}  // namespace
