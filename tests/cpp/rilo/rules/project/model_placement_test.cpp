/*
 * Checks resolve_model_path, which splits a model path into a domain, a level and the owner
 * directories beneath that level. It reports Unresolved when no placement fits, and Ambiguous with
 * one label per candidate when several fit. layout_paths turns a LayoutConfig's levels and domain
 * roots into the lookup the resolver takes, so each case builds a fresh config, converts it, then
 * resolves one path.
 */
#include "rilo/rules/project/model_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rilo::project::PlacementOutcome;

// Copied from a default-constructed config, so the cases follow whatever levels the defaults hold.
const std::vector<std::string> kDefaultLevels = rilo::LayoutConfig{}.levels;

struct Case {
  std::string path;
  std::vector<std::string> levels;
  std::vector<std::string> roots;
  PlacementOutcome outcome;
  // Resolved: domain, level, then the owners; ambiguous: the candidate labels.
  std::vector<std::string> expected;
};

// Flattens a placement into strings so that one expected vector covers every outcome; an
// unresolved placement always maps to an empty vector.
std::vector<std::string> described(const rilo::project::ModelPlacement& placement) {
  if (placement.outcome == PlacementOutcome::Ambiguous) return placement.candidate_labels;
  if (placement.outcome == PlacementOutcome::Unresolved) return {};
  std::vector<std::string> out = {std::string(placement.resolved.domain),
                                  std::string(placement.resolved.level)};
  for (const std::string_view owner : placement.resolved.owners) out.emplace_back(owner);
  return out;
}

TEST(ModelPlacement, ResolvesUnresolvesAndFindsAmbiguity) {
  using enum PlacementOutcome;
  // The path must begin with exactly models/ in that letter case, and the level must be a
  // directory rather than the file name. Without roots, the domain is everything between models
  // and the level, even an empty first component as in /x. Each candidate is labelled "<domain> at
  // <level>". With roots configured, the level must directly follow a root, and this also turns a
  // later repeat of the level into an owner.
  const std::vector<Case> cases = {
      {"models/sales/mart/orders/order_totals.sql", kDefaultLevels, {}, Resolved,
       {"sales", "mart", "orders"}},
      {"models/sales/mart/orders/daily/x.sql", kDefaultLevels, {}, Resolved,
       {"sales", "mart", "orders", "daily"}},
      {"models/sales/mart/x.sql", kDefaultLevels, {}, Resolved, {"sales", "mart"}},
      {"models/finance/intermediate/clean/fx/rates.sql", kDefaultLevels, {}, Resolved,
       {"finance", "intermediate/clean", "fx"}},
      // The domain is everything between "models" and the level.
      {"models/sales/east/mart/x.sql", kDefaultLevels, {}, Resolved, {"sales/east", "mart"}},
      {"models/mart/x.sql", kDefaultLevels, {}, Unresolved, {}},
      {"analysis/sales/mart/x.sql", kDefaultLevels, {}, Unresolved, {}},
      {"Models/sales/mart/x.sql", kDefaultLevels, {}, Unresolved, {}},
      {"models/x.sql", kDefaultLevels, {}, Unresolved, {}},
      {"", kDefaultLevels, {}, Unresolved, {}},
      {"models/sales/orders/x.sql", kDefaultLevels, {}, Unresolved, {}},
      // A level never reaches into the file name.
      {"models/sales/intermediate/clean.sql", kDefaultLevels, {}, Unresolved, {}},
      {"models/sales/mart", kDefaultLevels, {}, Unresolved, {}},
      // An empty domain component gives no candidate.
      {"models//mart/x.sql", kDefaultLevels, {}, Unresolved, {}},
      {"models//x/mart/y.sql", kDefaultLevels, {}, Resolved, {"/x", "mart"}},
      {"models/sales/mart/orders/mart/x.sql", {"mart"}, {}, Ambiguous,
       {"sales at mart", "sales/mart/orders at mart"}},
      {"models/a/mart/b/mart/c/staging/x.sql", kDefaultLevels, {}, Ambiguous,
       {"a at mart", "a/mart/b at mart", "a/mart/b/mart/c at staging"}},
      // Labels follow the key order, not the configured order of the levels.
      {"models/s/mart/core/x.sql", {"mart/core", "mart"}, {}, Ambiguous,
       {"s at mart", "s at mart/core"}},
      // A level configured twice gives the same candidate, which counts once.
      {"models/s/mart/x.sql", {"mart", "mart"}, {}, Resolved, {"s", "mart"}},
      {"models/sales/mart/x.sql", kDefaultLevels, {"sales"}, Resolved, {"sales", "mart"}},
      {"models/sales/east/mart/orders/x.sql", kDefaultLevels, {"sales/east"}, Resolved,
       {"sales/east", "mart", "orders"}},
      {"models/finance/mart/x.sql", kDefaultLevels, {"sales"}, Unresolved, {}},
      // With roots the level must follow the root directly.
      {"models/other/sales/mart/x.sql", kDefaultLevels, {"sales"}, Unresolved, {}},
      {"models/sales/orders/mart/x.sql", kDefaultLevels, {"sales"}, Unresolved, {}},
      {"models/sales/mart/x.sql", kDefaultLevels, {"sales/mart"}, Unresolved, {}},
      {"models/sales/mart/mart/x.sql", {"mart"}, {"sales", "sales/mart"}, Ambiguous,
       {"sales at mart", "sales/mart at mart"}},
      // A root decides: the second "mart" is an owner, not a candidate.
      {"models/sales/mart/orders/mart/x.sql", {"mart"}, {"sales"}, Resolved,
       {"sales", "mart", "orders", "mart"}},
  };
  for (const Case& c : cases) {
    rilo::LayoutConfig layout;
    layout.levels = c.levels;
    layout.domain_roots = c.roots;
    // Converted per case because levels and roots differ between cases.
    const auto paths = rilo::project::layout_paths(layout);
    const auto placement = rilo::project::resolve_model_path(c.path, paths);
    EXPECT_EQ(placement.outcome, c.outcome) << c.path;
    EXPECT_EQ(described(placement), c.expected) << c.path;
  }
}

// Every directory after the level becomes an owner, so the 100,000 o directories give 100,000
// owners and the depth does not stop resolution.
TEST(ModelPlacement, DeepPathsResolve) {
  std::string path = "models/sales/mart";
  for (int i = 0; i < 100'000; ++i) path += "/o";
  path += "/x.sql";
  const auto placement =
      rilo::project::resolve_model_path(path, rilo::project::layout_paths(rilo::LayoutConfig{}));
  ASSERT_EQ(placement.outcome, PlacementOutcome::Resolved);
  EXPECT_EQ(placement.resolved.owners.size(), 100'000u);
}

}  // namespace
